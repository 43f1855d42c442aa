"""Faults a person sets on purpose: which requests they meet, and how an
answer is given, held back or broken under each.

A fault is written [ACCOUNT/]KIND[=VALUE][@N] on every interface: ACCOUNT
limits it to requests whose credentials name that user (checked or not),
@N to the next N requests it meets."""

import re
import select
import socket
import struct
import threading
import time

MAX_MS = 600000
MAX_COUNT = 1000000
DRIBBLE_PIECE = 16
SILENCE_LIMIT = 600.0  # seconds a silent connection is held at most
GARBAGE = b"\x00\x01\x02 this is not HTTP \xfe\xff\r\n\r\n"


def _milliseconds(text, kind):
    if not re.fullmatch(r"[0-9]{1,7}", text or "") or int(text) > MAX_MS:
        raise ValueError("%s takes a number of milliseconds from 0 to %d, as %s=MS" % (kind, MAX_MS, kind))
    return int(text)


def _code(text, kind):
    if not re.fullmatch(r"[0-9]{3}", text or "") or not 200 <= int(text) <= 599:
        raise ValueError("status takes an HTTP status code from 200 to 599, as status=CODE")
    return int(text)


# Kind: (what it takes, whether it answers in the service's place).
KINDS = {
    "status": (_code, True),
    "delay": (_milliseconds, False),
    "dribble": (_milliseconds, False),
    "silence": (None, True),
    "silence-after-head": (None, False),
    "close": (None, True),
    "reset": (None, True),
    "cut-length": (None, False),
    "cut-chunk": (None, False),
    "garbage": (None, True),
}
SYNTAX = "[ACCOUNT/]KIND[=VALUE][@N]"


class Fault:
    def __init__(self, kind, value=None, account=None, remaining=None):
        self.id = None
        self.kind, self.value, self.account, self.remaining = kind, value, account, remaining

    @property
    def replaces_answer(self):
        """True when nothing of the request is processed: nothing stored."""
        return KINDS[self.kind][1]

    def name(self):
        """The fault as it is written, without its count."""
        text = self.kind if self.value is None else "%s=%d" % (self.kind, self.value)
        return text if self.account is None else "%s/%s" % (self.account, text)

    def shown(self):
        return {"id": self.id, "fault": self.name(), "kind": self.kind, "value": self.value,
                "account": self.account, "remaining": self.remaining}


def parse(text):
    """A Fault from its written form; ValueError saying what is wrong."""
    account, slash, rest = text.rpartition("/")
    if slash and not account:
        raise ValueError("%r: an account name comes before the '/'; the form is %s" % (text, SYNTAX))
    remaining = None
    if "@" in rest:
        rest, _, count = rest.rpartition("@")
        if not re.fullmatch(r"[0-9]{1,7}", count) or not 1 <= int(count) <= MAX_COUNT:
            raise ValueError("%r: @N is a number of requests from 1 to %d" % (text, MAX_COUNT))
        remaining = int(count)
    kind, equals, value = rest.partition("=")
    if kind not in KINDS:
        raise ValueError("%r: no fault is called %r; the kinds are %s" % (text, kind, ", ".join(KINDS)))
    takes = KINDS[kind][0]
    if takes is None:
        if equals:
            raise ValueError("%r: %s takes no value" % (text, kind))
        return Fault(kind, None, account or None, remaining)
    return Fault(kind, takes(value if equals else None, kind), account or None, remaining)


class Faults:
    """The faults in force. One applies to a request: the first set for its
    account, else the first set for every request."""

    def __init__(self):
        self._lock = threading.Lock()
        self._faults = []
        self._next_id = 1

    def add(self, fault):
        with self._lock:
            fault.id = self._next_id
            self._next_id += 1
            self._faults.append(fault)
            return fault.shown()

    def clear(self, fault_id=None):
        """The faults cleared (all of them without an id)."""
        with self._lock:
            gone = [f for f in self._faults if fault_id is None or f.id == fault_id]
            self._faults = [f for f in self._faults if f not in gone]
            return [f.shown() for f in gone]

    def shown(self):
        with self._lock:
            return [f.shown() for f in self._faults]

    def take(self, user):
        """The fault that meets a request of `user` (None: no credentials),
        counted; None when none does."""
        with self._lock:
            chosen = next((f for f in self._faults if f.account is not None and f.account == user), None) \
                or next((f for f in self._faults if f.account is None), None)
            if chosen is None:
                return None
            if chosen.remaining is not None:
                chosen.remaining -= 1
                if chosen.remaining == 0:
                    self._faults.remove(chosen)
            return chosen


def hold_silent(connection, limit=SILENCE_LIMIT):
    """Answers nothing until the client closes, or `limit` seconds pass;
    the seconds it held."""
    started = time.monotonic()
    while True:
        left = limit - (time.monotonic() - started)
        if left <= 0:
            break
        try:
            ready, _, _ = select.select([connection], [], [], min(left, 1.0))
            if ready and not connection.recv(4096):
                break
        except (OSError, ValueError):
            break
    return time.monotonic() - started


def reset(handler):
    """Closes with a reset (RST): nothing may have shut the socket before,
    or the client sees a clean close first."""
    connection = handler.connection
    connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    # The socket closes only once the handler's files on it are closed.
    handler.wfile.close()
    handler.rfile.close()
    connection.close()


def answer_instead(handler, fault, answer):
    """A fault that answers in the service's place; what happened."""
    if fault.kind == "status":
        handler.write(answer)
        return "answered %d in the service's place" % fault.value
    handler.close_connection = True
    if fault.kind == "silence":
        return "no answer: held silent %.1f s, until the client closed or the service's limit" \
            % hold_silent(handler.connection)
    if fault.kind == "close":
        return "closed before any answer"
    if fault.kind == "reset":
        reset(handler)
        return "reset before any answer"
    handler.write(GARBAGE)
    return "sent %d bytes that are not HTTP, then closed" % len(GARBAGE)


def deliver(handler, fault, head, body):
    """The service's own answer, given as `fault` says; what happened."""
    if fault is None:
        handler.write(head + body)
        return "answered"
    kind = fault.kind
    if kind == "delay":
        time.sleep(fault.value / 1000)
        handler.write(head + body)
        return "answered after %d ms" % fault.value
    if kind == "dribble":
        whole = head + body
        for start in range(0, len(whole), DRIBBLE_PIECE):
            if start:
                time.sleep(fault.value / 1000)
            handler.write(whole[start:start + DRIBBLE_PIECE])
        return "answered in %d pieces of %d bytes, %d ms apart" % (
            (len(whole) + DRIBBLE_PIECE - 1) // DRIBBLE_PIECE, DRIBBLE_PIECE, fault.value)
    handler.close_connection = True
    if kind == "silence-after-head":
        handler.write(head)
        return "the head, then silence: held %.1f s" % hold_silent(handler.connection)
    half = len(body) // 2
    if kind == "cut-length":
        handler.write(head + body[:half])
        return "closed after %d of the %d body bytes its Content-Length announced" % (half, len(body))
    chunked = re.sub(rb"\r\nContent-Length: [0-9]+", b"\r\nTransfer-Encoding: chunked", head)
    handler.write(chunked + b"%x\r\n" % len(body) + body[:half])
    return "closed after %d bytes of a chunk of %d" % (half, len(body))
