"""The HTTP server: the status API that hosts post to, each of its requests
kept in the journal and met by the faults in force; the page and its JSON
endpoints beside it (control.py)."""

import email.utils
import errno
import http
import http.server
import re
import resource
import socket
import socketserver
import sqlite3
import threading
import time
import urllib.parse

from . import control, faults
from .connections import REQUEST_DEADLINE, Connections
from .documents import error_document, status_element, xml_document
from .forms import basic_credentials, claimed_user, decode_status, form_fields, shown_authorization, text_of

MAX_BODY = 64 * 1024
UPDATE_PATH = "/statuses/update.xml"
LIST_PATH = "/statuses.xml"
REALM = "status-service"
BACKLOG = 256
MAX_CONNECTIONS = 256  # and never more than the descriptor limit allows
_LENGTH = re.compile(r"[0-9]{1,18}")
XML = "application/xml; charset=utf-8"


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "status-service/1.0"
    protocol_version = "HTTP/1.1"
    timeout = REQUEST_DEADLINE  # for each receive; the server's watchdog bounds the whole request

    def handle_one_request(self):
        self.server.connections.reading(self.request)
        self._started = time.monotonic()
        # Nothing of the connection's previous request may pass for this one's.
        self.headers = self.path = None
        super().handle_one_request()

    def parse_request(self):
        self._started = time.monotonic()
        return super().parse_request()

    def _working(self):
        """The request is in: from now on it is not cut off as slow."""
        self.server.connections.working(self.request)

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    # Answers

    def head(self, code, length, content_type=XML, extra_headers=()):
        lines = ["%s %d %s" % (self.protocol_version, code, _phrase(code)),
                 "Server: " + self.version_string(), "Date: " + email.utils.formatdate(usegmt=True)]
        if content_type:
            lines.append("Content-Type: " + content_type)
        if code not in (204, 304):  # which carry no body, and no length
            lines.append("Content-Length: %d" % length)
        lines += ["%s: %s" % header for header in extra_headers]
        if self.close_connection:
            lines.append("Connection: close")
        self.log_request(code, length)
        return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")

    def write(self, data):
        try:
            self.wfile.write(data)
        except (OSError, ValueError):
            self.close_connection = True

    def answer(self, code, document, content_type=XML, extra_headers=()):
        self.write(self.head(code, len(document), content_type, extra_headers)
                   + (b"" if self.command == "HEAD" else document))

    def _error_parts(self, code, message, extra_headers=()):
        document = error_document(code, message, self.path or "")
        if code == 401:
            extra_headers = tuple(extra_headers) + (("WWW-Authenticate", 'Basic realm="%s"' % REALM),)
        return code, document, extra_headers

    def send_error(self, code, message=None, explain=None):
        # The request line or head could not be read: kept, answered, closed.
        self.close_connection = True
        entry = self._begin(None, None)
        code, document, extra = self._error_parts(code, message or _phrase(code))
        self.answer(code, document, XML, extra)
        self._end(entry, code, len(document), "refused: " + (message or _phrase(code)))

    # The journal

    def _begin(self, body, fault):
        headers = [[name, shown_authorization(value) if name.lower() == "authorization" else value]
                   for name, value in (self.headers.items() if self.headers else [])]
        entry = {"kind": "request", "peer": "%s:%d" % self.client_address[:2],
                 "method": self.command, "path": self.path, "version": self.request_version,
                 "request_line": self.raw_requestline.decode("latin-1").rstrip("\r\n"),
                 "headers": headers, "user": claimed_user(self.headers.get("Authorization")) if headers else None,
                 "fault": fault.name() if fault else None, "state": "answering", "answer": None}
        if body:
            entry["fields"] = [[text_of(name)[0], text_of(value)[0]] for name, value, _ in form_fields(body)]
            status = decode_status(body)
            entry["status"], entry["encoding"] = status if status else (None, None)
        return self.server.journal.add(entry, body)

    def _end(self, entry, code, length, outcome, stored=None):
        self.server.journal.update(entry, state="done", duration_ms=round((time.monotonic() - self._started) * 1000),
                                   answer={"code": code, "length": length, "outcome": outcome, "stored": stored})

    def _refuse(self, code, message, body=None, extra_headers=(), close=False):
        """Refused before a fault could meet it (a request not read whole)."""
        if close:
            self.close_connection = True
        entry = self._begin(body, None)
        code, document, extra = self._error_parts(code, message, extra_headers)
        self.answer(code, document, XML, extra)
        self._end(entry, code, len(document), "refused: " + message)

    def _exchange(self, body, process):
        """A request read whole: met by a fault, or processed by `process`
        (code, document, extra headers, stored id) and answered."""
        self._working()
        fault = self.server.faults.take(claimed_user(self.headers.get("Authorization")))
        entry = self._begin(body, fault)
        if fault is not None and fault.replaces_answer:
            code = length = answer = None
            if fault.kind == "status":
                code = fault.value
                if 200 <= code < 300:
                    document, extra = b"", ()
                else:
                    code, document, extra = self._error_parts(code, "answered %d on purpose (a fault)" % code)
                length = len(document)
                answer = self.head(code, length, XML if document else None, extra) + document
            outcome = faults.answer_instead(self, fault, answer)
            return self._end(entry, code, length, outcome)
        code, document, extra, stored = process()
        head = self.head(code, len(document), XML, extra)
        outcome = faults.deliver(self, fault, head, b"" if self.command == "HEAD" else document)
        self._end(entry, code, len(document), outcome, stored)

    # The status API

    def _path(self):
        return urllib.parse.urlsplit(self.path).path

    def _authenticated(self):
        """The user, when the credentials are an account's."""
        credentials = basic_credentials(self.headers.get("Authorization", ""))
        if credentials is None:
            return None
        # A device sends its ANSI code page's bytes; accounts are kept in UTF-8.
        name = text_of(credentials[0])[0]
        password = text_of(credentials[1])[0].encode("utf-8")
        return name if self.server.store.check(name, password) else None

    def _post_status(self, body):
        try:
            user = self._authenticated()
            if user is None:
                return self._error_parts(401, "wrong or missing credentials") + (None,)
            status = decode_status(body)
            if status is None:
                return self._error_parts(400, "the form has no status field") + (None,)
            row = self.server.store.add_status(user, status[0])
        except sqlite3.Error:
            # Locked by another writer, or failing: nothing was stored.
            return self._error_parts(503, "the database is busy or failing; nothing was stored, try again",
                                     (("Retry-After", "1"),)) + (None,)
        return 200, xml_document(status_element(row)), (), row[0]

    def _latest(self):
        try:
            rows = self.server.store.latest()
        except sqlite3.Error:
            return self._error_parts(503, "the database is busy or failing, try again",
                                     (("Retry-After", "1"),)) + (None,)
        statuses = "\n".join(status_element(row, "  ") for row in rows)
        return 200, xml_document("<statuses>\n%s\n</statuses>" % statuses if statuses else "<statuses/>"), (), None

    def do_POST(self):
        path = self._path()
        if control.handles(path):
            return control.serve(self, path)
        if path != UPDATE_PATH:
            return self._refuse(404, "no such resource", close=True)
        lengths = set(self.headers.get_all("Content-Length") or [])
        if self.headers.get("Transfer-Encoding") or not lengths:
            return self._refuse(411, "a body with a Content-Length is required", close=True)
        if len(lengths) > 1:
            return self._refuse(400, "conflicting Content-Length headers", close=True)
        length_text = lengths.pop().strip()
        if not _LENGTH.fullmatch(length_text):
            return self._refuse(400, "Content-Length is not a number of bytes", close=True)
        length = int(length_text)
        if length > MAX_BODY:
            return self._refuse(413, "the body is over %d bytes" % MAX_BODY, close=True)
        body = self.rfile.read(length)
        if len(body) < length:
            self.close_connection = True
            entry = self._begin(body, None)
            return self._end(entry, None, None, "no answer: the body ended after %d of its %d bytes"
                             % (len(body), length))
        self._exchange(body, lambda: self._post_status(body))

    def do_GET(self):
        path = self._path()
        if control.handles(path):
            self._working()
            return control.serve(self, path)
        if path == LIST_PATH:
            return self._exchange(None, self._latest)
        if path == UPDATE_PATH:
            return self._exchange(None, lambda: self._error_parts(405, "use POST", (("Allow", "POST"),)) + (None,))
        self._exchange(None, lambda: self._error_parts(404, "no such resource") + (None,))

    do_HEAD = do_GET

    def _not_allowed(self):
        path = self._path()
        if control.handles(path):
            return control.serve(self, path)
        if path in (UPDATE_PATH, LIST_PATH):
            return self._refuse(405, "method not allowed",
                                extra_headers=(("Allow", "POST" if path == UPDATE_PATH else "GET, HEAD"),),
                                close=True)
        return self._refuse(404, "no such resource", close=True)

    do_PUT = do_DELETE = do_PATCH = do_OPTIONS = _not_allowed


