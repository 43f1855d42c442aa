"""What the test servers need of HTTP: one whole request off a socket."""

import re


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
