"""norrik-send against tools/status-service, as a person uses it."""

import base64
import fcntl
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from status_service import StatusService  # noqa: E402

NORRIK_SEND = os.environ.get("NORRIK_SEND", "build/tools/norrik-send")


def unused_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class NorrikSendTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StatusService("--add-user", "ana:s3cret")

    @classmethod
    def tearDownClass(cls):
        cls.service.stop()

    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.reply = os.path.join(self.scratch.name, "reply.xml")

    def tearDown(self):
        self.scratch.cleanup()

    def run_tool(self, *args, port=None, stdin=None):
        route = ["--connect-to", "status.norrik.example:80:127.0.0.1:%d" % (port or self.service.port)]
        return subprocess.run([NORRIK_SEND, *route, *args], input=stdin, capture_output=True, timeout=60)

    def stored_text(self):
        with open(self.reply, "rb") as reply:
            return ElementTree.fromstring(reply.read()).findtext("text")

    def test_status_arrives_intact(self):
        status = "a&b+c=d 100% café 😀"
        run = self.run_tool("ana", "s3cret", status, self.reply)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), status)
        size = os.path.getsize(self.reply)
        self.assertEqual(run.stderr.decode(),
                         "norrik-send: 999: the exchange ran to its end; reply of %d bytes in %s\n" % (size, self.reply))

    def test_raw_sends_the_status_as_given(self):
        run = self.run_tool("--raw", "ana", "s3cret", "plain ascii text", self.reply)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), "plain ascii text")
        # Unencoded, "+" is a space and "&" ends the field, as for any form.
        self.run_tool("--raw", "ana", "s3cret", "1+1&x", self.reply)
        self.assertEqual(self.stored_text(), "1 1")

    def test_raw_warns_of_what_the_service_will_not_read_as_given(self):
        syntax = ('norrik-send: warning: STATUS holds "&", "=", "+", which --raw sends as they are, and the '
                  'service reads the body as a form: "&" ends the status, "=" separates a name from its value, '
                  '"+" is a space and "%" starts an escape\n')
        lacks = ('norrik-send: warning: code page %d lacks %s in STATUS: with --raw, each goes out as "?" or as a '
                 'similar character (without --raw the status goes out form-encoded, whole)\n')
        japanese = "\u3053\u3093\u306b\u3061\u306f"
        cases = [
            # args, the warnings, the body that went out
            (["a&b=c+d&e"], syntax, b"status=a&b=c+d&e"),
            # Shift-JIS, each UTF-16 unit of a character it lacks a "?".
            (["--code-page", "932", japanese + " caf\u00e9 \U0001F600\u00e9"],
             lacks % (932, '"\u00e9", "\U0001F600"'), ("status=" + japanese + " caf? ???").encode("cp932")),
            (["caf\u00e9 \u20ac \u4e2d"], lacks % (1252, '"\u4e2d"'), b"status=caf\xe9 \x80 ?"),
            (["plain text, 100 percent"], "", b"status=plain text, 100 percent"),
        ]
        for args, warnings, body in cases:
            with self.subTest(args=args):
                run = self.run_tool("--raw", "ana", "s3cret", *args, self.reply)
                self.assertEqual(run.returncode, 0, run.stderr)
                said = run.stderr.decode()
                self.assertTrue(said.startswith(warnings + "norrik-send: 999: "), said)
                self.assertEqual(base64.b64decode(self.service.entries()[-1]["body"]["base64"]), body)
        # As the service reads a form: the status ends at the first "&".
        self.run_tool("--raw", "ana", "s3cret", "a&b=c+d&e", self.reply)
        self.assertEqual(self.stored_text(), "a")

    def test_code_page_is_a_setting_of_the_device(self):
        for value in ("9999", "65001", "1252x", "", "-1"):
            with self.subTest(value=value):
                run = self.run_tool("--code-page", value, "ana", "s3cret", "x", self.reply)
                self.assertEqual(run.returncode, 2)
                self.assertTrue(run.stderr.decode().startswith(
                    'norrik-send: --code-page takes 874, 932, 936, 949, 950 or 1250-1258, not "%s"' % value))
        # Credentials go out in the code page, and a service that reads the
        # same code page takes them.
        user, password = "\u0430\u043d\u044f", "\u043f\u0430\u0440\u043e\u043b\u044c"  # Cyrillic
        service = StatusService("--code-page", "1251", "--add-user", "%s:%s" % (user, password))
        try:
            route = ["--connect-to", "status.norrik.example:80:127.0.0.1:%d" % service.port]
            sent = []
            for page in ("1251", "1252"):
                run = subprocess.run([NORRIK_SEND, *route, "--code-page", page, user, password, "hi", self.reply],
                                     capture_output=True, timeout=60)
                sent.append(run.returncode)
            headers = [dict(e["headers"])["Authorization"] for e in service.entries()]
        finally:
            service.stop()
        # Code page 1252 has no Cyrillic: "???", refused.
        self.assertEqual(sent, [0, 4])
        self.assertEqual(headers, ["Basic " + user, "Basic ???"])

    def test_a_refusal_by_the_service_is_said_and_has_its_own_exit_status(self):
        for how, args, stdin in (("wrong password", ["ana", "wrong"], None),
                                 ("empty password from standard input", ["--password-file", "-", "ana"], b"")):
            with self.subTest(how):
                run = self.run_tool(*args, "x", self.reply, stdin=stdin)
                self.assertEqual(run.returncode, 4, run.stderr)
                self.assertEqual(run.stderr.decode(),
                                 "norrik-send: 999: the exchange ran to its end; the service refused the status: "
                                 "401 wrong or missing credentials (its reply is in %s)\n" % self.reply)
                with open(self.reply, "rb") as reply:  # kept
                    self.assertEqual(ElementTree.fromstring(reply.read()).findtext("code"), "401")

    def run_against(self, then):
        """Runs the tool against a server of the test's own that reads the
        request and then calls then(connection); (the run, the port)."""
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)

        def answer():
            connection, _ = listener.accept()
            with connection:
                data = b""
                while b"status=" not in data:
                    data += connection.recv(65536)
                then(connection)

        server = threading.Thread(target=answer)
        server.start()
        port = listener.getsockname()[1]
        try:
            return self.run_tool("ana", "s3cret", "x", self.reply, port=port), port
        finally:
            server.join(timeout=30)
            listener.close()

    @staticmethod
    def reset(connection):
        connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))

    def test_a_reply_cut_short_is_said_honestly(self):
        def cut(connection):
            connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<status>")
            time.sleep(0.2)
            self.reset(connection)

        run, port = self.run_against(cut)
        self.assertEqual(run.returncode, 3, run.stderr)
        said = run.stderr.decode().split("\n")
        self.assertEqual(said[0],
                         "norrik-send: 999: the exchange ran to its end; the status was posted, but no whole reply "
                         "was received, or it could not be written: nothing was saved to %s" % self.reply)
        # Which call failed, and what libcurl said under it.
        self.assertRegex(said[1], r"^  the platform: InternetReadFile failed with error 120(30|31) \(CURLcode (18|56): "
                                  r".+\) on POST http://status\.norrik\.example:80/statuses/update\.xml via "
                                  r"127\.0\.0\.1:%d$" % port)
        self.assertFalse(os.path.exists(self.reply))

    def test_no_reply_is_said_and_leaves_no_file(self):
        for name, then in (("close", lambda connection: None), ("reset", self.reset)):
            with self.subTest(name):
                run, _ = self.run_against(then)
                self.assertEqual(run.returncode, 3, run.stderr)
                said = run.stderr.decode().split("\n")
                self.assertEqual(said[0], "norrik-send: 999: the exchange ran to its end; the status was posted, but no "
                                          "reply came: nothing was saved to %s" % self.reply)
                self.assertTrue(said[1].startswith("  the platform: HttpEndRequestW failed with error 1203"), said[1])
                self.assertFalse(os.path.exists(self.reply))

    def test_password_from_a_file_or_standard_input(self):
        path = os.path.join(self.scratch.name, "password")
        with open(path, "w") as f:
            f.write("s3cret\nsecond line\n")
        run = self.run_tool("--password-file", path, "ana", "from file", self.reply)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), "from file")
        run = self.run_tool("--password-file", "-", "ana", "from stdin", self.reply, stdin=b"s3cret\r\n")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), "from stdin")

    def test_nothing_listening(self):
        port = unused_port()
        run = self.run_tool("ana", "s3cret", "x", self.reply, port=port)
        self.assertEqual(run.returncode, 1)
        said = run.stderr.decode().split("\n")
        self.assertTrue(said[0].startswith("norrik-send: 5: the request head could not be sent"))
        self.assertEqual(said[1], "  the platform: HttpSendRequestExW failed with error 12029 (CURLcode 7: "
                                  "Couldn't connect to server) on POST http://status.norrik.example:80/statuses/"
                                  "update.xml via 127.0.0.1:%d" % port)
        self.assertFalse(os.path.exists(self.reply))

    def test_lengths_are_checked_and_named_before_anything_is_sent(self):
        kana = "\u3042"  # two bytes in code page 932, one "?" in 1252
        cases = [
            (["--raw", "ana", "s3cret", "x" * 993], "status is 993 bytes in code page 1252; the limit is 992"),
            (["ana", "s3cret", "\u00e9" * 166], "status is 996 bytes once form-encoded; the limit is 992"),
            (["ana", "p" * 690, "x"], "user, \":\" and password are 694 bytes in code page 1252; the limit is 693"),
            (["--code-page", "932", "--raw", "ana", "s3cret", kana * 497],
             "status is 994 bytes in code page 932; the limit is 992"),
            (["--code-page", "932", kana * 174, kana * 173, "x"],
             "user, \":\" and password are 695 bytes in code page 932; the limit is 693"),
            # An emoji is two units, each a "?" of its own.
            (["--raw", "ana", "s3cret", "\U0001F600" * 497], "status is 994 bytes in code page 1252; the limit is 992"),
        ]
        for args, message in cases:
            with self.subTest(message):
                before = len(self.service.entries())
                run = self.run_tool(*args, self.reply)
                self.assertEqual(run.returncode, 2)
                self.assertIn(message, run.stderr.decode())
                self.assertFalse(os.path.exists(self.reply))
                self.assertEqual(len(self.service.entries()), before, "nothing was sent")

    def test_what_fills_a_limit_in_the_code_page_goes_out_whole(self):
        # 173 + 1 + 173 two-byte characters: 693 bytes of credentials; 496 of
        # them: 992 bytes of status. The service reads them in the same code
        # page and takes them.
        user, password, status = "\u3044" * 173, "\u3042" * 173, "\u3042" * 496
        service = StatusService("--code-page", "932", "--add-user", "%s:%s" % (user, password))
        try:
            route = ["--connect-to", "status.norrik.example:80:127.0.0.1:%d" % service.port]
            run = subprocess.run([NORRIK_SEND, *route, "--code-page", "932", "--raw", user, password, status,
                                  self.reply], capture_output=True, timeout=60)
            entry = service.entries()[-1]
        finally:
            service.stop()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), status)
        self.assertEqual(base64.b64decode(entry["body"]["base64"]), b"status=" + status.encode("cp932"))
        self.assertEqual(entry["encoding"], "Windows-932")

    def test_the_reply_is_saved_for_certain_or_said_not_to_be(self):
        fifo = os.path.join(self.scratch.name, "fifo")
        os.mkfifo(fifo)
        # A device reached through a link of the test's own: should the check
        # ever fail, the reply replaces the link, never the machine's device.
        device = os.path.join(self.scratch.name, "device")
        os.symlink("/dev/null", device)
        for output in (self.scratch.name, fifo, device):
            with self.subTest(output):
                run = self.run_tool("ana", "s3cret", "x", output)
                self.assertEqual(run.returncode, 2)
                self.assertIn("is not a regular file", run.stderr.decode())
        # Another holder's open file is replaced, not written into.
        with open(self.reply, "wb") as held:
            held.write(b"held")
            held.flush()
            fcntl.flock(held, fcntl.LOCK_EX)
            run = self.run_tool("ana", "s3cret", "while held", self.reply)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), "while held")
        # An immutable OUTPUT stays as it was, and the tool says so.
        if subprocess.run(["chattr", "+i", self.reply], capture_output=True).returncode == 0:
            try:
                before = open(self.reply, "rb").read()
                run = self.run_tool("ana", "s3cret", "x", self.reply)
                self.assertEqual(run.returncode, 3)
                self.assertEqual(open(self.reply, "rb").read(), before)
            finally:
                subprocess.run(["chattr", "-i", self.reply])
        self.assertEqual([name for name in os.listdir(self.scratch.name) if ".partial-" in name], [])

    def statuses(self):
        return self.service.request("GET", "/statuses.xml")[2]

    def test_an_output_that_cannot_be_saved_sends_nothing(self):
        folder = os.path.join(self.scratch.name, "read-only")
        os.mkdir(folder)
        plain_file = os.path.join(self.scratch.name, "plain")
        open(plain_file, "w").close()
        cases = [
            (os.path.join(self.scratch.name, "missing", "reply.xml"), [], "its folder does not exist"),
            (os.path.join(plain_file, "reply.xml"), [], "its folder is not a folder"),
            ("", [], "OUTPUT is empty"),
            # Root writes anywhere a permission allows it: a read-only mount
            # of the folder, in a mount namespace of its own, refuses it too.
            (os.path.join(folder, "reply.xml"), ["unshare", "--mount", "--", "sh", "-c",
                                                 'mount --bind -o ro "$0" "$0" && exec "$@"', folder],
             "no file can be made in its folder (Read-only file system)"),
        ]
        for output, wrapper, message in cases:
            with self.subTest(message):
                before = self.statuses()
                route = ["--connect-to", "status.norrik.example:80:127.0.0.1:%d" % self.service.port]
                run = subprocess.run([*wrapper, NORRIK_SEND, *route, "ana", "s3cret", "must not arrive", output],
                                     capture_output=True, timeout=60)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn(message, run.stderr.decode())
                self.assertEqual(self.statuses(), before, "nothing was posted")
                if output:
                    self.assertFalse(os.path.exists(output))

    def test_password_file_bounds_and_errors(self):
        long_line = os.path.join(self.scratch.name, "long")
        with open(long_line, "w") as f:
            f.write("p" * 5000 + "\n")
        for source, message in ((long_line, "is longer than any password"), ("/dev/zero", "is longer than any password"),
                                (self.scratch.name, "cannot be read")):
            with self.subTest(source):
                run = self.run_tool("--password-file", source, "ana", "x", self.reply)
                self.assertEqual(run.returncode, 2)
                self.assertIn(message, run.stderr.decode())
                self.assertFalse(os.path.exists(self.reply))

    def test_a_status_that_starts_with_a_dash_goes_after_double_dash(self):
        run = self.run_tool("--", "ana", "s3cret", "-5 degrees", self.reply)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(self.stored_text(), "-5 degrees")
        self.assertIn(b"  --  ", subprocess.run([NORRIK_SEND, "--help"], capture_output=True, timeout=60).stdout)

    def test_version(self):
        run = subprocess.run([NORRIK_SEND, "--version"], capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0)
        self.assertRegex(run.stdout.decode(), r"^norrik-send \d+\.\d+\.\d+\n$")

    def test_usage_errors(self):
        cases = [
            [],
            ["ana", "s3cret", "x"],
            ["ana", "s3cret", "x", self.reply, "extra"],
            ["--password-file"],
            ["--password-file", "/nonexistent/password", "ana", "x", self.reply],
            ["--bogus", "ana", "s3cret", "x", self.reply],
            ["--connect-to", "not-a-rule", "ana", "s3cret", "x", self.reply],
            ["ana", b"s3\xffcret", "x", self.reply],
            ["ana", "s3cret", b"caf\xe9", self.reply],
        ]
        for args in cases:
            with self.subTest(args=args):
                run = subprocess.run([NORRIK_SEND, *args], capture_output=True, timeout=60)
                self.assertEqual(run.returncode, 2)
                self.assertTrue(run.stderr.startswith(b"norrik-send: "))
                self.assertFalse(os.path.exists(self.reply))

    def test_help(self):
        run = subprocess.run([NORRIK_SEND, "--help"], capture_output=True, timeout=60)
        self.assertEqual(run.returncode, 0)
        self.assertIn(b"usage: norrik-send", run.stdout)


if __name__ == "__main__":
    unittest.main()
