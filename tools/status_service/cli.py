"""status-service's command line: options, the start, the first lines of
output, and the stop."""

import argparse
import os
import re
import secrets
import shlex
import signal
import sqlite3
import sys
import tempfile
import threading

from . import SERVICE_HOST, VERSION, faults, forms, isolation
from .control import FAULTS, JOURNAL, TOKEN_HEADER, describe
from .faults import Faults
from .journal import KEPT, Journal
from .server import LIST_PATH, UPDATE_PATH, Server
from .store import Database, Store


def parse_account(text):
    try:
        text.encode("utf-8")
    except UnicodeEncodeError:
        raise argparse.ArgumentTypeError("NAME:PASSWORD must be valid UTF-8")
    name, sep, password = text.partition(":")
    if not sep or not name:
        raise argparse.ArgumentTypeError("expected NAME:PASSWORD, got %r" % text)
    return name, password


def parse_port(text):
    if not re.fullmatch(r"[0-9]{1,5}", text) or int(text) > 65535:
        raise argparse.ArgumentTypeError("a port is a number from 0 to 65535, not %r" % text)
    return int(text)


def parse_fault(text):
    try:
        return faults.parse(text)
    except ValueError as error:
        raise argparse.ArgumentTypeError(str(error))


def parse_token(text):
    if not re.fullmatch(r"[A-Za-z0-9_-]{16,128}", text):
        raise argparse.ArgumentTypeError("a token is 16 to 128 letters, digits, '-' or '_'")
    return text


def parser():
    kinds = ", ".join(faults.KINDS)
    result = argparse.ArgumentParser(
        prog="status-service",
        usage="%(prog)s [OPTIONS] [--run -- COMMAND [ARGS...]]",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="A local status web service to test hosts against: POST %s with HTTP Basic "
                    "authentication, GET %s for the latest statuses. Every request and its answer is "
                    "kept in a journal, shown live on the page at / and as JSON at %s; faults chosen on "
                    "purpose (on the command line, on the page, or through %s) change how requests are "
                    "answered." % (UPDATE_PATH, LIST_PATH, JOURNAL, FAULTS),
        epilog="faults: [ACCOUNT/]KIND[=VALUE][@N]; ACCOUNT limits a fault to requests whose credentials\n"
               "name that user, @N to the next N requests it meets; KIND is one of\n"
               "  status=CODE          that HTTP status (200-599) with the service's error document,\n"
               "                       or with an empty body for a 2xx; nothing is stored\n"
               "  delay=MS             the service's answer, MS milliseconds late\n"
               "  dribble=MS           the service's answer in pieces of 16 bytes, MS apart\n"
               "  silence              no answer; the connection held open (at most 10 minutes)\n"
               "  silence-after-head   the answer's head, then nothing (the status is stored)\n"
               "  close, reset         a close, or a reset, before any answer; nothing is stored\n"
               "  cut-length           a close halfway through a body announced by its length\n"
               "  cut-chunk            a close halfway through a chunk\n"
               "  garbage              bytes that are not HTTP, then a close; nothing is stored\n"
               "Changes through %s need the token of the page's address in the %s header.\n\n"
               "--run: runs COMMAND in private network and mount namespaces where %s\n"
               "resolves to the service on port 80 of loopback (through a hosts file of its own bound\n"
               "over /etc/hosts there), so that a host, under Wine or not, reaches it unrouted; the page\n"
               "stays on --port of the machine's own loopback. Stops when COMMAND ends and exits with its\n"
               "status. Needs root, or user namespaces; the machine's hosts file and network are untouched."
               % (FAULTS, TOKEN_HEADER, SERVICE_HOST))
    result.add_argument("--port", type=parse_port, default=8080,
                        help="port to listen on (default: 8080; 0: a free one); the first line of output tells "
                             "it; with --run, the page's port")
    result.add_argument("--listen", default="127.0.0.1", metavar="ADDRESS",
                        help="address to listen on (default: 127.0.0.1, loopback only)")
    result.add_argument("--db", help="SQLite database file (default: a temporary one, removed when the service "
                                     "stops)")
    result.add_argument("--add-user", type=parse_account, action="append", default=[],
                        metavar="NAME:PASSWORD", help="add an account, or set its password (default: none; a new "
                             "database gets the account demo with a password it prints, the one given here if "
                             "this names demo)")
    result.add_argument("--fault", type=parse_fault, action="append", default=[], metavar="FAULT",
                        help="set a fault from the start (repeatable; default: none; kinds: %s)" % kinds)
    result.add_argument("--token", type=parse_token,
                        help="the token that allows changes (default: a new random one at each start)")
    result.add_argument("--code-page", type=int, choices=forms.CODE_PAGES, default=1252, metavar="N",
                        help="the devices' ANSI code page, in which a status or credentials that are not UTF-8 "
                             "are read: %s (default: 1252)" % ", ".join(str(n) for n in forms.CODE_PAGES))
    result.add_argument("--journal-size", type=int, default=KEPT, metavar="N",
                        help="requests the journal keeps, the newest (default: %d)" % KEPT)
    result.add_argument("--verbose", action="store_true", help="log every request to standard error "
                                                                "(default: off)")
    result.add_argument("--run", action="store_true",
                        help="run COMMAND, given after --, with %s mapped to the service (see below)"
                             % SERVICE_HOST)
    result.add_argument("--version", action="version", version="%(prog)s " + VERSION)
    result.add_argument("--inside-namespaces", type=int, help=argparse.SUPPRESS)
    return result


