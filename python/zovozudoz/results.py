"""NorrikSend's results, with the meanings the library's header gives them."""

import enum


class Result(enum.IntEnum):
    SESSION_FAILED = 2
    CONNECT_FAILED = 3
    REQUEST_FAILED = 4
    HEADERS_FAILED = 41
    SEND_FAILED = 5
    BODY_FAILED = 51
    DONE = 999

    @property
    def meaning(self):
        return _MEANINGS[self]

    def __str__(self):
        return "%d: %s" % (self.value, self.meaning)


_MEANINGS = {
    Result.SESSION_FAILED: "the internet session could not be opened",
    Result.CONNECT_FAILED: "the connection to the service's host could not be opened (unknown host name?)",
    Result.REQUEST_FAILED: "the request could not be opened",
    Result.HEADERS_FAILED: "the header text could not be added to the request",
    Result.SEND_FAILED: "the request head could not be sent",
    Result.BODY_FAILED: "the body could not be written",
    Result.DONE: "the exchange ran to its end",
}
