"""tools/status-service over plain HTTP."""

import base64
import os
import re
import socket
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from status_service import StatusService  # noqa: E402

UPDATE = "/statuses/update.xml"
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


def basic(user, password):
    return {"Authorization": "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode(), **FORM}


class StatusServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StatusService("--add-user", "ana:pa:ss word")

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def post(self, body, headers=None):
        return self.service.request("POST", UPDATE, body, basic("ana", "pa:ss word") if headers is None else headers)

    def test_stores_and_answers_the_status(self):
        code, headers, body = self.post(b"status=Caf%C3%A9+%26+%3Cb%3E+%F0%9F%98%80&other=1")
        self.assertEqual(code, 200)
        self.assertIn("xml", headers["Content-Type"])
        status = ElementTree.fromstring(body)
        self.assertEqual(status.findtext("text"), "Café & <b> 😀")
        self.assertEqual(status.findtext("user"), "ana")
        self.assertTrue(status.findtext("id").isdigit())
        self.assertRegex(status.findtext("created_at"), r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")

    def test_bytes_that_are_not_utf8_are_read_as_windows_1252(self):
        code, _, body = self.post(b"status=5 \x80 caf\xe9")
        self.assertEqual(code, 200)
        self.assertEqual(ElementTree.fromstring(body).findtext("text"), "5 € café")

    def test_control_characters_never_break_the_document(self):
        code, _, body = self.post(b"status=a%01b%00c")
        self.assertEqual(code, 200)
        self.assertEqual(ElementTree.fromstring(body).findtext("text"), "a\ufffdb\ufffdc")

    def test_the_scheme_name_is_taken_in_any_case(self):
        token = base64.b64encode(b"ana:pa:ss word").decode()
        for scheme in ("basic", "BASIC", "bAsIc"):
            with self.subTest(scheme):
                code, _, _ = self.post(b"status=hi", {"Authorization": "%s %s" % (scheme, token), **FORM})
                self.assertEqual(code, 200)

    def test_demo_account_works(self):
        code, _, _ = self.post(b"status=hi", basic("demo", self.service.demo_password))
        self.assertEqual(code, 200)

    def test_a_named_demo_account_on_a_new_database_is_the_one_named(self):
        service = StatusService("--add-user", "demo:secret")
        try:
            self.assertEqual(service.demo_password, "secret")  # what it printed is the truth
            code, _, body = service.request("POST", UPDATE, b"status=mine", basic("demo", "secret"))
            self.assertEqual(code, 200)
            self.assertEqual(ElementTree.fromstring(body).findtext("text"), "mine")
        finally:
            service.stop()

    def test_refusals(self):
        cases = [
            ("no credentials", "POST", UPDATE, b"status=x", FORM, 401),
            ("wrong password", "POST", UPDATE, b"status=x", basic("ana", "nope"), 401),
            ("unknown user", "POST", UPDATE, b"status=x", basic("bob", "pa:ss word"), 401),
            ("not base64", "POST", UPDATE, b"status=x", {"Authorization": "Basic !!!"}, 401),
            ("missing status", "POST", UPDATE, b"text=x", basic("ana", "pa:ss word"), 400),
            ("empty body", "POST", UPDATE, b"", basic("ana", "pa:ss word"), 400),
            ("too large", "POST", UPDATE, b"status=" + b"x" * (64 * 1024), basic("ana", "pa:ss word"), 413),
            ("other path", "POST", "/statuses/other.xml", b"status=x", basic("ana", "pa:ss word"), 404),
            ("GET on update", "GET", UPDATE, None, {}, 405),
            ("DELETE on update", "DELETE", UPDATE, None, {}, 405),
            ("unknown path", "GET", "/nothing", None, {}, 404),
        ]
        for name, method, path, body, headers, expected in cases:
            with self.subTest(name):
                code, reply_headers, reply = self.service.request(method, path, body, headers)
                self.assertEqual(code, expected)
                self.assertEqual(ElementTree.fromstring(reply).findtext("code"), str(expected))
                if expected == 401:
                    self.assertEqual(reply_headers["WWW-Authenticate"], 'Basic realm="status-service"')

    def test_latest_twenty_newest_first(self):
        for i in range(25):
            self.post(("status=n%d" % i).encode())
        code, _, body = self.service.request("GET", "/statuses.xml")
        self.assertEqual(code, 200)
        texts = [s.findtext("text") for s in ElementTree.fromstring(body).findall("status")]
        self.assertEqual(len(texts), 20)
        self.assertEqual(texts[0], "n24")
        self.assertEqual(texts[19], "n5")

    def test_garbage_never_stops_it(self):
        for garbage in (b"\x00\xff garbage\r\n\r\n", b"POST\r\n\r\n", b"GET / HTTP/9.9\r\n\r\n",
                        b"POST /statuses/update.xml HTTP/1.1\r\nContent-Length: 10\r\n\r\nab"):
            with socket.create_connection(("127.0.0.1", self.service.port), timeout=10) as s:
                s.sendall(garbage)
                s.shutdown(socket.SHUT_WR)
                s.recv(65536)
        code, _, _ = self.post(b"status=still+here")
        self.assertEqual(code, 200)


class OptionsTest(unittest.TestCase):
    def test_help_shows_the_defaults_and_version_matches_the_library(self):
        service = os.environ.get("STATUS_SERVICE", os.path.join(os.path.dirname(__file__), "..", "tools",
                                                                "status-service"))
        help_text = subprocess.run([sys.executable, service, "--help"], capture_output=True, text=True).stdout
        self.assertIn("default: 8080", help_text)
        self.assertIn("default: a temporary one", help_text)
        with open(os.path.join(os.path.dirname(__file__), "..", "include", "ZovozuDOZ.h")) as header:
            version = re.search(r'#define ZOVOZUDOZ_VERSION "([^"]+)"', header.read()).group(1)
        run = subprocess.run([sys.executable, service, "--version"], capture_output=True, text=True)
        self.assertEqual(run.stdout, "status-service %s\n" % version)


if __name__ == "__main__":
    unittest.main()
