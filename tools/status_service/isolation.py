"""--run: the service and a command in private network and mount
namespaces, where the service's fixed host name is the service on port 80
of a loopback of their own. The machine's hosts file and network are never
touched: the hosts file of the namespaces is a file of their own bound over
/etc/hosts there, and the page stays reachable through a socket bound on
the machine's loopback before the namespaces were made."""

import fcntl
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile

from . import SERVICE_HOST

_PACKAGE_HOME = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1


def _namespaces_command():
    if os.geteuid() == 0:
        return ["unshare", "--mount", "--net", "--fork", "--kill-child"]
    # Without root, a user namespace in which this user is root.
    return ["unshare", "--user", "--map-root-user", "--mount", "--net", "--fork", "--kill-child"]


def enter(options, args, service_argv, command):
    """Makes the namespaces and runs the service again inside them; returns
    only on failure."""
    if not sys.platform.startswith("linux"):
        options.exit(2, "status-service: --run makes Linux namespaces; elsewhere, map %s to this machine in the "
                        "hosts file and start the service with --port 80\n" % SERVICE_HOST)
    unshare = _namespaces_command()
    if shutil.which("unshare") is None or shutil.which("mount") is None:
        options.exit(2, "status-service: --run needs the programs unshare and mount (util-linux)\n")
    probe = subprocess.run(unshare + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        options.exit(2, "status-service: --run needs private network and mount namespaces, and cannot make them "
                        "here (%s): run it as root, or where user namespaces are allowed "
                        "(sysctl kernel.unprivileged_userns_clone=1, user.max_user_namespaces > 0)\n"
                        % (probe.stderr.strip() or "unshare failed"))
    page = socket.socket(socket.AF_INET6 if ":" in args.listen else socket.AF_INET)
    try:
        page.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        page.bind((args.listen, args.port))
    except OSError as error:
        page.close()
        options.exit(2, "status-service: cannot listen on %s:%d: %s\n" % (args.listen, args.port,
                                                                         error.strerror or error))
    os.set_inheritable(page.fileno(), True)
    itself = ["-c", "import sys; sys.path.insert(0, sys.argv.pop(1)); from status_service.cli import main; "
                    "sys.exit(main())", _PACKAGE_HOME]
    argv = unshare + ["--", sys.executable, *itself, "--inside-namespaces", str(page.fileno()), *service_argv,
                      "--", *command]
    sys.stdout.flush()
    os.execvp(argv[0], argv)


def page_socket(descriptor):
    return socket.socket(fileno=descriptor)


def _loopback_up():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sh22x", b"lo", 0)
        flags = struct.unpack("16sh22x", fcntl.ioctl(s, SIOCGIFFLAGS, request))[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack("16sh22x", b"lo", flags | IFF_UP))


def _mount(*args):
    subprocess.run(["mount", *args], check=True, stdin=subprocess.DEVNULL)


_own_files = None


def prepare_inside():
    """Inside the new namespaces: loopback up, the hosts file, a folder of
    Wine's servers of their own."""
    global _own_files
    _mount("--make-rprivate", "/")
    _loopback_up()
    # Removed at exit; the mount holds the file for as long as it is used.
    _own_files = tempfile.TemporaryDirectory(prefix="status-service-run-")
    try:
        with open("/etc/hosts") as f:
            machine = f.read()
    except OSError:
        machine = "127.0.0.1 localhost\n"
    hosts = os.path.join(_own_files.name, "hosts")
    with open(hosts, "w") as f:
        f.write(machine.rstrip("\n") + "\n127.0.0.1 %s\n" % SERVICE_HOST)
    _mount("--bind", hosts, "/etc/hosts")
    # Wine's processes meet their server through this folder: one of its own
    # here, or a Wine server outside the namespaces would be reached and
    # make the connections in the machine's network.
    servers = "/tmp/.wine-%d" % os.getuid()
    if not os.path.isdir(servers) and not _in_user_namespace():
        # As Wine would make it; in a user namespace it would belong to
        # another user outside, so there a Wine server of one's own is needed.
        os.makedirs(servers, mode=0o700, exist_ok=True)
    if os.path.isdir(servers):
        _mount("-t", "tmpfs", "-o", "mode=700", "tmpfs", servers)


def _in_user_namespace():
    with open("/proc/self/uid_map") as f:
        return f.read().split() != ["0", "0", "4294967295"]


def run_command(command):
    """Runs the command; its exit status (128 + N when signal N ended it)."""
    try:
        child = subprocess.Popen(command)
    except OSError as error:
        print("status-service: cannot run %s: %s" % (command[0], error.strerror or error), file=sys.stderr)
        return 127
    forward = lambda signum, frame: child.send_signal(signum)  # noqa: E731
    signal.signal(signal.SIGTERM, forward)
    signal.signal(signal.SIGINT, forward)
    status = child.wait()
    return 128 - status if status < 0 else status
