"""status-service --run: a host, unrouted, reaches the service through its
fixed host name inside private namespaces; the command's exit status comes
back; the machine's own hosts file is untouched; and where the namespaces
cannot be made it fails saying what it needs. With `windows`, the host is
norrik-send.exe through the real DLL and the system's internet library
under Wine."""

import os
import sqlite3
import json
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from service_namespace import copy_prefix  # noqa: E402
from status_service import SERVICE  # noqa: E402

WINDOWS = sys.argv[1:2] == ["windows"]
if WINDOWS:
    del sys.argv[1]


def journal_of(db):
    """The request entries a database's journal holds, oldest first."""
    with sqlite3.connect(db) as database:
        rows = database.execute("SELECT entry FROM journal ORDER BY id").fetchall()
    return [e for e in (json.loads(row[0]) for row in rows) if e["kind"] == "request"]


class Run(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0:
            self.fail("needs root to make the private namespaces that --run makes")
        self.scratch = tempfile.TemporaryDirectory()
        self.db = os.path.join(self.scratch.name, "service.sqlite")
        self.reply = os.path.join(self.scratch.name, "reply.xml")

    def tearDown(self):
        self.scratch.cleanup()

    def run_service(self, *command, env=None, extra=()):
        return subprocess.run([sys.executable, SERVICE, "--port", "0", "--db", self.db, "--add-user", "ana:pw",
                               *extra, "--run", "--", *command], capture_output=True, text=True, timeout=300,
                              env=env)


@unittest.skipIf(WINDOWS, "the Linux host's cases")
class LinuxHost(Run):
    def test_a_host_reaches_the_service_by_its_name_and_its_exit_status_comes_back(self):
        with open("/etc/hosts", "rb") as f:
            machine_hosts = f.read()
        script = ('"$0" ana pw "via --run" "$1" && grep -c "^127.0.0.1 status.norrik.example$" /etc/hosts; exit 7')
        run = self.run_service("sh", "-c", script, os.environ["NORRIK_SEND"], self.reply)
        self.assertEqual(run.returncode, 7, run.stdout + run.stderr)
        self.assertEqual(run.stdout, "1\n")
        self.assertIn("999: the exchange ran to its end; reply of", run.stderr)
        self.assertIn("status-service listening on http://status.norrik.example/ (127.0.0.1:80)", run.stderr)
        with open("/etc/hosts", "rb") as f:
            self.assertEqual(f.read(), machine_hosts)
        entries = journal_of(self.db)
        self.assertEqual([(e["user"], e["status"], dict(e["headers"])["Host"]) for e in entries],
                         [("ana", "via --run", "status.norrik.example")])

    def test_faults_and_the_page_port_reach_the_namespaces(self):
        run = self.run_service(os.environ["NORRIK_SEND"], "ana", "pw", "x", self.reply, extra=("--fault", "reset"))
        self.assertEqual(run.returncode, 3, run.stderr)
        self.assertIn("no reply came", run.stderr)
        self.assertRegex(run.stderr, r"page \(it may change faults\): http://127\.0\.0\.1:\d+/#token=")
        self.assertFalse(os.path.exists(self.reply))

    def test_what_it_cannot_do_it_says(self):
        fake = os.path.join(self.scratch.name, "bin")
        os.mkdir(fake)
        with open(os.path.join(fake, "unshare"), "w") as f:
            f.write("#!/bin/sh\necho 'unshare: unshare failed: Operation not permitted' >&2\nexit 1\n")
        os.chmod(os.path.join(fake, "unshare"), 0o755)
        env = dict(os.environ, PATH=fake + os.pathsep + os.environ["PATH"])
        cases = [
            ("no namespaces", ["true"], env, 2, "--run needs private network and mount namespaces, and cannot "
                                                "make them here (unshare: unshare failed: Operation not "
                                                "permitted): run it as root, or where user namespaces are allowed"),
            ("no command", [], None, 2, "--run needs a command after --"),
            ("no such command", [os.path.join(self.scratch.name, "missing")], None, 127, "cannot run"),
        ]
        for name, command, environment, status, said in cases:
            with self.subTest(name):
                run = self.run_service(*command, env=environment)
                self.assertEqual(run.returncode, status, run.stderr)
                self.assertIn(said, run.stderr)


@unittest.skipUnless(WINDOWS, "the Windows host's case")
class WindowsHost(Run):
    def test_a_host_under_wine_posts_through_the_real_dll_and_the_journal_holds_it(self):
        wine_env = os.environ["WINE_ENV"]
        env = dict(os.environ)
        prefix = copy_prefix(os.environ.get("WINE_PREFIX_SOURCE", ""), "run-test")
        if prefix:
            env["ZOVOZU_WINEPREFIX"] = prefix
        # The Wine server made inside goes with the command, so that nothing
        # outlives the run holding its output open.
        script = ('"$0" wine "$1" ana pw "from Wine: café" "$2"; s=$?; "$0" wineserver -k; '
                  '"$0" wineserver -w; exit $s')
        run = self.run_service("sh", "-c", script, wine_env, os.environ["NORRIK_SEND_EXE"], self.reply, env=env)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("999: the exchange ran to its end; reply of", run.stdout + run.stderr)
        entries = journal_of(self.db)
        self.assertEqual([(e["user"], e["status"], e["encoding"]) for e in entries],
                         [("ana", "from Wine: café", "UTF-8")])
        self.assertEqual(dict(entries[0]["headers"])["Authorization"], "Basic ana")
        with open(self.reply, "rb") as reply:
            self.assertIn(b"<text>from Wine: caf\xc3\xa9</text>", reply.read())

    def test_each_fault_kind_as_the_dll_under_wine_meets_it(self):
        # (exit status of norrik-send.exe, a reply file left). The system's
        # internet library ends a body cut by a close as if whole, and makes
        # an answer of bytes that are not HTTP: the host gets 999 and those
        # bytes. A cut chunk it waits out (60 s) before that; the silent rows
        # wait out the library's own deadline, so these run on one width.
        expected = {"status=401": (4, True), "status=503": (4, True), "status=204": (0, True),
                    "delay=300": (0, True), "dribble=20": (0, True), "close": (3, False), "reset": (3, False),
                    "cut-length": (0, True), "garbage": (0, True)}
        if os.environ.get("SLOW_STALLS") == "1":
            expected.update({"cut-chunk": (0, True), "silence": (3, False), "silence-after-head": (3, False)})
        wine_env = os.environ["WINE_ENV"]
        env = dict(os.environ)
        prefix = copy_prefix(os.environ.get("WINE_PREFIX_SOURCE", ""), "run-test")
        if prefix:
            env["ZOVOZU_WINEPREFIX"] = prefix
        rows = os.path.join(os.path.dirname(__file__), "support", "fault_rows.py")
        script = ('"$0" "$1" "$@" -- "$2" wine "$3"; s=$?; "$2" wineserver -k; "$2" wineserver -w; exit $s')
        accounts = ["--add-user=u%d:pw" % i for i in range(len(expected))]
        run = self.run_service("sh", "-c", script.replace('"$@"', " ".join(expected)), sys.executable, rows,
                               wine_env, os.environ["NORRIK_SEND_EXE"], env=env,
                               extra=("--token", "fault-rows-token-0123456789", *accounts))
        self.assertEqual(run.returncode, 0, run.stderr)
        got = json.loads(run.stdout)
        for kind, (status, file_left) in expected.items():
            with self.subTest(kind):
                self.assertEqual((got[kind]["exit"], got[kind]["file"]), (status, file_left), got[kind]["said"])


if __name__ == "__main__":
    unittest.main()