def split_command(argv):
    """(the service's own arguments, the command after --run --, or None)."""
    if "--run" not in argv:
        return argv, None
    at = argv.index("--run")
    command = argv[at + 1:]
    if command[:1] == ["--"]:
        command = command[1:]
    return argv[:at + 1], command


def main(argv=None):
    argv = sys.argv[1:] if argv is None else argv
    options_argv, command = split_command(argv)
    options = parser()
    args = options.parse_args(options_argv)
    if args.journal_size < 1 or args.journal_size > 100000:
        options.error("--journal-size is from 1 to 100000")
    forms.set_device_code_page(args.code_page)
    if args.run:
        if not command:
            options.error("--run needs a command after --, as: --run -- COMMAND [ARGS...]")
        if args.inside_namespaces is None:
            return isolation.enter(options, args, options_argv, command)
        isolation.prepare_inside()
    elif args.inside_namespaces is not None:
        options.error("--inside-namespaces is the service's own")
    return serve(options, args, command)


def serve(options, args, command):
    temporary = None
    path = args.db
    if path is None:
        temporary = tempfile.TemporaryDirectory(prefix="status-service-")
        path = os.path.join(temporary.name, "statuses.sqlite")

    servers = []
    database = None

    def give_up(message):
        for server in servers:
            server.server_close()
        if database is not None:
            database.close()
        if temporary is not None:
            temporary.cleanup()
        options.exit(2, "status-service: %s\n" % message)

    # Listening first: a start that fails leaves the database as it was.
    try:
        if command is None:
            servers.append(Server((args.listen, args.port)))
        else:
            servers.append(Server(("127.0.0.1", 80)))
            servers.append(Server(None, listening=isolation.page_socket(args.inside_namespaces)))
    except OSError as error:
        where = "%s:%d" % (args.listen, args.port) if command is None else "127.0.0.1:80"
        give_up("cannot listen on %s: %s" % (where, error.strerror or error))
    demo_password = None
    try:
        database = Database(path)
        store = Store(database)
        journal = Journal(database, args.journal_size)
        if not store.has_users():
            # An account the user names is theirs, with their password.
            demo_password = dict(args.add_user).get("demo") or secrets.token_urlsafe(9)
            store.set_user("demo", demo_password)
        for name, password in args.add_user:
            store.set_user(name, password)
    except sqlite3.Error as error:
        give_up("cannot use the database %s: %s" % (path, error))
    state = {"store": store, "journal": journal, "faults": Faults(),
             "token": args.token or secrets.token_urlsafe(16), "verbose": args.verbose}
    for server in servers:
        for name, value in state.items():
            setattr(server, name, value)
    for fault in args.fault:
        state["faults"].add(fault)
        journal.note("fault set from the command line: %s" % describe(fault))

    # With --run, standard output is the command's.
    out = sys.stdout if command is None else sys.stderr
    page = servers[-1].server_address
    host = "[%s]" % page[0] if ":" in page[0] else page[0]
    if command is None:
        print("status-service listening on http://%s:%d/" % (host, page[1]), file=out, flush=True)
    else:
        print("status-service listening on http://%s/ (127.0.0.1:80) in private namespaces, for: %s"
              % (SERVICE_HOST, shlex.join(command)), file=out, flush=True)
    if demo_password is not None:
        print("demo account: demo:%s" % demo_password, file=out, flush=True)
    print("page (it may change faults): http://%s:%d/#token=%s" % (host, page[1], state["token"]),
          file=out, flush=True)

    # A plain kill stops it as cleanly as Ctrl-C: the temporary database goes.
    signal.signal(signal.SIGTERM, lambda signum, frame: sys.exit(143 if command else 0))
    status = 0
    try:
        if command is None:
            servers[0].serve_forever()
        else:
            for server in servers:
                threading.Thread(target=server.serve_forever, daemon=True).start()
            status = isolation.run_command(command)
    except KeyboardInterrupt:
        status = 130 if command else 0
    finally:
        for server in servers:
            server.server_close()
        database.close()
        if temporary is not None:
            temporary.cleanup()
    return status
