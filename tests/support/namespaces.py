"""For tests that need the network and the files to themselves: the test
file runs itself again inside fresh network and mount namespaces (as root),
and fails, saying why, when they cannot be made; it never passes without
them."""

import os
import subprocess
import sys


def run_inside_private_namespaces(test_file):
    """Returns inside the namespaces; outside, re-runs `test_file` there and
    exits with its status."""
    if "--inside" in sys.argv:
        sys.argv.remove("--inside")
        subprocess.run(["mount", "--make-rprivate", "/"], check=True)
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        return
    name = os.path.basename(test_file)
    if os.geteuid() != 0:
        sys.exit("%s: needs root to make a private network and mount namespace; "
                 "it does not pass without them" % name)
    command = ["unshare", "--mount", "--net", "--fork", "--"]
    probe = subprocess.run(command + ["true"], capture_output=True, text=True)
    if probe.returncode != 0:
        sys.exit("%s: cannot make a private network and mount namespace (unshare: %s); "
                 "it does not pass without them" % (name, probe.stderr.strip()))
    sys.exit(subprocess.run(command + [sys.executable, test_file, "--inside", *sys.argv[1:]]).returncode)


def bind_over(path, text, scratch):
    """Binds a file of `text` over `path`, inside these namespaces only."""
    own = os.path.join(scratch, os.path.basename(path))
    with open(own, "w") as f:
        f.write(text)
    subprocess.run(["mount", "--bind", own, path], check=True)
    return own
