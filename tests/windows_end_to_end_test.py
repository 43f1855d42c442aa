"""ZovozuDOZ.dll, exactly as shipped, over Wine's own internet library: the
service's fixed host name on port 80, reached inside a private network and
mount namespace that the test makes for itself (loopback only, its own
/etc/hosts and /etc/resolv.conf), with a recording server of the test's own
listening there. Nothing of the DLL is changed or routed.

Where STANDIN_SEND_HOST names the Linux standin_send_host (the library over
the platform stand-in), every case also runs through the stand-in in the
same namespace, against the same server, so that the two internet libraries
are compared side by side; with
CONFORMANCE_TABLE the comparison is written out as a Markdown table.

Runs as root; it fails, saying why, when the namespaces cannot be made."""

import base64
import fcntl
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
import recording_server  # noqa: E402
from http_request import read_request  # noqa: E402
from namespaces import run_inside_private_namespaces  # noqa: E402
from service_namespace import HOST, Namespace, Wine  # noqa: E402

WINE_ENV = os.environ.get("WINE_ENV", "")
SEND_HOST = os.environ.get("SEND_HOST", "")
NORRIK_SEND_EXE = os.environ.get("NORRIK_SEND_EXE", "")
STANDIN = os.environ.get("STANDIN_SEND_HOST", "")
TABLE = os.environ.get("CONFORMANCE_TABLE", "")
PREFIX = os.environ.get("WINE_PREFIX_SOURCE", "")
RUN_LIMIT = 120  # seconds for one host process
PROBE = os.environ.get("PROBE", "")
PROBE_MS = 2000  # the probe's receive deadline
NOT_HTTP = b"SSH-2.0-not-http\r\n"  # what a peer of another protocol says first
MB3 = 3 * 1024 * 1024
# The stalls that wait out the library's real deadlines on Wine (a minute and
# more each) run on one width only (SLOW_STALLS set), to keep the test
# command short; the stand-in meets them all, its waits capped at STALL_MS.
SLOW_STALLS = os.environ.get("SLOW_STALLS", "") == "1"
STALL_MS = 1000
DEADLINE = 60  # seconds without progress, as the sender sets them
HOLD = 400  # the longest a stalling peer holds a connection, seconds


