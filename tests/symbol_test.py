#!/usr/bin/env python3
"""What the built code names, held to the platform's one list of names.

core:     every symbol the core's objects need from outside themselves is one of
          the platform's operations marked CORE (each of them needed), one of
          the few C runtime functions below, or the compiler's own support.
          A new dependency of the core fails here, by name.
platform: the stand-in exports exactly the operations and controls, and every
          name the test seam takes is exported by the stand-in or by libcurl.

The names come from CMake, which reads them from platform/Operations.h.
"""
import os
import subprocess
import sys

# The C runtime the core may use: the heap, and bytes and text.
CORE_RUNTIME = {"calloc", "realloc", "free", "memcpy", "memmove", "memset", "strchr", "strlen"}
# Emitted by the compiler itself, not written in the code.
COMPILER_SUPPORT = {"_GLOBAL_OFFSET_TABLE_", "__stack_chk_fail", "__stack_chk_guard"}
COMPILER_SUPPORT_PREFIXES = ("__aeabi_",)


def names(variable):
    return set(filter(None, os.environ[variable].split(",")))


def symbols(*arguments):
    """(undefined, defined) names that nm reports for the arguments."""
    output = subprocess.run([os.environ["NM"], *arguments], check=True, capture_output=True,
                            text=True).stdout
    undefined, defined = set(), set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        # A versioned name (curl_multi_perform@@CURL_OPENSSL_4) by its name.
        if fields[0] == "U":
            undefined.add(fields[1].split("@")[0])
        elif len(fields) >= 3 and fields[1] not in ("U", "w", "v"):
            defined.add(fields[2].split("@")[0])
    return undefined, defined


def check_core(archive):
    undefined, defined = symbols(archive)
    needed = {name for name in undefined - defined
              if name not in COMPILER_SUPPORT and not name.startswith(COMPILER_SUPPORT_PREFIXES)}
    failures = []
    core_operations = names("CORE_OPERATIONS")
    unknown = needed - core_operations - CORE_RUNTIME
    if unknown:
        failures.append("the core needs what it may not: " + ", ".join(sorted(unknown)))
    unused = core_operations - needed
    if unused:
        failures.append("marked CORE in platform/Operations.h but not called by the core: "
                        + ", ".join(sorted(unused)))
    return failures


def check_platform(library, libcurl):
    _, exported = symbols("-D", "--defined-only", library)
    failures = []
    expected = names("OPERATIONS") | names("CONTROLS")
    if exported != expected:
        failures.append("the stand-in exports %s, the list says %s" % (
            sorted(exported - expected), sorted(expected - exported)))
    _, libcurl_exports = symbols("-D", "--defined-only", libcurl)
    stray = names("SEAM_CALLS") - exported - libcurl_exports
    if stray:
        failures.append("seam names exported by neither the stand-in nor libcurl: "
                        + ", ".join(sorted(stray)))
    return failures


def main():
    if sys.argv[1] == "core":
        failures = check_core(sys.argv[2])
    else:
        failures = check_platform(sys.argv[2], sys.argv[3])
    for failure in failures:
        print(failure)
    print("ok" if not failures else "FAILED")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
