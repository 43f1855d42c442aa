"""What a request carries, read as a host developer needs to see it: form
fields, their text, and credentials without their password."""

import base64
import binascii
import urllib.parse

UTF8 = "UTF-8"
# The ANSI code pages a device may have, as Python's codecs name them.
CODE_PAGES = (874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258)
_device = {"codec": "cp1252", "name": "Windows-1252"}


def set_device_code_page(number):
    """The devices' ANSI code page, in which bytes that are not UTF-8 are read
    (1252 unless set)."""
    _device.update(codec="cp%d" % number, name="Windows-%d" % number)


def text_of(raw):
    """(text, encoding): UTF-8 when the bytes are, else what a device sends
    unencoded, its ANSI code page."""
    try:
        return raw.decode("utf-8"), UTF8
    except UnicodeDecodeError:
        return raw.decode(_device["codec"], errors="replace"), _device["name"]


def form_fields(body):
    """Every field of a form body as (name, raw value bytes, had '=')."""
    fields = []
    for field in body.split(b"&"):
        if not field:
            continue
        name, sep, value = field.partition(b"=")
        fields.append((urllib.parse.unquote_to_bytes(name.replace(b"+", b" ")),
                       urllib.parse.unquote_to_bytes(value.replace(b"+", b" ")), bool(sep)))
    return fields


def decode_status(body):
    """(text, encoding) of the form's status field, or None when it has none."""
    for name, value, had_value in form_fields(body):
        if name == b"status" and had_value:
            return text_of(value)
    return None


def basic_credentials(header):
    """(user bytes, password bytes) of a Basic Authorization header, or None."""
    scheme, _, credentials = header.partition(" ")
    if scheme.lower() != "basic":
        return None
    try:
        decoded = base64.b64decode(credentials.strip(), validate=True)
    except (binascii.Error, ValueError):
        return None
    name, sep, password = decoded.partition(b":")
    return (name, password) if sep else None


def claimed_user(header):
    """The user name a request claims, checked or not; None without one."""
    credentials = basic_credentials(header or "")
    return None if credentials is None else text_of(credentials[0])[0]


def shown_authorization(header):
    """The header as the journal keeps it: its scheme and user, never a
    password."""
    scheme = header.strip().partition(" ")[0]
    if scheme.lower() != "basic":
        return "%s (credentials not shown)" % scheme if scheme else "(empty)"
    user = claimed_user(header)
    return "%s %s" % (scheme, user) if user is not None else "%s (not user:password in base64)" % scheme


def printable(data):
    """Bytes as text a person can read: printable ASCII as it is, the rest
    escaped (\\r, \\n, \\t, \\xNN), backslash doubled."""
    out = []
    for byte in data:
        if byte == 0x5C:
            out.append("\\\\")
        elif 0x20 <= byte < 0x7F:
            out.append(chr(byte))
        elif byte in (0x0D, 0x0A, 0x09):
            out.append({0x0D: "\\r", 0x0A: "\\n", 0x09: "\\t"}[byte])
        else:
            out.append("\\x%02x" % byte)
    return "".join(out)
