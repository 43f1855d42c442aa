"""tools/status-service under a crowd and abuse: a burst of clients, slow
senders at the descriptor limit, bad lengths, a locked database, starts that
fail, and characters that XML carries only as references. Every loop is
bounded in count and time and talks to loopback only."""

import base64
import os
import re
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from status_service import SERVICE, StatusService  # noqa: E402

AUTH = "Basic " + base64.b64encode(b"ana:secret").decode()


class Service(StatusService):
    """The service on a database of the test's own, with account ana:secret,
    and the raw requests that abuse it."""

    def __init__(self, descriptors=None):
        self.scratch = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.scratch.name, "statuses.sqlite")
        try:
            super().__init__("--db", self.db, "--add-user", "ana:secret", descriptors=descriptors)
        except BaseException:
            self.scratch.cleanup()
            raise

    def stop(self):
        super().stop()
        self.scratch.cleanup()

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def raw(self, request, timeout=20, then_close=False):
        """The reply's status code to raw request bytes (0: closed without
        one); with `then_close`, the client sends nothing more after them."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as s:
            s.sendall(request)
            if then_close:
                s.shutdown(socket.SHUT_WR)
            reply = b""
            while b"\r\n" not in reply:
                more = s.recv(65536)
                if not more:
                    break
                reply += more
        found = re.match(rb"HTTP/1\.[01] (\d{3})", reply)
        return int(found.group(1)) if found else 0

    def post(self, status=b"x", extra=b"", timeout=20):
        body = b"status=" + status
        return self.raw(b"POST /statuses/update.xml HTTP/1.1\r\nHost: x\r\nAuthorization: " + AUTH.encode() +
                        b"\r\nContent-Length: %d\r\n%sConnection: close\r\n\r\n%s" % (len(body), extra, body),
                        timeout)

    def post_and_read(self, status):
        with socket.create_connection(("127.0.0.1", self.port), timeout=20) as s:
            body = b"status=" + status
            s.sendall(b"POST /statuses/update.xml HTTP/1.1\r\nAuthorization: " + AUTH.encode() +
                      b"\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s" % (len(body), body))
            reply = b""
            while True:
                more = s.recv(65536)
                if not more:
                    break
                reply += more
        return reply.split(b"\r\n\r\n", 1)[1]


class Crowd(unittest.TestCase):
    def test_a_burst_of_200_clients_is_answered(self):
        service = Service()
        try:
            codes, times = [], []
            lock = threading.Lock()
            start = threading.Event()

            def client():
                start.wait()
                began = time.monotonic()
                code = service.post(timeout=20)
                with lock:
                    codes.append(code)
                    times.append(time.monotonic() - began)

            threads = [threading.Thread(target=client) for _ in range(200)]
            for t in threads:
                t.start()
            start.set()
            for t in threads:
                t.join(30)
            print("200 clients at once: slowest answer after %.2f s" % max(times))
            self.assertEqual(codes.count(200), 200, codes)
        finally:
            service.stop()

    def test_slow_senders_at_the_descriptor_limit(self):
        service = Service(descriptors=128)
        slow = []
        try:
            for _ in range(150):
                s = socket.create_connection(("127.0.0.1", service.port), timeout=5)
                s.sendall(b"P")  # and nothing more
                slow.append(s)
            time.sleep(0.5)
            cpu_before = service.cpu_seconds()
            began = time.monotonic()
            code = service.post(b"meanwhile", timeout=15)
            answered = time.monotonic() - began
            time.sleep(2)
            cpu = (service.cpu_seconds() - cpu_before) / (time.monotonic() - began)
            print("150 slow senders, 128 descriptors: a client answered %d after %.2f s; the service used "
                  "%.0f%% of a core meanwhile" % (code, answered, 100 * cpu))
            self.assertEqual(code, 200)
            self.assertLess(answered, 5)
            self.assertLess(cpu, 0.5)  # no busy loop at the limit
        finally:
            for s in slow:
                s.close()
            service.stop()

    def test_a_request_not_sent_within_the_deadline_is_cut_off(self):
        service = Service()
        try:
            with socket.create_connection(("127.0.0.1", service.port), timeout=30) as s:
                began = time.monotonic()
                closed = None
                for piece in (b"POST /statuses/update.xml HTTP/1.1\r\n" + b"X-Slow: y\r\n" * 20):
                    try:
                        s.sendall(bytes([piece]))
                        s.settimeout(0.5)
                        if s.recv(1024) == b"":
                            closed = time.monotonic() - began
                            break
                    except socket.timeout:
                        continue
                    except OSError:
                        closed = time.monotonic() - began
                        break
                    if time.monotonic() - began > 25:
                        break
            print("a client sending a byte every 0.5 s was cut off after %.1f s" % closed)
            self.assertIsNotNone(closed)
            self.assertLess(closed, 13)
        finally:
            service.stop()


class BadInput(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = Service()

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def test_bad_or_conflicting_lengths_get_400(self):
        head = b"POST /statuses/update.xml HTTP/1.1\r\nAuthorization: " + AUTH.encode() + b"\r\n"
        cases = [
            (b"Content-Length: \xc2\xb2\r\n\r\nx", 400),
            (b"Content-Length: " + b"9" * 5000 + b"\r\n\r\nx", 400),
            (b"Content-Length: -1\r\n\r\nx", 400),
            # Either length alone would make a valid form: only the conflict refuses it.
            (b"Content-Length: 8\r\nContent-Length: 9\r\n\r\nstatus=xy", 400),
            (b"Content-Length: 9\r\nContent-Length: 8\r\n\r\nstatus=xy", 400),
            (b"Content-Length: 8\r\nContent-Length: 8\r\n\r\nstatus=x", 200),
        ]
        for tail, expected in cases:
            with self.subTest(tail=tail[:40]):
                self.assertEqual(self.service.raw(head + tail), expected)
        self.assertEqual(self.service.post(b"still+here"), 200)

    def test_a_body_cut_short_of_its_length_is_neither_answered_nor_stored(self):
        head = b"POST /statuses/update.xml HTTP/1.1\r\nAuthorization: " + AUTH.encode() + b"\r\n"
        code = self.service.raw(head + b"Content-Length: 20\r\n\r\nstatus=cut+short", then_close=True)
        self.assertEqual(code, 0)
        self.assertNotIn(b"cut short", self.service.request("GET", "/statuses.xml")[2])

    def test_every_character_xml_carries_survives(self):
        text = "a\rb\nc\td \u00e9 \U0001f600"
        reply = self.service.post_and_read(("%s" % text).encode("utf-8").replace(b"\r", b"%0D"))
        self.assertEqual(ElementTree.fromstring(reply).findtext("text"), text)


class Database(unittest.TestCase):
    def test_a_locked_database_gets_503_and_stores_nothing(self):
        service = Service()
        try:
            self.assertEqual(service.post(b"before"), 200)
            holder = sqlite3.connect(service.db, isolation_level=None)
            holder.execute("BEGIN EXCLUSIVE")
            began = time.monotonic()
            code = service.post(b"while+locked")
            waited = time.monotonic() - began
            holder.execute("ROLLBACK")
            holder.close()
            print("a post while another writer holds the database: %d after %.2f s" % (code, waited))
            self.assertEqual(code, 503)
            self.assertLess(waited, 5)
            self.assertEqual(service.post(b"after"), 200)
            with sqlite3.connect(service.db) as db:
                texts = [row[0] for row in db.execute("SELECT text FROM statuses ORDER BY id")]
            self.assertEqual(texts, ["before", "after"])
        finally:
            service.stop()


class FirstStart(unittest.TestCase):
    def start(self, *args):
        return subprocess.run([sys.executable, SERVICE, *args], capture_output=True, timeout=30)

    def test_a_start_that_fails_is_a_clean_error_and_leaves_no_account(self):
        with tempfile.TemporaryDirectory() as scratch, socket.socket() as taken:
            taken.bind(("127.0.0.1", 0))
            taken.listen(1)
            db = os.path.join(scratch, "statuses.sqlite")
            cases = [
                ("port in use", ["--port", str(taken.getsockname()[1]), "--db", db]),
                ("port out of range", ["--port", "70000", "--db", db]),
                ("account not UTF-8", ["--port", "0", "--db", db, "--add-user", os.fsdecode(b"ana:\xff")]),
            ]
            for name, args in cases:
                with self.subTest(name):
                    run = self.start(*args)
                    self.assertEqual(run.returncode, 2)
                    self.assertTrue(run.stderr.startswith(b"usage:") or run.stderr.startswith(b"status-service"),
                                    run.stderr)
                    self.assertNotIn(b"Traceback", run.stderr)
                    self.assertEqual(run.stdout, b"")
                    if os.path.exists(db):
                        with sqlite3.connect(db) as conn:
                            tables = [r[0] for r in conn.execute("SELECT name FROM sqlite_master")]
                            users = conn.execute("SELECT COUNT(*) FROM users").fetchone()[0] \
                                if "users" in tables else 0
                        self.assertEqual(users, 0)


if __name__ == "__main__":
    unittest.main()
