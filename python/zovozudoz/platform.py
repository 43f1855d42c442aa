"""The device's settings where they can be chosen: on the platform stand-in
(Linux), routing and the ANSI code page; on Windows the system's own are in
force, and saying so is all this module can do."""

from . import library

CODE_PAGES = (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)


def connect_to(rule):
    """Routes the library's connections as curl's --connect-to does:
    "HOST1:PORT1:HOST2:PORT2" sends a connection for HOST1:PORT1 to HOST2:PORT2
    while the request still names HOST1 (empty fields match any, or keep the
    original). The first matching rule wins. ValueError for a malformed rule."""
    if library.WINDOWS:
        raise NotImplementedError("connect_to is not available on Windows: the system's internet library has no "
                                  "routing; map status.norrik.example in the hosts file "
                                  "(%SystemRoot%\\System32\\drivers\\etc\\hosts) instead")
    if not isinstance(rule, str) or "\0" in rule:
        raise ValueError("connect_to takes HOST1:PORT1:HOST2:PORT2 as text, not %r" % (rule,))
    if not library.loaded().add_route(rule.encode("utf-8")):
        raise ValueError("connect_to takes HOST1:PORT1:HOST2:PORT2, not %r" % rule)


def clear_routes():
    """Forgets every route: connections go where their host names say."""
    if not library.WINDOWS:
        library.loaded().clear_routes()


def set_code_page(number):
    """Chooses the device's ANSI code page, in which user, password and status
    go out: one of CODE_PAGES (1252 until set). It holds for the process."""
    if library.WINDOWS:
        raise NotImplementedError("set_code_page is not available on Windows: the system's ANSI code page (%d "
                                  "here) is in force, and it follows the system's locale" % code_page())
    if number not in CODE_PAGES or not library.loaded().set_code_page(number):
        raise ValueError("the code page is one of %s, not %r" % (", ".join(map(str, CODE_PAGES)), number))


def code_page():
    """The device's ANSI code page now in force."""
    return library.loaded().get_acp()


def ansi_length(text):
    """The text's length in bytes of the ANSI code page, as the library's
    conversion makes it; None when the conversion fails."""
    if not text:
        return 0
    units = library.wide(text)
    length = library.loaded().wide_to_ansi(0, 0, units, len(units) // 2 - 1, None, 0, None, None)
    return length if length > 0 else None
