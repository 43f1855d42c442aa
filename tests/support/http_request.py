"""What the test servers need of HTTP: one whole request off a socket, and
each connection answered on a thread of its own."""

import re
import threading


def read_request(connection):
    """The request's bytes, head and body (by its Content-Length); None when
    the client closed before its head was complete. Reading the body before
    answering matters: closing on unread bytes would reset the connection
    under the sender."""
    data = b""
    while b"\r\n\r\n" not in data:
        more = connection.recv(65536)
        if not more:
            return None
        data += more
    head = data.split(b"\r\n\r\n", 1)[0]
    length = re.search(rb"\r\ncontent-length:\s*(\d+)", head, re.I)
    while length and len(data) - len(head) - 4 < int(length.group(1)):
        more = connection.recv(65536)
        if not more:
            break
        data += more
    return data


def serve_connections(listener, answer):
    """Calls answer(connection) for every connection the listener accepts, each
    on a thread of its own, with a 20 s timeout on every receive and send,
    until the listener is closed. The connection is closed afterwards; a
    socket error ends only its own connection."""
    def answer_one(connection):
        with connection:
            connection.settimeout(20)
            try:
                answer(connection)
            except OSError:
                pass

    def accept_all():
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            threading.Thread(target=answer_one, args=(connection,), daemon=True).start()

    threading.Thread(target=accept_all, daemon=True).start()
