"""Post statuses to the status web service from Python, through ZovozuDOZ.

    import zovozudoz
    zovozudoz.connect_to("status.norrik.example:80:127.0.0.1:8080")  # the stand-in only
    result = zovozudoz.send("demo", "secret", "h\u00e9llo w\u00f6rld \U0001F600", "reply.xml")
    print(result, result.meaning)   # 999: the exchange ran to its end

Every text goes to the library as UTF-16 with its terminator, whatever the
system's wide character; the status is form-encoded unless raw=True; the
limits are checked in the device's ANSI code page before anything is sent.
The library is libZovozuDOZ.so.1 (ZovozuDOZ.dll on Windows) as installed, or
the file that load(path) or the environment's ZOVOZUDOZ_LIBRARY names."""

from .library import load
from .platform import clear_routes, code_page, connect_to, set_code_page
from .results import Result
from .sending import MAX_CREDENTIALS, MAX_STATUS, form_encode, send

__all__ = ["MAX_CREDENTIALS", "MAX_STATUS", "Result", "clear_routes", "code_page", "connect_to", "form_encode",
           "load", "send", "set_code_page"]