class Reply:
    """What the server answers. Framings beyond length, chunked and close:
    "reset" (announces twice the body, sends it, resets), "silent" (reads the
    request, never answers), "stall" (announces twice the body, sends it,
    then holds the connection), "dribble" (the body in `pieces` parts,
    `gap` seconds apart), "cut-length" and "cut-chunk" (the body is half of
    what its length or its one chunk announces; then the server closes),
    "raw" (the body's bytes as they are, no head made for them, then `then`:
    "close", "reset" or "hold"). Whatever the framing, `before` goes out
    first (an interim head), then the server waits `delay` seconds."""

    def __init__(self, framing="length", body=b"<ok/>", status="200 OK", pieces=1, gap=0.0, before=b"",
                 delay=0.0, then="close"):
        self.framing, self.body, self.status = framing, body, status
        self.pieces, self.gap = pieces, gap
        self.before, self.delay, self.then = before, delay, then

    def head_and_body(self):
        head = "HTTP/1.1 %s\r\nContent-Type: application/xml\r\n" % self.status
        if self.status.startswith("401"):
            head += 'WWW-Authenticate: Basic realm="Norrik"\r\n'
        if self.framing == "length":
            return (head + "Content-Length: %d\r\n\r\n" % len(self.body)).encode(), [self.body]
        if self.framing == "chunked":
            pieces, at = [], 0
            for size in (1, 4095, 1000, 65536):  # uneven chunks, then 64 KB ones
                if at >= len(self.body):
                    break
                pieces.append(self.body[at:at + size])
                at += size
            while at < len(self.body):
                pieces.append(self.body[at:at + 65536])
                at += 65536
            chunks = [b"%x\r\n%s\r\n" % (len(p), p) for p in pieces] + [b"0\r\n\r\n"]
            return (head + "Transfer-Encoding: chunked\r\n\r\n").encode(), chunks
        if self.framing in ("reset", "stall", "cut-length"):
            return (head + "Content-Length: %d\r\n\r\n" % (2 * len(self.body))).encode(), [self.body]
        if self.framing == "dribble":
            size = -(-len(self.body) // self.pieces)
            parts = [self.body[at:at + size] for at in range(0, len(self.body), size)]
            return (head + "Content-Length: %d\r\n\r\n" % len(self.body)).encode(), parts
        if self.framing == "cut-chunk":
            chunk = b"%x\r\n" % (2 * len(self.body)) + self.body
            return (head + "Transfer-Encoding: chunked\r\n\r\n").encode(), [chunk]
        return (head + "Connection: close\r\n\r\n").encode(), [self.body]  # until close


CONTINUE_HEAD = b"HTTP/1.1 100 Continue\r\n\r\n"
# Peers that read the whole request and then answer nothing that is a reply.
NO_REPLIES = {
    "reset": Reply("raw", b"", then="reset"),
    "close": Reply("raw", b"", then="close"),
    "close-in-status-line": Reply("raw", b"HTTP/1.1 20"),
    "close-in-head": Reply("raw", b"HTTP/1.1 200 OK\r\nContent-Le"),
    "not-http": Reply("raw", NOT_HTTP),
}


class RecordingServer(recording_server.RecordingServer):
    """Listens on 127.0.0.1:80, records every request's bytes and answers
    with the reply it is given."""

    def __init__(self):
        self.reply = Reply()
        self.replies = {}  # the status posted -> its own reply, for cases run at once
        super().__init__(port=80)

    def answer(self, connection):
        data = read_request(connection)
        if data is None:
            return
        body = data.split(b"\r\n\r\n", 1)[1]
        reply = self.replies.get(body[len(b"status="):], self.reply)
        with self.lock:
            self.requests.append(data)
        connection.sendall(reply.before)
        time.sleep(reply.delay)
        if reply.framing == "silent":
            return self.hold(connection)
        if reply.framing == "raw":
            connection.sendall(reply.body)
            if reply.then == "hold":
                return self.hold(connection)
            if reply.then == "reset":
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        reply_head, pieces = reply.head_and_body()
        connection.sendall(reply_head)
        for at, piece in enumerate(pieces):
            if at > 0:
                time.sleep(reply.gap)
            connection.sendall(piece)
        if reply.framing == "stall":
            return self.hold(connection)
        if reply.framing.startswith("cut-"):
            time.sleep(0.2)
            return  # closed in the middle of the body
        if reply.framing == "reset":
            time.sleep(0.2)
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        if reply.framing != "close":
            # The framing ends the reply, not the connection: keep it open
            # until the client is done.
            while connection.recv(65536):
                pass

    @staticmethod
    def hold(connection):
        """Keeps the connection open, answering nothing, until the client
        closes it (or HOLD seconds pass)."""
        connection.settimeout(HOLD)
        while connection.recv(65536):
            pass

    def take(self, status=None):
        """The requests recorded so far (those that posted `status`), taken
        off the record."""
        if status is None:
            return super().take()
        with self.lock:
            mine = [r for r in self.requests if r.split(b"\r\n\r\n", 1)[1] == b"status=" + status]
            self.requests = [r for r in self.requests if r not in mine]
        return mine


class Outcome:
    def __init__(self, result, requests, reply_file, detail="", seconds=None):
        self.result, self.requests, self.reply_file, self.detail = result, requests, reply_file, detail
        self.seconds = seconds


def reply_file(path):
    """The file's bytes; None when there is no file."""
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def size_of(reply_file):
    return None if reply_file is None else len(reply_file)


def parse_request(data):
    head, body = data.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    headers = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:]]
    return lines[0], headers, body