def _phrase(code):
    try:
        return http.HTTPStatus(code).phrase
    except ValueError:
        return "Status %d" % code


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = BACKLOG

    # What the service's servers share, set by its start: store, journal,
    # faults, token, verbose.
    store = journal = faults = token = None
    verbose = False

    def __init__(self, address, listening=None):
        """`listening`: a socket already bound, used in place of binding
        `address`."""
        super().__init__(address, Handler, bind_and_activate=listening is None)
        if listening is not None:
            self.socket.close()
            self.socket = listening
            self.server_address = listening.getsockname()
            self.socket.listen(self.request_queue_size)
        limit = resource.getrlimit(resource.RLIMIT_NOFILE)[0]
        room = MAX_CONNECTIONS if limit == resource.RLIM_INFINITY else min(MAX_CONNECTIONS, limit - 32)
        self.connections = Connections(max(room, 4))
        threading.Thread(target=self._watch, daemon=True).start()

    def _watch(self):
        while True:
            time.sleep(0.5)
            self.connections.cut_overdue()

    def get_request(self):
        try:
            return super().get_request()
        except OSError as error:
            if error.errno in (errno.EMFILE, errno.ENFILE):
                # Out of descriptors: make room, and do not spin meanwhile.
                self.connections.cut_slowest()
                time.sleep(0.05)
            raise

    def process_request(self, request, client_address):
        if not self.connections.add(request):
            try:
                request.settimeout(1)
                request.sendall(b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                b"Retry-After: 1\r\nConnection: close\r\n\r\n")
            except OSError:
                pass
            self.shutdown_request(request)
            return
        super().process_request(request, client_address)

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.connections.remove(request)

    def handle_error(self, request, client_address):
        # Garbage from one client never stops the service.
        if self.verbose:
            super().handle_error(request, client_address)
