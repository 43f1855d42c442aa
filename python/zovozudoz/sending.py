"""send(): NorrikSend with its arguments made right for it, and checked
before anything is sent."""

import os

from . import library, platform
from .results import Result

MAX_CREDENTIALS = 693  # bytes of user, ":" and password in the ANSI code page
MAX_STATUS = 992  # bytes of the status, as it goes out, in the ANSI code page

_KEPT = frozenset(b"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*-._")


def form_encode(status):
    """The status as a form's value: its UTF-8 bytes, letters, digits and
    "*-._" as they are, a space as "+", every other byte as "%XX"."""
    try:
        data = status.encode("utf-8")
    except UnicodeEncodeError:
        raise ValueError("status holds half a character (a lone surrogate); raw=True sends it as it is") from None
    return "".join(chr(b) if b in _KEPT else "+" if b == 0x20 else "%%%02X" % b for b in data)


def _text(name, value):
    if value is None:
        return ""
    if not isinstance(value, str):
        raise TypeError("%s is text (str), not %s" % (name, type(value).__name__))
    if "\0" in value:
        raise ValueError("%s holds a null character, where the library would end it" % name)
    return value


def _length(name, text):
    length = platform.ansi_length(text)
    if length is None:
        raise ValueError("%s cannot be converted to code page %d" % (name, platform.code_page()))
    return length


def send(user, password, status, output, *, raw=False):
    """Posts `status` as `user` with `password` and saves the service's reply,
    whatever its HTTP status, to the file `output` (a path). The status is
    form-encoded first, unless `raw`: then it goes out as it is, and the
    service reads "&", "=", "+" and "%" in it as a form's syntax.

    Returns a Result: DONE (999) when the exchange ran to its end, the reply
    then being in `output`, whole, or no file there when no reply came or it
    could not be saved whole; another Result names the step that failed, and
    nothing was sent. ValueError, and nothing sent, for a text with a null
    character or longer than the library takes (MAX_CREDENTIALS,
    MAX_STATUS), counted in bytes of the ANSI code page in force."""
    user = _text("user", user)
    password = _text("password", password)
    status = _text("status", status)
    output = _text("output", os.fsdecode(output) if output is not None else None)
    if not output:
        raise ValueError("output is the path of the file for the reply, not empty")
    if not raw:
        status = form_encode(status)
    credentials = _length("user", user) + 1 + _length("password", password)
    if credentials > MAX_CREDENTIALS:
        raise ValueError('user, ":" and password are %d bytes in code page %d; the limit is %d (MAX_CREDENTIALS)'
                         % (credentials, platform.code_page(), MAX_CREDENTIALS))
    length = _length("status", status)
    if length > MAX_STATUS:
        raise ValueError("status is %d bytes%s in code page %d; the limit is %d (MAX_STATUS)"
                         % (length, "" if raw else " once form-encoded", platform.code_page(), MAX_STATUS))
    wide = library.wide
    result = library.loaded().norrik_send(wide(user), wide(password), wide(status), wide(output))
    try:
        return Result(result)
    except ValueError:
        return result