class Hosts:
    """The hosts that call NorrikSend: the DLL under Wine, and the stand-in."""

    def __init__(self, wine, namespace):
        self.wine, self.namespace = wine, namespace

    def names(self):
        return ["wine"] + (["standin"] if STANDIN else [])

    def call(self, which, user, password, status, output, hold=False, stall_ms=None, limit=RUN_LIMIT):
        if which == "wine":
            run = self.wine.run(SEND_HOST, *(["--hold"] if hold else []), user, password, status, output, limit=limit)
            text = run.stdout.decode(errors="replace").strip()
            if run.returncode < 0 and text.isdigit():
                # The host prints its result only once the DLL is unloaded; a
                # signal after that is Wine's own process teardown (seen on a
                # loaded machine only). The result stands; the crash is told.
                sys.stderr.write("note: Wine's process ended by signal %d after the host's result %s (DLL unloaded)\n"
                                 % (-run.returncode, text))
            elif run.returncode != 0 or not text.isdigit():
                raise AssertionError("dll_send_host failed (exit %d): %r %r" % (run.returncode, run.stdout,
                                                                               run.stderr[-2000:]))
            return int(text)
        holder = None
        if hold:
            holder = open(output, "wb")
            holder.write(b"held")
            holder.flush()
            fcntl.flock(holder, fcntl.LOCK_EX)  # how the stand-in keeps a file unshared
        try:
            shorter = ["--stall-ms", str(stall_ms)] if stall_ms else []
            run = subprocess.run([STANDIN, *shorter, user, password, status, output], capture_output=True,
                                 timeout=limit)
        finally:
            if holder:
                holder.close()
        text = run.stdout.decode(errors="replace").strip()
        if run.returncode != 0 or not text.isdigit():
            raise AssertionError("standin_send_host failed (exit %d): %r %r" % (run.returncode, run.stdout,
                                                                                run.stderr))
        return int(text)


def credentials(size):
    """(user, password) whose credentials text "user:password" has `size` bytes."""
    return ("", "") if size == 1 else ("u", "p" * (size - 2))


# Case: name -> (what the host is asked, the reply served, what must come of it).
STATUS_BYTES = "a&b=c+d%20 e\u00e9\u20ac\u4e2d"
STATUS_ON_WIRE = b"a&b=c+d%20 e\xe9\x80?"


class ProbeReport:
    """What end_then_read_probe printed: whether the end succeeded (its error
    and milliseconds), the status query (its status or error), and each
    read's (succeeded, count, error)."""

    def __init__(self, text):
        self.reads = []
        for line in text.replace("\r", "").split("\n"):
            words = line.split()
            if words[:1] == ["end"]:
                self.ended, self.end_error, self.end_ms = words[1] == "1", int(words[2]), int(words[3])
            elif words[:1] == ["status"]:
                self.status = int(words[2]) if words[1] == "1" else None
                self.status_error = int(words[3])
            elif words[:1] == ["read"]:
                self.reads.append(tuple(int(word) for word in words[1:]))

    def reply_came(self):
        """As the sender judges it: the end succeeded, with a final status."""
        return self.ended and self.status is not None and self.status >= 200

    def bytes_read_whole(self):
        """Bytes from reads that succeeded: what could be saved as a reply."""
        return sum(count for ok, count, _ in self.reads if ok)

    def __str__(self):
        end = "end TRUE" if self.ended else "end FALSE (%d)" % self.end_error
        status = "status %d" % self.status if self.status is not None else "no status (%d)" % self.status_error
        reads = ", ".join("%s %d" % ("TRUE" if ok else "FALSE (%d)" % error, count) for ok, count, error in self.reads)
        return "%s after %.1f s; %s; reads: %s" % (end, self.end_ms / 1000, status, reads)


