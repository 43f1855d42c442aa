"""The XML documents the service answers with."""

import re
import time

# Characters XML 1.0 does not allow at all, not even as references.
_NOT_XML = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]")


def xml_text(text):
    text = _NOT_XML.sub("\ufffd", text)
    # A raw CR would reach a parser as LF: written as a reference, it stays.
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;").replace("\r", "&#13;"))


def xml_document(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n' + body + "\n").encode("utf-8")


def error_document(code, message, path):
    return xml_document(
        "<error>\n  <code>%d</code>\n  <message>%s</message>\n  <request>%s</request>\n</error>"
        % (code, xml_text(message), xml_text(path)))


def status_element(row, indent=""):
    status_id, user, text, created = row
    inner = indent + "  "
    return ("%s<status>\n%s<id>%d</id>\n%s<text>%s</text>\n%s<user>%s</user>\n"
            "%s<created_at>%s</created_at>\n%s</status>"
            % (indent, inner, status_id, inner, xml_text(text), inner, xml_text(user),
               inner, time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(created)), indent))
