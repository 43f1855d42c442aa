"""The texts that the code page tests send, and the bytes each must become in
a code page, from Python's codecs: the device's conversion, where a
character the code page lacks becomes "?" once for each of its UTF-16 units
(an emoji, two)."""

TEXTS = [
    ("ascii", "demo 42"),
    ("latin1", "h\u00e9llo w\u00f6rld"),
    ("euro", "5 \u20ac"),
    ("japanese", "\u3053\u3093\u306b\u3061\u306f\u65e5\u672c"),
    ("cyrillic", "\u043f\u0440\u0438\u0432\u0435\u0442"),
    ("emoji", "ok \U0001F600"),
    ("empty", ""),
]


def ansi_bytes(text, code_page):
    out = b""
    for character in text:
        try:
            out += character.encode("cp%d" % code_page)
        except UnicodeEncodeError:
            out += b"?" * (2 if ord(character) > 0xFFFF else 1)
    return out
