"""norrik-send.exe under Wine, as a person uses it on Windows: the usage
errors and their exit status, and --connect-to refused with its reason (its
exchanges run in the end-to-end test)."""

import os
import subprocess
import tempfile
import unittest

WINE_ENV = os.environ["WINE_ENV"]
NORRIK_SEND_EXE = os.environ["NORRIK_SEND_EXE"]


def run_tool(*args, stdin=None):
    return subprocess.run([WINE_ENV, "wine", NORRIK_SEND_EXE, *args], input=stdin, capture_output=True,
                          timeout=120)


class NorrikSendExeTest(unittest.TestCase):
    def test_connect_to_is_a_usage_error_that_says_why(self):
        with tempfile.TemporaryDirectory() as scratch:
            reply = os.path.join(scratch, "out.xml")
            run = run_tool("--connect-to", "status.norrik.example:80:127.0.0.1:8080", "a", "b", "c", reply)
            self.assertEqual(os.listdir(scratch), [])
        self.assertEqual(run.returncode, 2)
        self.assertTrue(run.stderr.startswith(b"norrik-send: --connect-to is not available on Windows: "
                                              b"the system's internet library has no routing"), run.stderr)

    def test_usage_errors(self):
        with tempfile.TemporaryDirectory() as scratch:
            reply = os.path.join(scratch, "reply.xml")
            for args in ([], ["a", "b", "c"], ["a", "b", "c", reply, "extra"], ["--password-file"],
                         ["--password-file", "Z:\\nonexistent\\password", "a", "c", reply], ["--bogus"]):
                with self.subTest(args=args):
                    run = run_tool(*args)
                    self.assertEqual(run.returncode, 2)
                    self.assertTrue(run.stderr.startswith(b"norrik-send: "), run.stderr)
                    self.assertNotIn(b"\r\n", run.stderr)
                    self.assertFalse(os.path.exists(reply))

    def test_help_offers_no_routing(self):
        run = run_tool("--help")
        self.assertEqual(run.returncode, 0)
        self.assertIn(b"usage: norrik-send", run.stdout)
        self.assertNotIn(b"--connect-to", run.stdout)
        self.assertIn(b"--password-file", run.stdout)


if __name__ == "__main__":
    unittest.main()
