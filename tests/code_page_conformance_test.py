"""The device's ANSI code page on both internet libraries: the real DLL under
Wine with a locale whose ANSI code page is 1252, 932 or 1251 (the locales made
by the test in its own folder), and the library over the platform stand-in
told the same code page, post the same texts to one recording server on the
service's host, port 80, inside private namespaces. Both must put exactly the
code page's bytes on the wire, as Python's codecs give them; norrik-send.exe
under the Japanese locale holds the limits in that code page's bytes.

With CODE_PAGE_TABLE, the bytes each library sent are written out as a
Markdown table. Runs as root; it fails, saying why, when the namespaces
cannot be made or a locale cannot be generated."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from code_page_bytes import TEXTS, ansi_bytes  # noqa: E402
from namespaces import run_inside_private_namespaces  # noqa: E402
from recording_server import RecordingServer, credentials_and_body  # noqa: E402
from service_namespace import Namespace, Wine  # noqa: E402

WINE_ENV = os.environ.get("WINE_ENV", "")
PREFIX = os.environ.get("WINE_PREFIX_SOURCE", "")
SEND_HOST = os.environ.get("SEND_HOST", "")
STANDIN = os.environ.get("STANDIN_SEND_HOST", "")
NORRIK_SEND_EXE = os.environ.get("NORRIK_SEND_EXE", "")
TABLE = os.environ.get("CODE_PAGE_TABLE", "")
# The C library's locales that give Wine each ANSI code page.
LOCALES = {1252: "C.UTF-8", 932: "ja_JP.UTF-8", 1251: "ru_RU.UTF-8"}
# Windows maps some characters that a code page lacks to a similar one ("best
# fit": e for \u00e9 in 932 and 1251), Python's codecs and the device do not:
# the accented Latin text is compared in the code page that has it only.
BEST_FIT = {(932, "latin1"), (1251, "latin1")}
# What each library sends for a character its code page lacks, measured.
LACKED = [(1252, "\u0101"), (932, "\u00e9"), (1251, "\u00e9"), (1252, "\U0001F600")]


def make_locales(folder):
    """The locales in a folder of the test's own (LOCPATH), from Debian's
    definitions (package locales); the machine's own are left alone."""
    os.makedirs(folder, exist_ok=True)
    for name in LOCALES.values():
        if name == "C.UTF-8":
            continue
        language = name.split(".")[0]
        made = subprocess.run(["localedef", "-i", language, "-f", "UTF-8", os.path.join(folder, name)],
                              capture_output=True, text=True, timeout=120)
        if made.returncode not in (0, 1) or not os.path.isdir(os.path.join(folder, name)):
            raise AssertionError("cannot make the locale %s (localedef: %s); Debian's package locales has its "
                                 "definition" % (name, made.stderr.strip()[-500:]))
    return folder


def printable(data):
    return " ".join("%02X" % byte for byte in data) if data else "(none)"


