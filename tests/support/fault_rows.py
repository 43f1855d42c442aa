"""Inside status-service --run: each fault kind named on the command line
met by one run of a host (its command given after --), each on an account
of its own (u0, u1, ..., password pw), all at once; prints a JSON object of
kind -> exit status, output, whether a reply file was left, seconds."""

import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.request

TOKEN = "fault-rows-token-0123456789"


def set_fault(fault):
    request = urllib.request.Request("http://status.norrik.example/faults.json", method="POST",
                                     data=json.dumps({"fault": fault}).encode(),
                                     headers={"X-Status-Service-Token": TOKEN, "Content-Type": "application/json"})
    urllib.request.urlopen(request, timeout=10).read()


def main():
    at = sys.argv.index("--")
    kinds, host = sys.argv[1:at], sys.argv[at + 1:]
    scratch = tempfile.mkdtemp(prefix="fault-rows-")

    def run(index, kind):
        account = "u%d" % index
        set_fault("%s/%s" % (account, kind))
        reply = os.path.join(scratch, account + ".xml")
        started = time.monotonic()
        done = subprocess.run([*host, account, "pw", "hi", reply], capture_output=True, text=True, timeout=200)
        took = time.monotonic() - started
        kept = os.path.exists(reply)
        if kept:
            os.remove(reply)
        return kind, {"exit": done.returncode, "said": (done.stdout + done.stderr).strip(), "file": kept,
                      "seconds": round(took, 1)}

    with concurrent.futures.ThreadPoolExecutor(len(kinds)) as pool:
        rows = dict(pool.map(run, range(len(kinds)), kinds))
    os.rmdir(scratch)
    print(json.dumps(rows))


if __name__ == "__main__":
    main()
