"""The fixed service host inside private namespaces, and Wine running
there: for the tests that reach status.norrik.example on port 80 of
loopback, with a hosts file and a resolver of their own."""

import os
import shutil
import subprocess
import tempfile

from namespaces import bind_over

HOST = "status.norrik.example"


class Namespace:
    """Loopback up, a private /tmp, and the test's own hosts and resolver
    files bound over the system's, inside the namespaces only."""

    def __init__(self):
        self.scratch = tempfile.mkdtemp(prefix="zovozu-service-")
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", self.scratch], check=True)
        # Wine servers meet their clients in this folder: a private one, so
        # that no server from outside these namespaces is ever reached.
        servers = "/tmp/.wine-%d" % os.getuid()
        os.makedirs(servers, mode=0o700, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=700", "tmpfs", servers], check=True)
        self.hosts = bind_over("/etc/hosts", "", self.scratch)
        self.map_service_host(True)
        # No name server here: a name missing from the hosts file fails at once.
        if os.path.exists("/etc/resolv.conf"):
            bind_over("/etc/resolv.conf", "nameserver 127.0.0.1\n", self.scratch)

    def map_service_host(self, mapped):
        # Rewritten in place: the bind mount holds this very file.
        with open(self.hosts, "w") as f:
            f.write("127.0.0.1 localhost\n")
            if mapped:
                f.write("127.0.0.1 %s\n" % HOST)


def copy_prefix(prefix, copy_name):
    """A fresh copy of a Wine prefix beside it, for a Wine server of its own
    (see Wine); None when `prefix` is not one."""
    if not prefix or not os.path.exists(os.path.join(prefix, "system.reg")):
        return None
    copy = prefix.rstrip("/") + "-" + copy_name
    shutil.rmtree(copy, ignore_errors=True)
    subprocess.run(["cp", "-al", prefix, copy], check=True)
    for name in os.listdir(prefix):
        source = os.path.join(prefix, name)
        if os.path.isfile(source):
            os.remove(os.path.join(copy, name))
            shutil.copy2(source, os.path.join(copy, name))
    return copy


class Wine:
    """A Wine server of its own inside the namespaces (sockets are made by
    the server, so it must live here), on its own copy of the build's prefix:
    hard links for the files Wine only reads, real copies of the registry
    files, which a Wine server rewrites in place (through a link it would
    rewrite the build's own and every other copy's, under their servers)."""

    def __init__(self, wine_env, prefix, copy_name="isolated"):
        """`wine_env` is the build's wine-env; `prefix` its Wine prefix, copied
        afresh for each run into a folder named after `copy_name` beside it (a
        copy left from an earlier run has been seen to make Wine's processes
        crash at exit)."""
        self.wine_env = wine_env
        self.env = dict(os.environ)
        copy = copy_prefix(prefix, copy_name)
        if copy:
            self.env["ZOVOZU_WINEPREFIX"] = copy
        os.makedirs(self.env.get("ZOVOZU_WINEPREFIX", "/tmp/wine-prefix"), exist_ok=True)
        quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([wine_env, "wineserver", "-p"], env=self.env, check=True, **quiet)
        subprocess.run([wine_env, "wine", "wineboot", "--init"], env=self.env, timeout=300, **quiet)

    # What Wine's launcher says when it could not start the program at all.
    NOT_STARTED = b"Application could not be started"

    def run(self, *args, limit=120, env=None):
        """Runs a Windows program (with `env` added to the environment); once
        more if Wine could not start it (seen now and then on a loaded
        machine: the program never ran, so nothing of it happened twice)."""
        environment = dict(self.env, **(env or {}))
        for _ in range(2):
            run = subprocess.run([self.wine_env, "wine", *args], env=environment, capture_output=True, timeout=limit)
            if run.returncode == 0 or self.NOT_STARTED not in run.stdout + run.stderr:
                break
        return run

    def stop(self):
        subprocess.run([self.wine_env, "wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run([self.wine_env, "wineserver", "-w"], env=self.env, capture_output=True, timeout=60)
