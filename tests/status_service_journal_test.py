"""status-service's journal and controls through their JSON: every request
kept whatever it was answered, never a password, bounded; changes only with
the start's token; faults scoped to an account and counted."""

import base64
import os
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from status_service import SERVICE, StatusService  # noqa: E402

UPDATE = "/statuses/update.xml"
PASSWORD = "Sup3r-secret-pw"


def basic(user, password):
    return {"Authorization": "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode(),
            "Content-Type": "application/x-www-form-urlencoded"}


def raw(port, data, then_close=True):
    """What the service sent back to raw bytes, until it closed."""
    with socket.create_connection(("127.0.0.1", port), timeout=20) as s:
        s.sendall(data)
        if then_close:
            s.shutdown(socket.SHUT_WR)
        reply = b""
        while True:
            more = s.recv(65536)
            if not more:
                return reply
            reply += more


class Journal(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.scratch.name, "service.sqlite")
        self.service = StatusService("--db", self.db, "--add-user", "ana:" + PASSWORD, "--add-user", "bob:pw")

    def tearDown(self):
        self.service.stop()
        self.scratch.cleanup()

    def post(self, body, user="ana", password=PASSWORD):
        return self.service.request("POST", UPDATE, body, basic(user, password))[0]

    def test_every_request_is_kept_whatever_it_was_answered(self):
        port = self.service.port
        cases = [
            ("stored", lambda: self.post(b"status=hi"), 200, "answered"),
            ("wrong password", lambda: self.post(b"status=hi", password="nope"), 401, "answered"),
            ("no status field", lambda: self.post(b"text=hi"), 400, "answered"),
            ("not found", lambda: self.service.request("GET", "/elsewhere")[0], 404, "answered"),
            ("over the size", lambda: raw(port, b"POST %s HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" % UPDATE.encode()),
             413, "refused: the body is over 65536 bytes"),
            ("no length", lambda: raw(port, b"POST %s HTTP/1.1\r\n\r\n" % UPDATE.encode()), 411,
             "refused: a body with a Content-Length is required"),
            ("not HTTP", lambda: raw(port, b"\x16\x03\x01 hello\r\n\r\n"), 400, "refused: Bad HTTP/0.9 request type"),
            ("body cut short", lambda: raw(port, b"POST %s HTTP/1.1\r\nContent-Length: 10\r\n\r\nstatus" % UPDATE.encode()),
             None, "no answer: the body ended after 6 of its 10 bytes"),
        ]
        for name, make, code, outcome in cases:
            with self.subTest(name):
                make()
                entry = self.service.entries()[-1]
                self.assertEqual(entry["state"], "done")
                self.assertEqual(entry["answer"]["code"], code)
                self.assertTrue(entry["answer"]["outcome"].startswith(outcome), entry["answer"]["outcome"])
                self.assertEqual(entry["answer"]["stored"] is not None, name == "stored")
                self.assertRegex(entry["peer"], r"^127\.0\.0\.1:\d+$")

    def test_a_password_is_never_kept_nor_shown(self):
        self.post(b"status=right")
        self.post(b"status=wrong", password=PASSWORD + "x")
        self.service.request("POST", UPDATE, b"status=other", {"Authorization": "Bearer " + PASSWORD})
        self.service.request("POST", UPDATE, b"status=odd", {"Authorization": "Basic " + PASSWORD})
        shown = [dict(e["headers"])["Authorization"] for e in self.service.entries()]
        self.assertEqual(shown, ["Basic ana", "Basic ana", "Bearer (credentials not shown)",
                                 "Basic (not user:password in base64)"])
        secrets = [PASSWORD.encode(), base64.b64encode(("ana:" + PASSWORD).encode())]
        journal_text = self.service.request("GET", "/journal.json")[2]
        self.service.stop()
        with open(self.db, "rb") as f:
            stored = f.read()
        for secret in secrets:
            self.assertNotIn(secret, journal_text)
            self.assertNotIn(secret, stored)
        self.service = StatusService("--db", self.db)  # for tearDown

    def test_the_body_as_bytes_and_as_fields_and_the_encoding_it_was_read_as(self):
        cases = [
            (b"status=a&b=c+d", [["status", "a"], ["b", "c d"]], "a", "UTF-8", "status=a&b=c+d"),
            (b"status=caf\xe9%20\x80", [["status", "caf\u00e9 \u20ac"]], "caf\u00e9 \u20ac", "Windows-1252",
             "status=caf\\xe9%20\\x80"),
            (b"status=%E3%81%93\r\n", [["status", "\u3053\r\n"]], "\u3053\r\n", "UTF-8", "status=%E3%81%93\\r\\n"),
            (b"text=x", [["text", "x"]], None, None, "text=x"),
        ]
        for body, fields, status, encoding, printable in cases:
            with self.subTest(body):
                self.post(body)
                entry = self.service.entries()[-1]
                self.assertEqual(entry["fields"], fields)
                self.assertEqual(entry["status"], status)
                self.assertEqual(entry["encoding"], encoding)
                self.assertEqual(entry["body"]["text"], printable)
                self.assertEqual(base64.b64decode(entry["body"]["base64"]), body)
                self.assertEqual(entry["body"]["length"], len(body))

    def test_a_reader_asks_only_for_what_changed(self):
        self.post(b"status=one")
        first = self.service.journal()
        self.post(b"status=two")
        later = self.service.journal(since=first["revision"])
        self.assertEqual([e["status"] for e in later["entries"]], ["two"])
        self.assertEqual(later["generation"], first["generation"])
        self.assertEqual(self.service.journal(since=later["revision"])["entries"], [])
        self.assertEqual(self.service.control("DELETE", "/journal.json")[0], 200)
        cleared = self.service.journal()
        self.assertNotEqual(cleared["generation"], first["generation"])
        self.assertEqual([e["note"] for e in cleared["entries"]], ["journal cleared through /journal.json"])

    def test_changes_need_the_token_and_no_other_origin_is_let_in(self):
        service = self.service
        cases = [
            ("set without token", "POST", "/faults.json", {"fault": "reset"}, False, 403),
            ("set with a wrong token", "POST", "/faults.json", {"fault": "reset"}, "x" * 22, 403),
            ("clear faults without", "DELETE", "/faults.json", None, False, 403),
            ("clear journal without", "DELETE", "/journal.json", None, False, 403),
            ("set with the token", "POST", "/faults.json", {"fault": "close@1"}, True, 201),
        ]
        for name, method, path, value, token, code in cases:
            with self.subTest(name):
                self.assertEqual(service.control(method, path, value, token)[0], code)
        self.assertEqual([f["fault"] for f in service.journal()["faults"]], ["close"])
        # What a page of another origin can send without asking first: a
        # simple form post, no header of its own; and its asking first.
        code, headers, _ = service.request("POST", "/faults.json", b'{"fault": "reset"}',
                                           {"Origin": "http://elsewhere.example", "Content-Type": "text/plain"})
        self.assertEqual(code, 403)
        code, headers, _ = service.request("OPTIONS", "/faults.json", None,
                                           {"Origin": "http://elsewhere.example",
                                            "Access-Control-Request-Method": "POST",
                                            "Access-Control-Request-Headers": "x-status-service-token"})
        self.assertEqual(code, 405)
        self.assertFalse([h for h in headers if h.lower().startswith("access-control-")])
        self.assertEqual([f["fault"] for f in service.journal()["faults"]], ["close"])

    def test_a_fault_written_wrong_is_refused_with_the_reason(self):
        cases = [
            ("status", "status takes an HTTP status code"),
            ("status=99", "status takes an HTTP status code"),
            ("status=600", "status takes an HTTP status code"),
            ("delay", "delay takes a number of milliseconds"),
            ("delay=-1", "delay takes a number of milliseconds"),
            ("dribble=600001", "dribble takes a number of milliseconds"),
            ("silence=3", "silence takes no value"),
            ("slow", "no fault is called 'slow'"),
            ("/reset", "an account name comes before the '/'"),
            ("reset@0", "@N is a number of requests"),
            ("reset@x", "@N is a number of requests"),
        ]
        for written, reason in cases:
            with self.subTest(written):
                code, reply = self.service.control("POST", "/faults.json", {"fault": written})
                self.assertEqual(code, 400)
                self.assertIn(reason, reply["error"])
                run = subprocess.run([sys.executable, SERVICE, "--fault", written, "--port", "0"],
                                     capture_output=True, text=True, timeout=30)
                self.assertEqual(run.returncode, 2)
                self.assertIn(reason, run.stderr)
        self.assertEqual(self.service.control("POST", "/faults.json", ["reset"])[0], 400)
        self.assertEqual(self.service.journal()["faults"], [])

    def test_a_fault_meets_its_account_only_and_ends_after_its_count(self):
        self.service.set_fault("ana/status=503@2")
        answers = [self.post(b"status=x", user=user, password=password)
                   for user, password in (("bob", "pw"), ("ana", PASSWORD), ("bob", "pw"), ("ana", PASSWORD),
                                          ("ana", PASSWORD))]
        self.assertEqual(answers, [200, 503, 200, 503, 200])
        entries = self.service.entries()
        self.assertEqual([e["fault"] for e in entries], [None, "ana/status=503", None, "ana/status=503", None])
        self.assertEqual([e["answer"]["stored"] is None for e in entries], [False, True, False, True, False])
        self.assertEqual(self.service.journal()["faults"], [])
        self.assertEqual([e["note"] for e in self.service.entries("control")],
                         ["fault set through /faults.json: ana/status=503, for ana, for the next 2"])

    def test_an_account_fault_goes_before_one_for_every_request_and_each_clears(self):
        every = self.service.set_fault("status=500")
        mine = self.service.set_fault("ana/status=502")
        self.assertEqual([self.post(b"status=x"), self.post(b"status=x", "bob", "pw")], [502, 500])
        self.assertEqual(self.service.control("DELETE", "/faults.json?id=%d" % mine["id"])[0], 200)
        self.assertEqual(self.post(b"status=x"), 500)
        self.assertEqual(self.service.control("DELETE", "/faults.json?id=%d" % mine["id"])[0], 404)
        self.assertEqual(self.service.control("DELETE", "/faults.json")[1]["cleared"][0]["id"], every["id"])
        self.assertEqual(self.post(b"status=x"), 200)
        self.assertEqual([e["note"] for e in self.service.entries("control")][2:],
                         ["fault cleared: ana/status=502 through /faults.json",
                          "all faults cleared through /faults.json"])


class FromTheCommandLine(unittest.TestCase):
    def test_faults_from_the_start_and_a_journal_of_its_bound(self):
        service = StatusService("--add-user", "ana:pw", "--fault", "status=500@1", "--journal-size", "3")
        try:
            codes = [service.request("POST", UPDATE, ("status=n%d" % i).encode(), basic("ana", "pw"))[0]
                     for i in range(5)]
            self.assertEqual(codes, [500, 200, 200, 200, 200])
            # The note and the first two requests are gone: the newest three stay.
            self.assertEqual([e.get("status") for e in service.entries()], ["n2", "n3", "n4"])
            self.assertEqual(service.entries("control"), [])
        finally:
            service.stop()


if __name__ == "__main__":
    unittest.main()
