"""The open connections, when each began its current request, and whether
it is still sending it. A connection that takes longer than the deadline to
send a request is cut off; at the cap, the one that has been sending its
request the longest makes room for a new one, so slow clients cannot lock
out the others."""

import socket
import threading
import time

REQUEST_DEADLINE = 10.0  # seconds for a client to deliver a whole request


class Connections:
    def __init__(self, cap):
        self.cap = cap
        self._lock = threading.Lock()
        self._open = {}  # socket -> (since, still sending)

    def add(self, connection):
        """False when every open connection is at work and there is no room."""
        with self._lock:
            if len(self._open) >= self.cap and not self._cut_slowest():
                return False
            self._open[connection] = (time.monotonic(), True)
            return True

    def reading(self, connection):
        with self._lock:
            if connection in self._open:
                self._open[connection] = (time.monotonic(), True)

    def working(self, connection):
        with self._lock:
            if connection in self._open:
                self._open[connection] = (self._open[connection][0], False)

    def remove(self, connection):
        with self._lock:
            self._open.pop(connection, None)

    def cut_overdue(self):
        now = time.monotonic()
        with self._lock:
            for connection, (since, sending) in list(self._open.items()):
                if sending and now - since > REQUEST_DEADLINE:
                    self._cut(connection)

    def cut_slowest(self):
        with self._lock:
            return self._cut_slowest()

    def _cut_slowest(self):
        sending = [(since, c) for c, (since, still) in self._open.items() if still]
        if not sending:
            return False
        self._cut(min(sending, key=lambda item: item[0])[1])
        return True

    def _cut(self, connection):
        # Its handler thread sees the end, answers nothing more and closes it.
        self._open.pop(connection, None)
        try:
            connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
