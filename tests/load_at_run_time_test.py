"""examples/windows/load_at_run_time.c under Wine, as a user runs it: every
export found by ordinal and by name, the sample function and variable used
through the addresses found, and NorrikSend called through ordinal 1."""

import os
import subprocess
import tempfile
import unittest

WINE_ENV = os.environ["WINE_ENV"]
EXAMPLE = os.environ["EXAMPLE"]


def run_example(*args):
    return subprocess.run([WINE_ENV, "wine", EXAMPLE, *args], capture_output=True, text=True, timeout=120)


class LoadAtRunTimeExampleTest(unittest.TestCase):
    def test_finds_every_export_by_ordinal_and_by_name(self):
        run = run_example()
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        lines = run.stdout.splitlines()
        self.assertEqual([line.split()[0] for line in lines[:5]], ["1", "2", "3", "4", "5"])
        for line in lines[:5]:
            self.assertTrue(line.endswith("found by ordinal and by name"), line)
        self.assertEqual(lines[5:], ["fnZOVOZUDOZ() = 42", "nZOVOZUDOZ = 0"])

    def test_posts_through_ordinal_1(self):
        # Credentials one byte over the limit: the library refuses them (41)
        # before anything is sent, and no reply file is made.
        with tempfile.TemporaryDirectory() as scratch:
            reply = os.path.join(scratch, "reply.xml")
            run = run_example("u" * 693, "", "hello", "Z:" + reply.replace("/", "\\"))
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            # Its last words; Wine has once been seen to add an empty line.
            said = [line for line in run.stdout.splitlines() if line.strip()]
            self.assertEqual(said[-1:], ["NorrikSend: 41"], repr(run.stdout) + run.stderr)
            self.assertFalse(os.path.exists(reply))

    def test_usage(self):
        run = run_example("only-one-argument")
        self.assertEqual(run.returncode, 2)
        self.assertIn("usage: load-at-run-time", run.stderr)


if __name__ == "__main__":
    unittest.main()
