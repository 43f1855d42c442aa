"""Name resolution within the connect deadline: with name servers that never
answer, the platform's InternetConnectW gives up when the connect timeout
runs out, as for an unknown host, and leaves no thread or descriptor behind.
Runs in a private network and mount namespace that it makes for itself (as
root): loopback only, its own resolv.conf and hosts file bound over the
system's there, and a silent name server on 127.0.0.1:53. It fails, saying
why, when the namespaces cannot be made."""

import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from namespaces import bind_over, run_inside_private_namespaces  # noqa: E402

PROBE = os.environ.get("RESOLVER_PROBE", "build/tests/resolver_probe")
NAME_NOT_RESOLVED = 12007


def silent_name_server():
    """Takes every query on 127.0.0.1:53, over UDP and TCP, and answers none."""
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("127.0.0.1", 53))
    tcp = socket.socket()
    tcp.bind(("127.0.0.1", 53))
    tcp.listen(16)
    held = []

    def swallow_udp():
        while True:
            udp.recvfrom(4096)

    def hold_tcp():
        while True:
            held.append(tcp.accept()[0])

    threading.Thread(target=swallow_udp, daemon=True).start()
    threading.Thread(target=hold_tcp, daemon=True).start()


class ResolverDeadline(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zovozu-resolver-")
        bind_over("/etc/resolv.conf", "nameserver 127.0.0.1\nsearch example.test\noptions timeout:30 attempts:5\n",
                  cls.scratch)
        # two.zovozu.test: first an address where nothing listens, then the one
        # where the test's server does.
        bind_over("/etc/hosts", "127.0.0.1 localhost\n127.0.0.1 known.zovozu.test\n"
                  "127.0.0.10 two.zovozu.test\n127.0.0.1 two.zovozu.test\n", cls.scratch)
        silent_name_server()

    def probe(self, host, timeout_ms, *extra):
        run = subprocess.run([PROBE, host, str(timeout_ms), *extra], capture_output=True, text=True, timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        found = re.match(r"connected=(\d) error=(\d+) ms=(\d+) threads=(\d+)/(\d+) descriptors=(\d+)/(\d+)",
                         run.stdout)
        self.assertIsNotNone(found, run.stdout)
        values = [int(v) for v in found.groups()]
        print("%s within %d ms: %s" % (host, timeout_ms, run.stdout.strip()))
        return dict(zip(["connected", "error", "ms", "threads_before", "threads_after", "fds_before",
                         "fds_after"], values))

    def test_an_unanswered_lookup_ends_at_the_deadline(self):
        for timeout_ms in (1000, 3000):
            with self.subTest(timeout_ms=timeout_ms):
                outcome = self.probe("nowhere.zovozu.test", timeout_ms)
                self.assertEqual(outcome["connected"], 0)
                self.assertEqual(outcome["error"], NAME_NOT_RESOLVED)
                self.assertGreaterEqual(outcome["ms"], timeout_ms - 50)
                self.assertLess(outcome["ms"], timeout_ms + 1000)
                self.assertEqual(outcome["threads_after"], outcome["threads_before"])
                self.assertEqual(outcome["fds_after"], outcome["fds_before"])

    def test_a_name_in_the_hosts_file_needs_no_name_server(self):
        outcome = self.probe("known.zovozu.test", 3000)
        self.assertEqual(outcome["connected"], 1)
        self.assertLess(outcome["ms"], 1000)
        self.assertEqual(outcome["threads_after"], outcome["threads_before"])


    def test_every_address_of_a_name_is_kept(self):
        # 127.0.0.1 is a part of the text of 127.0.0.10: it must still count
        # as an address of its own.
        listener = socket.socket()
        listener.bind(("127.0.0.1", 80))
        listener.listen(4)
        try:
            run = subprocess.run([PROBE, "two.zovozu.test", "3000", "send"], capture_output=True, text=True,
                                 timeout=60)
        finally:
            listener.close()
        self.assertIn("connected=1", run.stdout, run.stderr)
        self.assertIn("sent=1", run.stdout)


if __name__ == "__main__":
    run_inside_private_namespaces(__file__)
    unittest.main()