class CodePages(unittest.TestCase):
    rows = []  # (code page, what was sent, stand-in's bytes, Wine's bytes)

    @classmethod
    def setUpClass(cls):
        cls.namespace = Namespace()
        cls.locales = make_locales(os.path.join(cls.namespace.scratch, "locales"))
        cls.server = RecordingServer(port=80)
        cls.wine = Wine(WINE_ENV, PREFIX, copy_name="code-pages")

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        cls.wine.stop()
        if TABLE:
            with open(TABLE, "w", encoding="utf-8") as table:
                table.write("| code page | sent | stand-in | Wine's internet library |\n|---|---|---|---|\n")
                for page, sent, standin, wine in cls.rows:
                    table.write("| %d | %s | %s | %s |\n" % (page, sent, printable(standin), printable(wine)))

    def locale(self, page):
        return {"ZOVOZU_WINE_LOCALE": LOCALES[page], "LOCPATH": self.locales}

    def post(self, which, page, user, password, status):
        """(credentials, body) of the one request a host made, after result 999."""
        output = os.path.join(self.namespace.scratch, "reply-%s.xml" % which)
        self.server.take()
        if which == "wine":
            run = self.wine.run(SEND_HOST, user, password, status, output, env=self.locale(page))
        else:
            run = subprocess.run([STANDIN, "--code-page", str(page), user, password, status, output],
                                 capture_output=True, timeout=120)
        self.assertEqual((run.returncode, run.stdout.decode(errors="replace").strip()), (0, "999"), run.stderr)
        [request] = self.server.take()
        return credentials_and_body(request)

    def test_wine_takes_its_code_page_from_the_locale(self):
        for page in LOCALES:
            with self.subTest(page=page):
                run = self.wine.run(SEND_HOST, "--code-page", env=self.locale(page))
                self.assertEqual(run.stdout.decode().strip(), str(page))

    def test_both_libraries_send_the_code_pages_bytes(self):
        for page in LOCALES:
            for name, text in TEXTS:
                if (page, name) in BEST_FIT or not text:
                    continue  # an empty argument does not cross Wine's command line
                user, password, status = text, text + "pw", "s " + text
                expected = (ansi_bytes(user, page) + b":" + ansi_bytes(password, page),
                            b"status=" + ansi_bytes(status, page))
                sent = {}
                for which in ("standin", "wine"):
                    with self.subTest(page=page, text=name, host=which):
                        sent[which] = self.post(which, page, user, password, status)
                        self.assertEqual(sent[which], expected)
                CodePages.rows.append((page, text, *(sent.get(w, (b"", b""))[1][len(b"status="):]
                                                    for w in ("standin", "wine"))))

    def test_a_character_the_code_page_lacks(self):
        # The stand-in sends "?" for each UTF-16 unit, as the device does; Wine's
        # library may send a similar character instead (measured, in the table).
        for page, character in LACKED:
            with self.subTest(page=page, character=character):
                standin = self.post("standin", page, "u", "p", character)[1][len(b"status="):]
                wine = self.post("wine", page, "u", "p", character)[1][len(b"status="):]
                self.assertEqual(standin, b"?" * (len(character.encode("utf-16-le")) // 2))
                CodePages.rows.append((page, character + " (lacked)", standin, wine))

    def norrik_send(self, *args, page=932):
        output = os.path.join(self.namespace.scratch, "norrik-send.xml")
        self.server.take()
        run = self.wine.run(NORRIK_SEND_EXE, *args, output, env=self.locale(page))
        return run, self.server.take()

    def test_norrik_send_exe_counts_the_limits_in_the_code_page(self):
        kana, other = "\u3042", "\u3044"  # two bytes each in 932
        cases = [
            # arguments, exit status, what it says (nothing sent when refused)
            (["--raw", "u", "p", kana * 496], 0, "norrik-send: 999: "),
            (["--raw", "u", "p", kana * 497], 2, "norrik-send: status is 994 bytes in code page 932; "
                                                 "the limit is 992\n"),
            ([other * 173, kana * 173, "x"], 0, "norrik-send: 999: "),
            ([other * 174, kana * 173, "x"], 2, "norrik-send: user, \":\" and password are 695 bytes in code "
                                                "page 932; the limit is 693\n"),
        ]
        for args, status, said in cases:
            with self.subTest(args=[a[:3] for a in args]):
                run, requests = self.norrik_send(*args)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertTrue(run.stderr.decode().startswith(said), run.stderr.decode())
                self.assertEqual(len(requests), 1 if status == 0 else 0)
                if status == 0:
                    credentials, body = credentials_and_body(requests[0])
                    self.assertEqual(body, b"status=" + (args[3].encode("cp932") if args[0] == "--raw" else b"x"))
                    self.assertLessEqual(len(credentials), 693)

    def test_norrik_send_exe_says_what_a_raw_status_loses(self):
        run, requests = self.norrik_send("--raw", "u", "p", "\u3053\u3093 a&b caf\u00e9")
        said = run.stderr.decode()
        self.assertEqual(run.returncode, 0, said)
        self.assertIn('norrik-send: warning: STATUS holds "&", which --raw sends as they are', said)
        self.assertIn('norrik-send: warning: code page 932 lacks "\u00e9" in STATUS', said)
        # Wine's library sends a similar character where the device sends "?".
        body = credentials_and_body(requests[0])[1]
        self.assertIn(body, ("status=\u3053\u3093 a&b caf?".encode("cp932"),
                             "status=\u3053\u3093 a&b cafe".encode("cp932")))
        run, requests = self.norrik_send("--code-page", "932", "u", "p", "x", page=1252)
        self.assertEqual(run.returncode, 2)
        self.assertTrue(run.stderr.decode().startswith(
            "norrik-send: --code-page is not available on Windows: the system's ANSI code page (1252 here) is in "
            "force"), run.stderr)
        self.assertEqual(requests, [])


if __name__ == "__main__":
    run_inside_private_namespaces(__file__)
    unittest.main()
