"""Starts tools/status-service for a test on a free port with a temporary
database, and stops it again."""

import http.client
import json
import os
import resource
import subprocess
import sys
import time

SERVICE = os.environ.get("STATUS_SERVICE",
                         os.path.join(os.path.dirname(__file__), "..", "..", "tools", "status-service"))


class StatusService:
    def __init__(self, *extra, descriptors=None):
        """`extra`: the service's own options; `descriptors`: a limit on its
        open files."""
        limit = (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (descriptors, descriptors))) \
            if descriptors else None
        self.process = subprocess.Popen([sys.executable, SERVICE, "--port", "0", *extra],
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                        preexec_fn=limit)
        first = self.process.stdout.readline()
        if "listening on" not in first:
            self.stop()
            raise RuntimeError("status-service did not start: %r" % first)
        self.port = int(first.rstrip().rstrip("/").rsplit(":", 1)[1])
        line = self.process.stdout.readline().strip()
        self.demo_password = None
        if line.startswith("demo account: demo:"):
            self.demo_password = line.split("demo:", 1)[1]
            line = self.process.stdout.readline().strip()
        self.page = line.split(": ", 1)[1]
        self.token = self.page.split("#token=", 1)[1]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()

    def journal(self, since=0):
        code, _, body = self.request("GET", "/journal.json?since=%d" % since)
        assert code == 200, code
        return json.loads(body)

    def entries(self, kind="request", settled=True):
        """The journal's entries of one kind, oldest first. A host has its
        answer before the service writes how the exchange ended: `settled`
        waits (5 s at most) until every request's exchange has."""
        deadline = time.monotonic() + 5
        while True:
            entries = [e for e in reversed(self.journal()["entries"]) if e["kind"] == kind]
            if not settled or all(e.get("state", "done") == "done" for e in entries) or time.monotonic() > deadline:
                return entries
            time.sleep(0.02)

    def control(self, method, path, value=None, token=True):
        """(status, JSON) of a change, with the service's token or `token`."""
        headers = {"Content-Type": "application/json"}
        if token:
            headers["X-Status-Service-Token"] = self.token if token is True else token
        body = None if value is None else json.dumps(value).encode()
        code, _, reply = self.request(method, path, body, headers)
        return code, json.loads(reply)

    def set_fault(self, fault):
        code, reply = self.control("POST", "/faults.json", {"fault": fault})
        assert code == 201, reply
        return reply

    def request(self, method, path, body=None, headers=None):
        """(status, headers, body) of one request on a fresh connection."""
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return response.status, dict(response.getheaders()), response.read()
        finally:
            connection.close()