class EndToEnd(unittest.TestCase):
    outcomes = {}  # case -> host -> Outcome
    probes = {}  # case -> host -> ProbeReport

    @classmethod
    def setUpClass(cls):
        cls.namespace = Namespace()
        cls.wine = Wine(WINE_ENV, PREFIX)
        cls.server = RecordingServer()
        cls.hosts = Hosts(cls.wine, cls.namespace)

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        cls.wine.stop()
        if TABLE:
            write_table(cls.outcomes, cls.probes)

    def exchange(self, case, user="demo", password="secret", status="hello", reply=None, hold=False,
                 output=None, served=True):
        self.server.take()  # what an earlier failed case left on the record is not this case's
        results = {}
        for which in self.hosts.names():
            path = output or os.path.join(self.namespace.scratch, "%s-%s.xml" % (which, case))
            if os.path.exists(path):
                os.remove(path)
            self.server.reply = reply or Reply()
            start = time.monotonic()
            result = self.hosts.call(which, user, password, status, path, hold)
            seconds = time.monotonic() - start
            time.sleep(0.05)  # the server records a request before it answers; nothing else to wait for
            outcome = Outcome(result, self.server.take(), reply_file(path), seconds=seconds)
            EndToEnd.outcomes.setdefault(case, {})[which] = outcome
            results[which] = outcome
        return results

    def check_request(self, outcome, user, password, body):
        self.assertEqual(len(outcome.requests), 1)
        line, headers, sent = parse_request(outcome.requests[0])
        self.assertEqual(line, "POST /statuses/update.xml HTTP/1.1")
        credentials_text = ("%s:%s" % (user, password)).encode("cp1252")
        self.assertIn(("Authorization", "Basic " + base64.b64encode(credentials_text).decode()), headers)
        self.assertIn(("Content-type", "application/x-www-form-urlencoded"), headers)
        named = {name.lower(): value for name, value in headers}
        self.assertEqual(named.get("host"), HOST)
        self.assertEqual(named.get("user-agent"), "Norrik Updater")
        self.assertEqual(named.get("content-length"), str(len(body)))
        self.assertEqual(sent, body)

    def test_ansi_code_page_is_windows_1252(self):
        run = self.wine.run(SEND_HOST, "--code-page")
        self.assertEqual(run.stdout.decode().strip(), "1252")

    def test_credentials_on_one_line_at_every_length(self):
        for size in (1, 56, 57, 58, 693):
            user, password = credentials(size)
            for which, outcome in self.exchange("credentials-%d" % size, user, password).items():
                with self.subTest(size=size, host=which):
                    self.assertEqual(outcome.result, 999)
                    self.check_request(outcome, user, password, b"status=hello")

    def test_status_goes_out_as_the_ansi_code_page_renders_it(self):
        for which, outcome in self.exchange("status-bytes", status=STATUS_BYTES).items():
            with self.subTest(host=which):
                self.assertEqual(outcome.result, 999)
                self.check_request(outcome, "demo", "secret", b"status=" + STATUS_ON_WIRE)

    def test_overlong_arguments_send_nothing(self):
        user, password = credentials(694)
        for which, outcome in self.exchange("credentials-694", user, password).items():
            with self.subTest(host=which):
                self.assertEqual((outcome.result, outcome.requests), (41, []))
        for which, outcome in self.exchange("status-993", status="s" * 993).items():
            with self.subTest(host=which):
                self.assertEqual((outcome.result, outcome.requests), (5, []))

    def test_replies_land_byte_exact_in_the_file(self):
        for framing in ("length", "chunked", "close"):
            for size in (0, 4095, 4096, 4097, MB3):
                body = os.urandom(size)
                case = "reply-%s-%d" % (framing, size)
                for which, outcome in self.exchange(case, reply=Reply(framing, body)).items():
                    with self.subTest(framing=framing, size=size, host=which):
                        self.assertEqual(outcome.result, 999)
                        self.assertEqual(len(outcome.requests), 1)
                        self.assertTrue(outcome.reply_file == body, "%s: file of %s bytes" % (
                            case, size_of(outcome.reply_file)))

    def test_a_reply_cut_by_a_reset_leaves_no_file(self):
        for which, outcome in self.exchange("reply-reset-mid-body", reply=Reply("reset", b"r" * 250000)).items():
            with self.subTest(host=which):
                self.assertEqual(outcome.result, 999)
                self.assertEqual(len(outcome.requests), 1)
                self.assertIsNone(outcome.reply_file)

    def test_a_refusal_is_999_with_its_body_in_the_file(self):
        body = b'<?xml version="1.0"?><error><code>401</code></error>'
        for which, outcome in self.exchange("refused-401", reply=Reply("length", body, "401 Unauthorized")).items():
            with self.subTest(host=which):
                self.assertEqual(outcome.result, 999)
                self.assertEqual(len(outcome.requests), 1)
                self.assertEqual(outcome.reply_file, body)

    def test_an_output_file_held_by_another_holder(self):
        for which, outcome in self.exchange("output-held", hold=True, reply=Reply("length", b"x" * MB3)).items():
            with self.subTest(host=which):
                self.assertEqual(outcome.result, 999)
                self.assertEqual(outcome.reply_file, b"held")  # the holder's file, untouched

    def test_an_output_path_in_a_missing_directory(self):
        path = os.path.join(self.namespace.scratch, "missing", "reply.xml")
        for which, outcome in self.exchange("output-missing-directory", output=path).items():
            with self.subTest(host=which):
                self.assertEqual(outcome.result, 999)
                self.assertIsNone(outcome.reply_file)
                self.assertFalse(os.path.exists(os.path.dirname(path)))

    def norrik_send_exe_fails(self, hint, error):
        """norrik-send.exe's 5: the hint for what the system reported, and
        its error on a line of its own."""
        if not NORRIK_SEND_EXE:
            return
        path = os.path.join(self.namespace.scratch, "tool-failed.xml")
        run = self.wine.run(NORRIK_SEND_EXE, "demo", "secret", "x", path)
        said = run.stderr.decode().split("\n")
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertEqual(said[0], "norrik-send: 5: the request head could not be sent (%s)" % hint)
        self.assertTrue(said[1].startswith("  the platform: the last error after the call is %d (" % error), said)
        self.assertFalse(os.path.exists(path))

    def test_nothing_listening(self):
        self.server.close()
        try:
            for which, outcome in self.exchange("nothing-listening").items():
                with self.subTest(host=which):
                    self.assertEqual(outcome.result, 5)
                    self.assertIsNone(outcome.reply_file)
            self.norrik_send_exe_fails("nothing is listening at the service's host, port 80", 12029)
        finally:
            EndToEnd.server = RecordingServer()

    def test_unknown_host(self):
        self.namespace.map_service_host(False)
        try:
            for which, outcome in self.exchange("unknown-host").items():
                with self.subTest(host=which):
                    # Where the name is first looked up is the library's own
                    # choice: at connect (3) or when the head is sent (5).
                    self.assertIn(outcome.result, (3, 5))
                    self.assertEqual(outcome.requests, [])
                    self.assertIsNone(outcome.reply_file)
            self.norrik_send_exe_fails(
                "the service's host name is unknown here: the system's internet library looks it up only when the "
                "request is sent; map status.norrik.example in the hosts file", 12007)
        finally:
            self.namespace.map_service_host(True)

    def run_at_once(self, cases):
        """Runs every case at once, each with its own reply (chosen by the
        status posted): the stand-in's waits capped at STALL_MS, Wine's at the
        deadlines the sender sets. `cases`: case -> (the reply for a deadline
        of `deadline` s, how many deadlines the call may wait out at most,
        slow on Wine: run on one width only). Records each outcome in the
        table and yields (case, host, reply, deadline, outcome) within a
        subtest, having checked what every case shares: result 999, posted
        once, and no wait beyond its deadlines."""
        runs = []
        for case, (make_reply, waits, slow) in cases.items():
            for which in self.hosts.names():
                if which == "wine" and slow and not SLOW_STALLS:
                    continue
                deadline = DEADLINE if which == "wine" else STALL_MS / 1000
                status = "%s-%s" % (case, which)
                reply = make_reply(deadline)
                self.server.replies[status.encode()] = reply
                runs.append((case, which, status, reply, deadline, waits))
        outcomes = {}

        def run(case, which, status, reply, deadline, waits):
            path = os.path.join(self.namespace.scratch, status + ".xml")
            start = time.monotonic()
            result = self.hosts.call(which, "demo", "secret", status, path, stall_ms=STALL_MS,
                                     limit=(waits + 1) * deadline + RUN_LIMIT)
            seconds = time.monotonic() - start
            outcomes[(case, which)] = Outcome(result, self.server.take(status.encode()), reply_file(path),
                                              seconds=seconds)

        threads = [threading.Thread(target=run, args=r) for r in runs]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for run_ in runs:
            self.server.take(run_[2].encode())  # what a failed host left
        for case, which, status, reply, deadline, waits in runs:
            outcome = outcomes.get((case, which))
            with self.subTest(case=case, host=which):
                self.assertIsNotNone(outcome, "the host failed")
                EndToEnd.outcomes.setdefault(case, {})[which] = outcome
                self.assertEqual(outcome.result, 999)
                self.assertEqual(len(outcome.requests), 1, "posted once")
                # No wait outlasts its deadline: at most `waits` of them, the
                # reply's own pauses, and a little for the rest.
                pauses = (reply.pieces - 1) * reply.gap + reply.delay
                self.assertLess(outcome.seconds, waits * deadline + pauses + (10 if which == "wine" else 3))
                yield case, which, reply, deadline, outcome

    def test_stalled_and_cut_peers(self):
        # case -> the file: "whole", None, or "cut" (none from the stand-in;
        # Wine's library takes a clean close for the end of the body and
        # leaves the part received)
        def dribble(deadline):
            # Each gap well within the deadline, the whole past it.
            return Reply("dribble", os.urandom(6000), pieces=4, gap=deadline * 0.4)

        cases = {
            "stall-silent": (lambda deadline: Reply("silent"), 1, True),
            "stall-after-continue": (lambda deadline: Reply("raw", b"", before=CONTINUE_HEAD, then="hold"), 1, True),
            "stall-in-body": (lambda deadline: Reply("stall", b"s" * 5000), 2, True),
            "stall-dribble": (dribble, 0, True),
            "cut-by-length": (lambda deadline: Reply("cut-length", b"c" * 250000), 0, False),
            "cut-in-chunk": (lambda deadline: Reply("cut-chunk", b"k" * 250000), 0, False),
        }
        files = {"stall-silent": None, "stall-after-continue": None, "stall-in-body": None, "stall-dribble": "whole",
                 "cut-by-length": "cut", "cut-in-chunk": "cut"}
        for case, which, reply, deadline, outcome in self.run_at_once(cases):
            size = size_of(outcome.reply_file)
            if files[case] == "whole":
                self.assertTrue(outcome.reply_file == reply.body, "file of %s bytes" % size)
                self.assertGreater(outcome.seconds, deadline)  # progress, not the whole, is timed
            elif files[case] == "cut" and which == "wine":
                self.assertIn(outcome.reply_file, (None, reply.body), "file of %s bytes" % size)
            else:
                self.assertIsNone(outcome.reply_file, "file of %s bytes" % size)

    def test_no_reply_leaves_no_file(self):
        """Peers that read the whole request and answer nothing that is a
        reply: no reply file (an interim head then a stall is among the
        stalls). Where Wine's library itself makes a reply of what came (a
        status line whose head is cut off; bytes that are not HTTP), the
        sender cannot tell: that file is Wine's reading, and is recorded."""
        cases = {"no-reply-" + name: (lambda deadline, reply=reply: reply, 0, False)
                 for name, reply in NO_REPLIES.items()}
        wine_reading = {"no-reply-close-in-head": b"", "no-reply-not-http": "recorded"}
        for case, which, reply, deadline, outcome in self.run_at_once(cases):
            expected = wine_reading.get(case) if which == "wine" else None
            if expected != "recorded":
                self.assertEqual(outcome.reply_file, expected, "file of %s bytes" % size_of(outcome.reply_file))

    def test_what_can_be_read_where_the_sender_reads_nothing(self):
        """Whether a reply can still be read once the end of the request has
        failed, or has brought no final status, decides whether the sender
        reads after such an end. The probe makes the exchange step by step
        with a receive deadline of PROBE_MS, against peers that answer late,
        partly or not at all, and two that answer well; every case at once,
        on both libraries."""
        late = 2 * PROBE_MS / 1000
        cases = dict(NO_REPLIES, **{
            "silent": Reply("silent"),
            "continue-then-silent": Reply("raw", b"", before=CONTINUE_HEAD, then="hold"),
            "reply-after-the-deadline": Reply("length", b"<late/>", delay=late),
            "continue-then-reply-after-the-deadline": Reply("length", b"<late/>", before=CONTINUE_HEAD, delay=late),
            "refused-401": Reply("length", b"<error>401</error>", "401 Unauthorized"),
            "empty-200": Reply("length", b""),
        })
        probes = {"wine": lambda *args: self.wine.run(PROBE, *args)}
        if STANDIN:
            standin_probe = os.path.join(os.path.dirname(STANDIN), "end_then_read_probe")
            probes["standin"] = lambda *args: subprocess.run([standin_probe, *args], capture_output=True,
                                                             timeout=RUN_LIMIT)
        found = {}

        def probe(case, which):
            found[(case, which)] = probes[which](str(PROBE_MS), "probe-%s-%s" % (case, which))

        threads = []
        for case, reply in cases.items():
            for which in probes:
                self.server.replies[("probe-%s-%s" % (case, which)).encode()] = reply
                threads.append(threading.Thread(target=probe, args=(case, which)))
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        self.server.take()
        for (case, which), run in sorted(found.items()):
            with self.subTest(case=case, host=which):
                self.assertEqual(run.returncode, 0, run.stderr[-2000:])
                said = ProbeReport(run.stdout.decode())
                EndToEnd.probes.setdefault(case, {})[which] = said
                if case in ("refused-401", "empty-200"):
                    self.assertTrue(said.reply_came())
                # The sender reads nothing when no reply came: that must lose
                # none that could have been saved.
                if not said.reply_came():
                    self.assertEqual(said.bytes_read_whole(), 0, "read where the sender reads nothing")

    def test_norrik_send_exe_posts_and_reports(self):
        if not NORRIK_SEND_EXE:
            self.skipTest("no norrik-send.exe given")
        self.server.reply = Reply("length", b"<ok/>")
        path = os.path.join(self.namespace.scratch, "tool.xml")
        run = self.wine.run(NORRIK_SEND_EXE, "demo", "secret", "caf\u00e9 & 100%", path)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stderr.decode(),
                         "norrik-send: 999: the exchange ran to its end; reply of 5 bytes in %s\n" % path)
        requests = self.server.take()
        self.assertEqual(len(requests), 1)
        self.assertEqual(parse_request(requests[0])[2], b"status=caf%C3%A9+%26+100%25")

    def test_norrik_send_exe_says_when_no_reply_came(self):
        if not NORRIK_SEND_EXE:
            self.skipTest("no norrik-send.exe given")
        path = os.path.join(self.namespace.scratch, "tool-no-reply.xml")
        for name in ("reset", "close"):
            with self.subTest(name):
                self.server.reply = NO_REPLIES[name]
                run = self.wine.run(NORRIK_SEND_EXE, "demo", "secret", "anyone there?", path)
                self.assertEqual(run.returncode, 3, run.stderr)
                self.assertEqual(run.stderr.decode(),
                                 "norrik-send: 999: the exchange ran to its end; the status was posted, but no whole "
                                 "reply was received, or it could not be written: nothing was saved to %s\n" % path)
                self.assertEqual(len(self.server.take()), 1)
                self.assertFalse(os.path.exists(path))


