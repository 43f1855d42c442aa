"""A server that records every request's bytes and answers each with 200 and
a small XML document: for the tests that look at what went out on the wire."""

import base64
import re
import socket
import threading

from http_request import read_request, serve_connections

REPLY = b"<?xml version=\"1.0\"?><status><text>stored</text></status>"


class RecordingServer:
    def __init__(self, port=0):
        self.listener = socket.socket()
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        self.requests = []
        self.lock = threading.Lock()
        serve_connections(self.listener, self.answer)

    def answer(self, connection):
        data = read_request(connection)
        if data is None:
            return
        with self.lock:
            self.requests.append(data)
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: %d\r\n\r\n%s"
                           % (len(REPLY), REPLY))

    def take(self):
        """The requests recorded so far, taken off the record."""
        with self.lock:
            requests, self.requests = self.requests, []
        return requests

    def close(self):
        # Wakes the accepting thread; a close alone would leave it listening.
        try:
            self.listener.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.listener.close()


def credentials_and_body(request):
    """(the credentials' bytes, "user:password", and the body) of a request."""
    head, body = request.split(b"\r\n\r\n", 1)
    authorization = re.search(rb"\r\nAuthorization: Basic ([A-Za-z0-9+/=]*)\r\n", head)
    return base64.b64decode(authorization.group(1)), body
