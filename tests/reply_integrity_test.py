"""The reply is whole in the file or not there at all: norrik-send, over the
library and the real platform, writing to a disk that fills up (a small
tmpfs in a private mount namespace that the test makes for itself, as root).
The status went out, so the result stays 999."""

import os
import socket
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from http_request import read_request, serve_connections  # noqa: E402

NORRIK_SEND = os.environ.get("NORRIK_SEND", "build/tools/norrik-send")
DISK_KB = 128


class ReplyServer:
    """Answers every request on loopback with `size` bytes, by length."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.size = 0
        serve_connections(self.listener, self.answer)

    def answer(self, connection):
        read_request(connection)
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n" % self.size +
                           b"r" * self.size)

    def close(self):
        self.listener.shutdown(socket.SHUT_RDWR)
        self.listener.close()


class ReplyIntegrityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        probe = subprocess.run(["unshare", "--mount", "--", "true"], capture_output=True, text=True)
        if os.geteuid() != 0 or probe.returncode != 0:
            raise RuntimeError("needs root and a private mount namespace for its small disk (unshare: %s); "
                               "it does not pass without them" % probe.stderr.strip())
        cls.server = ReplyServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def post_onto_small_disk(self, reply_size):
        """norrik-send's stderr and the files left on a DISK_KB tmpfs."""
        self.server.size = reply_size
        with tempfile.TemporaryDirectory() as mount_point:
            script = ('mount -t tmpfs -o size=%dk tmpfs "$1" || exit 90\n'
                      '"$2" --connect-to "status.norrik.example:80:127.0.0.1:$3" demo pw hi "$1/reply.xml"\n'
                      'echo "exit $?"; ls -A "$1"; wc -c < "$1/reply.xml" 2>/dev/null || true' % DISK_KB)
            run = subprocess.run(["unshare", "--mount", "--", "sh", "-c", script, "sh", mount_point, NORRIK_SEND,
                                  str(self.server.port)], capture_output=True, text=True, timeout=120)
        self.assertNotEqual(run.returncode, 90, "cannot mount the small disk: " + run.stderr)
        return run.stderr, run.stdout.split()

    def test_a_reply_the_disk_cannot_hold_leaves_no_file(self):
        # 250,000 bytes fail a write; 150,000 fit the writes gathered in 64 KB
        # blocks and fail at the close, which writes the rest.
        for size in (250000, 150000):
            with self.subTest(size=size):
                stderr, listing = self.post_onto_small_disk(size)
                self.assertIn("norrik-send: 999: the exchange ran to its end; the status was posted, but no whole "
                              "reply was received, or it could not be written", stderr)
                self.assertEqual(listing, ["exit", "3"])  # and no file

    def test_a_reply_the_disk_holds_is_whole(self):
        stderr, listing = self.post_onto_small_disk(100000)
        self.assertIn("reply of 100000 bytes", stderr)
        self.assertEqual(listing, ["exit", "0", "reply.xml", "100000"])  # whole, and nothing else


if __name__ == "__main__":
    unittest.main()