def describe(outcome):
    if outcome is None:
        return "-"
    text = str(outcome.result)
    if outcome.requests:
        text += ", sent"
    else:
        text += ", nothing sent"
    if outcome.reply_file is not None:
        text += ", file of %d bytes" % len(outcome.reply_file)
    if outcome.seconds is not None:
        text += ", %.1f s" % outcome.seconds
    return text


def write_table(outcomes, probes):
    lines = ["| case | stand-in (libcurl) | Wine's internet library |", "|---|---|---|"]
    for case in sorted(outcomes):
        hosts = outcomes[case]
        lines.append("| %s | %s | %s |" % (case, describe(hosts.get("standin")), describe(hosts.get("wine"))))
    lines += ["", "Request heads (case credentials-1), header names in order:", ""]
    first = outcomes.get("credentials-1", {})
    for which in ("standin", "wine"):
        if which in first and first[which].requests:
            line, headers, _ = parse_request(first[which].requests[0])
            lines.append("- %s: `%s`; %s" % (which, line, ", ".join(
                "`%s: %s`" % (name, value) if name.lower() not in ("authorization",) else "`%s`" % name
                for name, value in headers)))
    lines += ["", "The exchange step by step (end_then_read_probe), receive deadline %d ms: the end, the status "
              "query, then reads (result and count) until an empty one that succeeded:" % PROBE_MS, "",
              "| peer | stand-in (libcurl) | Wine's internet library |", "|---|---|---|"]
    for case in sorted(probes):
        lines.append("| %s | %s | %s |" % (case, probes[case].get("standin", "-"), probes[case].get("wine", "-")))
    with open(TABLE, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    run_inside_private_namespaces(__file__)
    unittest.main()
