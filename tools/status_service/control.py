"""The page at / and its JSON endpoints: the journal to read, the faults to
read and change. Reading is open; a change needs the token the service made
at its start, sent in a header that a page of another origin cannot send
without the service's leave (which it never gives)."""

import hmac
import json
import os
import sqlite3
import urllib.parse

from . import VERSION, faults

JOURNAL = "/journal.json"
FAULTS = "/faults.json"
TOKEN_HEADER = "X-Status-Service-Token"
MAX_CONTROL_BODY = 4096
_PAGE = os.path.join(os.path.dirname(__file__), "page")
PAGE_FILES = {
    "/": ("index.html", "text/html; charset=utf-8"),
    "/page.css": ("page.css", "text/css; charset=utf-8"),
    "/page.js": ("page.js", "text/javascript; charset=utf-8"),
}
# Nothing but the service's own files, and no page may frame it.
PAGE_HEADERS = (("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'; base-uri 'none'; "
                 "form-action 'none'"),
                ("X-Content-Type-Options", "nosniff"), ("Cache-Control", "no-store"))
JSON_TYPE = "application/json; charset=utf-8"


ICON = "/favicon.ico"


def handles(path):
    return path in PAGE_FILES or path in (JOURNAL, FAULTS, ICON)


def _json(handler, code, value):
    handler.answer(code, json.dumps(value, ensure_ascii=False).encode("utf-8"), JSON_TYPE, PAGE_HEADERS)


def _refuse(handler, code, message, extra=()):
    handler.close_connection = True
    handler.answer(code, json.dumps({"error": message}).encode("utf-8"), JSON_TYPE, PAGE_HEADERS + tuple(extra))


def _query(handler):
    return urllib.parse.parse_qs(urllib.parse.urlsplit(handler.path).query)


def _number(handler, name):
    """A whole number from the query, None when absent; raises ValueError."""
    values = _query(handler).get(name)
    if not values:
        return None
    if not values[0].isdigit() or len(values[0]) > 18:
        raise ValueError("%s is a whole number, not %r" % (name, values[0]))
    return int(values[0])


def _allowed(handler):
    token = handler.headers.get(TOKEN_HEADER, "")
    if hmac.compare_digest(token.encode("utf-8", "replace"), handler.server.token.encode("ascii")):
        return True
    _refuse(handler, 403, "a change needs the service's token in the %s header: open the page at the "
                          "address the service printed when it started" % TOKEN_HEADER)
    return False


def _where(handler):
    if handler.headers.get("X-Status-Service-Client") == "page":
        return "from the page"
    return "through %s" % urllib.parse.urlsplit(handler.path).path


def serve(handler, path):
    method = handler.command
    if path in PAGE_FILES:
        if method not in ("GET", "HEAD"):
            return _refuse(handler, 405, "use GET", (("Allow", "GET, HEAD"),))
        name, content_type = PAGE_FILES[path]
        with open(os.path.join(_PAGE, name), "rb") as page:
            return handler.answer(200, page.read(), content_type, PAGE_HEADERS)
    if path == ICON:
        # Asked for by every browser: none, and nothing in the journal.
        return handler.answer(204, b"", None, PAGE_HEADERS)
    try:
        if path == JOURNAL:
            return _journal(handler, method)
        return _faults(handler, method)
    except sqlite3.Error:
        # Another writer holds the database, or it fails: said, not dropped.
        return _refuse(handler, 503, "the database is busy or failing, try again", (("Retry-After", "1"),))


def _journal(handler, method):
    journal = handler.server.journal
    if method in ("GET", "HEAD"):
        try:
            since = _number(handler, "since") or 0
        except ValueError as error:
            return _refuse(handler, 400, str(error))
        generation, revision, entries = journal.since(since)
        return _json(handler, 200, {"service": "status-service", "version": VERSION, "generation": generation,
                                    "revision": revision, "entries": entries,
                                    "faults": handler.server.faults.shown()})
    if method == "DELETE":
        if _allowed(handler):
            journal.clear()
            journal.note("journal cleared %s" % _where(handler))
            _json(handler, 200, {"cleared": True})
        return None
    return _refuse(handler, 405, "use GET, or DELETE to clear", (("Allow", "GET, HEAD, DELETE"),))


def _read_json(handler):
    length = handler.headers.get("Content-Length", "")
    if not length.isdigit() or int(length) > MAX_CONTROL_BODY:
        raise ValueError("send a JSON object of at most %d bytes with its Content-Length" % MAX_CONTROL_BODY)
    body = handler.rfile.read(int(length))
    try:
        value = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        raise ValueError("the body is not JSON in UTF-8")
    if not isinstance(value, dict):
        raise ValueError("send a JSON object")
    return value


def _faults(handler, method):
    table = handler.server.faults
    journal = handler.server.journal
    if method in ("GET", "HEAD"):
        return _json(handler, 200, {"faults": table.shown()})
    if method == "POST":
        if not _allowed(handler):
            return None
        try:
            request = _read_json(handler)
            written = request.get("fault")
            if not isinstance(written, str):
                raise ValueError('send {"fault": "%s"}' % faults.SYNTAX)
            fault = faults.parse(written)
        except ValueError as error:
            return _refuse(handler, 400, str(error))
        shown = table.add(fault)
        journal.note("fault set %s: %s" % (_where(handler), describe(fault)))
        return _json(handler, 201, shown)
    if method == "DELETE":
        if not _allowed(handler):
            return None
        try:
            fault_id = _number(handler, "id")
        except ValueError as error:
            return _refuse(handler, 400, str(error))
        cleared = table.clear(fault_id)
        if fault_id is not None and not cleared:
            return _refuse(handler, 404, "no fault has the id %d" % fault_id)
        journal.note("%s %s" % ("fault cleared: " + cleared[0]["fault"] if fault_id is not None
                                else "all faults cleared", _where(handler)))
        return _json(handler, 200, {"cleared": cleared})
    return _refuse(handler, 405, "use GET, POST to set, DELETE to clear", (("Allow", "GET, HEAD, POST, DELETE"),))


def describe(fault):
    scope = "for %s" % fault.account if fault.account is not None else "for every request"
    count = "until cleared" if fault.remaining is None else "for the next %d" % fault.remaining
    return "%s, %s, %s" % (fault.name(), scope, count)
