"""Each fault kind of status-service as a client meets it: a raw socket
client sees the bytes and the close its documentation names, and
norrik-send (the library through the stand-in) gets the result and exit
status documented for it. The norrik-send rows run at once, each on an
account of its own, so that the two silent rows cost one library deadline
(60 s) in all."""

import base64
import concurrent.futures
import os
import re
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from status_service import StatusService  # noqa: E402

NORRIK_SEND = os.environ.get("NORRIK_SEND", "build/tools/norrik-send")
UPDATE = b"/statuses/update.xml"
NO_REPLY = "the status was posted, but no reply came"
NOT_WHOLE = "the status was posted, but no whole reply was received"

# Kind: (what a raw client reads, whether the status is stored).
RAW_CASES = {
    "status=503": ("answer", False),
    "status=204": ("answer", False),
    "delay=300": ("answer", True),
    "dribble=30": ("answer", True),
    "silence": ("nothing", False),
    "silence-after-head": ("head", True),
    "close": ("closed", False),
    "reset": ("reset", False),
    "cut-length": ("cut", True),
    "cut-chunk": ("cut", True),
    "garbage": ("garbage", False),
}

# Kind: (exit status, what norrik-send says, a reply file left, at least seconds).
TOOL_CASES = {
    "status=401": (4, "the service refused the status: 401", True, 0),
    "status=503": (4, "the service refused the status: 503", True, 0),
    "status=204": (0, "reply of 0 bytes", True, 0),
    "delay=300": (0, "reply of", True, 0.3),
    "dribble=20": (0, "reply of", True, 0.2),
    "silence": (3, NO_REPLY, False, 59),
    "silence-after-head": (3, NOT_WHOLE, False, 59),
    "close": (3, NO_REPLY, False, 0),
    "reset": (3, NO_REPLY, False, 0),
    "cut-length": (3, NOT_WHOLE, False, 0),
    "cut-chunk": (3, NOT_WHOLE, False, 0),
    "garbage": (3, NO_REPLY, False, 0),
}


def post_bytes(user, password, status=b"hi"):
    body = b"status=" + status
    credentials = base64.b64encode(("%s:%s" % (user, password)).encode())
    return (b"POST %s HTTP/1.1\r\nHost: x\r\nAuthorization: Basic %s\r\nContent-Length: %d\r\n"
            b"Connection: close\r\n\r\n%s" % (UPDATE, credentials, len(body), body))


def read_all(connection, quiet_for=None):
    """(bytes until the close, number of pieces, how it ended: 'closed',
    'reset' or 'quiet' after `quiet_for` seconds without a byte)."""
    data, pieces = b"", 0
    connection.settimeout(quiet_for or 20)
    while True:
        try:
            more = connection.recv(65536)
        except ConnectionResetError:
            return data, pieces, "reset"
        except socket.timeout:
            return data, pieces, "quiet"
        if not more:
            return data, pieces, "closed"
        data += more
        pieces += 1


class FaultKinds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StatusService("--add-user", "ana:pw")

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def wait_done(self, entry_id):
        for _ in range(100):
            entry = next(e for e in self.service.entries(settled=False) if e["id"] == entry_id)
            if entry["state"] == "done":
                return entry
            time.sleep(0.05)
        self.fail("the exchange never ended in the journal")

    def test_each_kind_as_a_raw_client_meets_it(self):
        for kind, (seen, stored) in RAW_CASES.items():
            with self.subTest(kind):
                self.service.set_fault("ana/%s@1" % kind)
                started = time.monotonic()
                with socket.create_connection(("127.0.0.1", self.service.port), timeout=20) as c:
                    c.sendall(post_bytes("ana", "pw"))
                    data, pieces, end = read_all(c, 1.0 if seen in ("nothing", "head") else None)
                took = time.monotonic() - started
                head, _, body = data.partition(b"\r\n\r\n")
                length = re.search(rb"\r\nContent-Length: (\d+)", head)
                if seen == "answer":
                    self.assertEqual(end, "closed")
                    code = int(kind.split("=")[1]) if kind.startswith("status") else 200
                    self.assertTrue(head.startswith(b"HTTP/1.1 %d " % code), head)
                    self.assertEqual(length and int(length.group(1)), None if code == 204 else len(body))
                    self.assertEqual(body == b"", code == 204)
                    if code == 503:
                        self.assertIn(b"<code>503</code>", body)
                elif seen == "nothing":
                    self.assertEqual((data, end), (b"", "quiet"))
                elif seen == "head":
                    self.assertEqual(end, "quiet")
                    self.assertTrue(head.startswith(b"HTTP/1.1 200 "), head)
                    self.assertEqual(body, b"")
                    self.assertGreater(int(length.group(1)), 0)
                elif seen in ("closed", "reset"):
                    self.assertEqual((data, end), (b"", seen))
                elif seen == "cut":
                    self.assertEqual(end, "closed")
                    if kind == "cut-length":
                        self.assertLess(len(body), int(length.group(1)))
                    else:
                        self.assertIsNone(length)
                        self.assertIn(b"\r\nTransfer-Encoding: chunked", head)
                        size, _, part = body.partition(b"\r\n")
                        self.assertLess(len(part), int(size, 16))
                else:
                    self.assertEqual(end, "closed")
                    self.assertFalse(data.startswith(b"HTTP/"))
                    self.assertTrue(data)
                if kind == "delay=300":
                    self.assertGreaterEqual(took, 0.3)
                if kind == "dribble=30":
                    self.assertGreater(pieces, 5)
                    self.assertGreaterEqual(took, 0.03 * (len(data) // 16 - 1))
                entry = self.wait_done(self.service.entries(settled=False)[-1]["id"])
                self.assertEqual(entry["fault"], "ana/" + kind)
                self.assertEqual(entry["answer"]["stored"] is not None, stored, entry["answer"])

    def test_each_kind_as_norrik_send_meets_it(self):
        accounts = ["u%d" % i for i in range(len(TOOL_CASES))]
        service = StatusService(*("--add-user=%s:pw" % a for a in accounts))
        scratch = tempfile.TemporaryDirectory()
        try:
            def run(account, kind):
                service.set_fault("%s/%s" % (account, kind))
                reply = os.path.join(scratch.name, account + ".xml")
                started = time.monotonic()
                run = subprocess.run([NORRIK_SEND, "--connect-to", "status.norrik.example:80:127.0.0.1:%d"
                                      % service.port, account, "pw", "hi", reply],
                                     capture_output=True, text=True, timeout=120)
                return run, os.path.exists(reply), time.monotonic() - started

            with concurrent.futures.ThreadPoolExecutor(len(TOOL_CASES)) as pool:
                runs = dict(zip(TOOL_CASES, pool.map(run, accounts, TOOL_CASES)))
            for kind, (status, said, kept, at_least) in TOOL_CASES.items():
                with self.subTest(kind):
                    run, exists, took = runs[kind]
                    self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                    self.assertIn(said, run.stdout + run.stderr)
                    self.assertEqual(exists, kept)
                    self.assertGreaterEqual(took, at_least)
        finally:
            service.stop()
            scratch.cleanup()


if __name__ == "__main__":
    unittest.main()
