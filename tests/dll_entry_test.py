"""The system loader calls ZovozuDOZ.dll's entry for every reason, and it
answers TRUE each time: read from the loader's own trace (Wine's module
channel) while a host loads the DLL, runs threads and unloads it."""

import os
import re
import subprocess
import unittest

WINE_ENV = os.environ["WINE_ENV"]
LOADING_TESTS = os.environ["LOADING_TESTS"]
REASONS = {"PROCESS_ATTACH", "THREAD_ATTACH", "THREAD_DETACH", "PROCESS_DETACH"}


class DllEntryTest(unittest.TestCase):
    def test_entry_is_called_for_every_reason_and_succeeds(self):
        run = subprocess.run(
            [WINE_ENV, "wine", LOADING_TESTS, "--gtest_filter=Unloaded.*"],
            env={**os.environ, "WINEDEBUG": "+module"},
            capture_output=True, text=True, errors="replace", timeout=120,
            cwd=os.path.dirname(LOADING_TESTS))
        self.assertEqual(run.returncode, 0, run.stdout[-2000:])
        trace = run.stderr
        bases = set(re.findall(r'MODULE_InitDLL \((\w+) L"ZovozuDOZ\.dll",\w+,\w+\) - CALL', trace))
        self.assertTrue(bases, "the loader's trace names no call of ZovozuDOZ.dll's entry")
        returns = {}
        for base, reason, value in re.findall(r"MODULE_InitDLL \((\w+),(\w+),\w+\) - RETURN (\d+)", trace):
            if base in bases:
                returns.setdefault(reason, set()).add(int(value))
        self.assertEqual(set(returns), REASONS)
        for reason, values in returns.items():
            self.assertEqual(values, {1}, reason)


if __name__ == "__main__":
    unittest.main()
