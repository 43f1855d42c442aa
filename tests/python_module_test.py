"""The zovozudoz module as a Python host uses it: every text reaches the wire
as the device's ANSI code page renders it (on the platform stand-in, with the
code page the host sets), the status form-encoded unless raw, the limits
checked in that code page before anything is sent."""

import os
import re
import socket
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from code_page_bytes import TEXTS, ansi_bytes  # noqa: E402
from recording_server import REPLY, RecordingServer, credentials_and_body  # noqa: E402

import zovozudoz  # noqa: E402  (PYTHONPATH: the source tree's python folder)

HEADER = os.environ.get("HEADER", os.path.join(os.path.dirname(__file__), os.pardir, "include", "ZovozuDOZ.h"))


class ModuleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = RecordingServer()
        zovozudoz.connect_to("status.norrik.example:80:127.0.0.1:%d" % cls.server.port)

    @classmethod
    def tearDownClass(cls):
        zovozudoz.clear_routes()
        cls.server.close()

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.output = os.path.join(self.scratch.name, "r\u00e9ponse \u65e5.xml")
        self.server.take()

    def tearDown(self):
        zovozudoz.set_code_page(1252)
        self.scratch.cleanup()

    def test_every_text_goes_out_in_the_code_page_set(self):
        for page in (1252, 932, 1251):
            zovozudoz.set_code_page(page)
            self.assertEqual(zovozudoz.code_page(), page)
            for name, text in TEXTS:
                for raw in (False, True):
                    with self.subTest(page=page, text=name, raw=raw):
                        user, password = text, text + "pw"
                        result = zovozudoz.send(user, password, text, self.output, raw=raw)
                        self.assertIs(result, zovozudoz.Result.DONE)
                        with open(self.output, "rb") as reply:
                            self.assertEqual(reply.read(), REPLY)
                        [request] = self.server.take()
                        sent_credentials, body = credentials_and_body(request)
                        self.assertEqual(sent_credentials,
                                         ansi_bytes(user, page) + b":" + ansi_bytes(password, page))
                        status = ansi_bytes(text, page) if raw else zovozudoz.form_encode(text).encode("ascii")
                        self.assertEqual(body, b"status=" + status)

    def test_a_form_encoded_status_is_the_utf8_of_every_character(self):
        self.assertEqual(zovozudoz.form_encode("a&b=c+d 100% caf\u00e9 \U0001F600"),
                         "a%26b%3Dc%2Bd+100%25+caf%C3%A9+%F0%9F%98%80")
        zovozudoz.send("u", "p", "\u3053\u3093\u306b\u3061\u306f \U0001F600", self.output)
        [request] = self.server.take()
        self.assertEqual(credentials_and_body(request)[1],
                         b"status=%E3%81%93%E3%82%93%E3%81%AB%E3%81%A1%E3%81%AF+%F0%9F%98%80")

    def test_the_limits_are_held_in_the_code_page_before_anything_is_sent(self):
        kana = "\u3042"  # two bytes in code page 932
        refused = [
            # code page, user, password, status, raw, what the message says
            (1252, "u", "p", "x" * 993, True, "status is 993 bytes in code page 1252; the limit is 992"),
            (1252, "u", "p", "\u00e9" * 166, False, "status is 996 bytes once form-encoded in code page 1252"),
            (1252, "u", "p" * 692, "x", False, 'user, ":" and password are 694 bytes in code page 1252; '
                                               'the limit is 693'),
            (932, "u", "p", kana * 497, True, "status is 994 bytes in code page 932; the limit is 992"),
            (932, kana * 174, kana * 173, "x", False, 'user, ":" and password are 695 bytes in code page 932'),
            # An emoji is two UTF-16 units, each a "?" of its own.
            (1252, "u", "p", "\U0001F600" * 497, True, "status is 994 bytes in code page 1252"),
        ]
        for page, user, password, status, raw, message in refused:
            with self.subTest(message):
                zovozudoz.set_code_page(page)
                with self.assertRaisesRegex(ValueError, re.escape(message)):
                    zovozudoz.send(user, password, status, self.output, raw=raw)
                self.assertEqual(self.server.take(), [])
                self.assertFalse(os.path.exists(self.output))
        filled = [
            (1252, "u", "p" * 691, "x" * 992),
            (932, kana * 173, kana * 173, kana * 496),
        ]
        for page, user, password, status in filled:
            with self.subTest(page=page, filled=True):
                zovozudoz.set_code_page(page)
                self.assertIs(zovozudoz.send(user, password, status, self.output, raw=True), zovozudoz.Result.DONE)
                [request] = self.server.take()
                self.assertEqual(credentials_and_body(request),
                                 (ansi_bytes(user + ":" + password, page), b"status=" + ansi_bytes(status, page)))

    def test_texts_the_library_would_cut_or_cannot_take_are_refused(self):
        cases = [
            (("us\0er", "p", "x", self.output), ValueError, "user holds a null character"),
            (("u", "p", "a\0b", self.output), ValueError, "status holds a null character"),
            (("u", "p", "x", "out\0.xml"), ValueError, "output holds a null character"),
            (("u", "p", "x", ""), ValueError, "output is the path of the file"),
            (("u", b"p", "x", self.output), TypeError, "password is text"),
            (("u", "p", "half \ud800", self.output), ValueError, "lone surrogate"),
        ]
        for args, error, message in cases:
            with self.subTest(message):
                with self.assertRaisesRegex(error, re.escape(message)):
                    zovozudoz.send(*args)
                self.assertEqual(self.server.take(), [])
        # None counts as empty, as for the library; a lone surrogate goes raw.
        self.assertIs(zovozudoz.send(None, None, "half \ud800", self.output, raw=True), zovozudoz.Result.DONE)
        [request] = self.server.take()
        self.assertEqual(credentials_and_body(request), (b":", b"status=half ?"))

    def test_results_carry_the_headers_meanings(self):
        with open(HEADER, encoding="utf-8") as header:
            text = header.read()
        values = {name: int(value) for name, value in re.findall(r"#define NORRIK_(\w+) (\d+)", text)}
        meanings = {values[name]: meaning
                    for name, meaning in re.findall(r'case NORRIK_(\w+):\s*return "([^"]*)";', text)}
        self.assertEqual({result.value: result.meaning for result in zovozudoz.Result}, meanings)
        self.assertEqual({result.name: result.value for result in zovozudoz.Result},
                         {name: value for name, value in values.items() if not name.startswith("MAX_")})
        self.assertEqual((zovozudoz.MAX_STATUS, zovozudoz.MAX_CREDENTIALS),
                         (values["MAX_STATUS"], values["MAX_CREDENTIALS"]))
        # Nothing listening where the route leads: the head cannot be sent.
        with socket.socket() as unused:
            unused.bind(("127.0.0.1", 0))
            port = unused.getsockname()[1]
        zovozudoz.clear_routes()
        try:
            zovozudoz.connect_to("status.norrik.example:80:127.0.0.1:%d" % port)
            result = zovozudoz.send("u", "p", "x", self.output)
        finally:
            zovozudoz.clear_routes()
            zovozudoz.connect_to("status.norrik.example:80:127.0.0.1:%d" % self.server.port)
        self.assertIs(result, zovozudoz.Result.SEND_FAILED)
        self.assertEqual(str(result), "5: the request head could not be sent")
        self.assertIsInstance(result, int)

    def test_settings_that_cannot_be_are_refused(self):
        for rule in ("not-a-rule", "a:80:b", "", "a:80\0:b:81"):
            with self.subTest(rule=rule), self.assertRaisesRegex(ValueError, "HOST1:PORT1:HOST2:PORT2"):
                zovozudoz.connect_to(rule)
        for page in (437, 65001, 0, "932"):
            with self.subTest(page=page), self.assertRaisesRegex(ValueError, "874, 932, 936"):
                zovozudoz.set_code_page(page)
        self.assertEqual(zovozudoz.code_page(), 1252)

    def test_a_library_that_is_not_there_is_named(self):
        missing = os.path.join(self.scratch.name, "libZovozuDOZ.so.1")
        with self.assertRaisesRegex(OSError, "could not be loaded .*ZOVOZUDOZ_LIBRARY"):
            zovozudoz.load(missing)


if __name__ == "__main__":
    unittest.main()
