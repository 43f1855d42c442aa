"""The library held under load, in one process: load_host posts POSTS times
(over THREADS threads) to the fixed service host, which a server of this
test's own answers on 127.0.0.1:80 inside private network and mount
namespaces. Every post must come back whole in its file, every status must
reach the server exactly once, and the process's resident memory must stay
flat from the middle of the run to its end and its open descriptors from the
start to the end (read from /proc while load_host waits at each point; under
Wine that is the Linux process the Windows program runs in). With WINE_ENV,
load_host is a Windows program run under Wine with the build's prefix
(WINE_PREFIX_SOURCE); otherwise a Linux one over libZovozuDOZ.so and the
stand-in. The figures go to standard output, and to LOAD_REPORT when it
names a file.

Runs as root; it fails, saying why, when the namespaces cannot be made."""

import os
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
from http_request import read_request, serve_connections  # noqa: E402
from namespaces import run_inside_private_namespaces  # noqa: E402
from service_namespace import Namespace, Wine  # noqa: E402

LOAD_HOST = os.environ["LOAD_HOST"]
WINE_ENV = os.environ.get("WINE_ENV", "")
PREFIX = os.environ.get("WINE_PREFIX_SOURCE", "")
POSTS = int(os.environ.get("POSTS", "1000"))
THREADS = int(os.environ.get("THREADS", "1"))
REPORT = os.environ.get("LOAD_REPORT", "")
# Drift allowed from the middle of the run to its end: the first half warms
# every cache and pool; a leak of even 100 bytes a post shows past this.
RESIDENT_DRIFT_KB = 2048
DESCRIPTOR_DRIFT = 2


def reply_for(status):
    """load_host's expectation: the status and a line break, to 10,000 bytes."""
    text = b""
    while len(text) < 10000:
        text += status + b"\n"
    return text[:10000]


class Server:
    """Answers each post with the reply for its status; counts the statuses."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 80))
        self.listener.listen(256)
        self.lock = threading.Lock()
        self.seen = {}
        serve_connections(self.listener, self.answer)

    def answer(self, connection):
        data = read_request(connection)
        if data is None:
            return
        status = data.split(b"\r\n\r\n", 1)[1][len(b"status="):]
        with self.lock:
            self.seen[status] = self.seen.get(status, 0) + 1
        body = reply_for(status)
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nContent-Length: %d\r\n"
                           b"Connection: close\r\n\r\n" % len(body) + body)

    def close(self):
        self.listener.close()


def host_process(started):
    """The process that runs load_host: itself on Linux; under Wine, the one
    whose command line names it with the largest resident set (the loader's
    helpers name it too)."""
    if not WINE_ENV:
        return started.pid
    best, best_kb = None, -1
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if os.path.basename(LOAD_HOST).encode() not in f.read():
                    continue
            kb = resident_kb(int(pid))
        except OSError:
            continue
        if kb > best_kb:
            best, best_kb = int(pid), kb
    return best


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def settled_descriptors(pid, allowed=None):
    """The process's open descriptors; with `allowed`, the fewest seen until
    they are no more than that, for at most 3 s. Under Wine, threads that
    have been joined still hold their descriptors for a moment on a loaded
    machine (35 more were seen at the end of one run); a leak stays."""
    fewest = len(os.listdir("/proc/%d/fd" % pid))
    deadline = time.monotonic() + 3
    while allowed is not None and fewest > allowed and time.monotonic() < deadline:
        time.sleep(0.1)
        fewest = min(fewest, len(os.listdir("/proc/%d/fd" % pid)))
    return fewest


def run_host(command, env, limit):
    """Runs load_host, measuring it at each point it waits at: ({point:
    {posts, seconds, resident_kb, descriptors}}, count of bad posts, exit
    status, everything it said)."""
    started = subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    timer = threading.Timer(limit, started.kill)
    timer.start()
    samples, bad, said = {}, None, []
    try:
        for raw in started.stdout:
            line = raw.decode(errors="replace").strip()
            said.append(line)
            fields = line.split()
            if fields and fields[0] in ("start", "middle", "end"):
                sample = {k: float(v) for k, v in (f.split("=") for f in fields[1:])}
                pid = host_process(started)
                sample["resident_kb"] = resident_kb(pid)
                allowed = samples["start"]["descriptors"] + DESCRIPTOR_DRIFT \
                    if fields[0] == "end" and "start" in samples else None
                sample["descriptors"] = settled_descriptors(pid, allowed)
                samples[fields[0]] = sample
                started.stdin.write(b"go\n")
                started.stdin.flush()
            elif line.startswith("bad="):
                bad = int(line[4:])
        errors = started.stderr.read().decode(errors="replace")
        started.wait()
    finally:
        timer.cancel()
    return samples, bad, started.returncode, "\n".join(said) + "\n" + errors[-2000:]


class LoadTest(unittest.TestCase):
    def test_posts_stay_whole_once_each_and_flat(self):
        namespace = Namespace()
        server = Server()
        wine = Wine(WINE_ENV, PREFIX, "load-%d" % THREADS) if WINE_ENV else None
        try:
            folder = os.path.join(namespace.scratch, "load")
            os.makedirs(folder)
            limit = 60 + POSTS * 0.2
            if wine:
                command = [WINE_ENV, "wine", LOAD_HOST, str(POSTS), str(THREADS), "Z:" + folder.replace("/", "\\")]
                samples, bad, status, said = run_host(command, wine.env, limit)
            else:
                samples, bad, status, said = run_host([LOAD_HOST, str(POSTS), str(THREADS), folder], None, limit)
        finally:
            if wine:
                wine.stop()
            server.close()
        print(said, end="")
        self.assertEqual(status, 0, said)
        self.assertEqual(bad, 0)
        self.assertEqual(set(samples), {"start", "middle", "end"})
        self.assertEqual(len(server.seen), POSTS, "every status reached the server")
        self.assertEqual(set(server.seen.values()), {1}, "nothing posted twice")
        middle, end = samples["middle"], samples["end"]
        self.assertLessEqual(end["resident_kb"] - middle["resident_kb"], RESIDENT_DRIFT_KB)
        self.assertLessEqual(end["descriptors"] - samples["start"]["descriptors"], DESCRIPTOR_DRIFT)
        rate = (POSTS - 1) / (end["seconds"] - samples["start"]["seconds"])
        summary = "%s, %d posts over %d thread(s): %.0f posts/s; resident %d / %d / %d KB, descriptors %d / %d / %d" % (
            "Wine" if wine else "Linux", POSTS, THREADS, rate,
            samples["start"]["resident_kb"], middle["resident_kb"], end["resident_kb"],
            samples["start"]["descriptors"], middle["descriptors"], end["descriptors"])
        print(summary)
        if REPORT:
            with open(REPORT, "a") as f:
                f.write(summary + "\n")


if __name__ == "__main__":
    run_inside_private_namespaces(__file__)
    unittest.main()
