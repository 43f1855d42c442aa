"""The release packages hold exactly what they promise (scripts/package.sh
makes them in packages/): each of Debian's packages, its dependencies and
its ldconfig trigger, as lintian judges them; the .tar.gz, and each Windows
archive."""

import glob
import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import unittest

FOLDER = os.environ.get("ZOVOZU_PACKAGES", "packages")
DOC_FILES = ("README.md", "CHANGELOG.md", "architecture.md", "performance.md", "performance-notes.md",
             "platform.md", "reliability.md")
DOCS = {"share/doc/ZovozuDOZ/" + name for name in DOC_FILES + ("LICENSE",)}
CMAKE_FILES = ("ZovozuDOZConfig.cmake", "ZovozuDOZConfigVersion.cmake", "ZovozuDOZTargets.cmake",
               "ZovozuDOZTargets-release.cmake")
CMAKE_PACKAGE = {"lib/cmake/ZovozuDOZ/" + name for name in CMAKE_FILES}
# status-service's package, file for file as the source tree holds it.
_SERVICE_HOME = os.path.join(os.path.dirname(__file__), "..", "tools")
SERVICE_PACKAGE = {"share/zovozudoz/" + os.path.relpath(os.path.join(folder, name), _SERVICE_HOME)
                   for folder, folders, names in os.walk(os.path.join(_SERVICE_HOME, "status_service"))
                   for name in names if "__pycache__" not in folder}
TOOLS = {"bin/norrik-send", "bin/status-service", "bin/zovozu-codec"} | SERVICE_PACKAGE
# The Python module, file for file.
_MODULE_HOME = os.path.join(os.path.dirname(__file__), "..", "python", "zovozudoz")
MODULE_FILES = {name for name in os.listdir(_MODULE_HOME) if name.endswith(".py")}
PYTHON_MODULE = {"lib/python3/dist-packages/zovozudoz/" + name for name in MODULE_FILES}
MANUAL_PAGES = {"share/man/man1/%s.1.gz" % tool for tool in ("norrik-send", "status-service", "zovozu-codec")}
LINUX = DOCS | CMAKE_PACKAGE | TOOLS | MANUAL_PAGES | PYTHON_MODULE | {
    "include/ZovozuDOZ.h", "include/zovozu-platform/windows.h", "include/zovozu-platform/wininet.h",
    "include/zovozu-platform/ZovozuPlatformControl.h",
    "lib/libZovozuDOZ.so", "lib/libZovozuDOZ.so.1", "lib/libZovozuDOZ.so.1.0.0",
    "lib/libZovozuPlatform.so", "lib/libZovozuPlatform.so.1", "lib/libZovozuPlatform.so.1.0.0",
    "lib/pkgconfig/zovozudoz.pc"}
WINDOWS = DOCS | CMAKE_PACKAGE | {
    "bin/ZovozuDOZ.dll", "bin/norrik-send.exe", "include/ZovozuDOZ.h", "lib/libZovozuDOZ.dll.a",
    "lib/libZovozuDOZ.def", "lib/ZovozuDOZ.lib", "lib/ZovozuDOZ.def"} | {
    "python/zovozudoz/" + name for name in MODULE_FILES}


def debian_files(package, files):
    return set(files) | {"share/doc/%s/%s" % (package, name) for name in ("copyright", "changelog.gz")}


LIB = "lib/" + subprocess.run(["dpkg-architecture", "-qDEB_HOST_MULTIARCH"], capture_output=True,
                              text=True).stdout.strip() + "/"
# Debian's packages: what each holds (under /usr), and what it must depend on.
DEBIAN = {
    "libzovozudoz1": (debian_files("libzovozudoz1", {LIB + "libZovozuDOZ.so.1", LIB + "libZovozuDOZ.so.1.0.0"}),
                      {"libc6", "libzovozuplatform1 (= 1.0.0)"}),
    "libzovozuplatform1": (debian_files("libzovozuplatform1", {
        LIB + "libZovozuPlatform.so.1", LIB + "libZovozuPlatform.so.1.0.0"}), {"libc6", "libcurl4", "libc-ares2"}),
    "libzovozudoz-dev": (debian_files("libzovozudoz-dev", {
        "include/ZovozuDOZ.h", "include/zovozu-platform/windows.h", "include/zovozu-platform/wininet.h",
        "include/zovozu-platform/ZovozuPlatformControl.h", LIB + "libZovozuDOZ.so", LIB + "libZovozuPlatform.so",
        LIB + "pkgconfig/zovozudoz.pc"} | {LIB + "cmake/ZovozuDOZ/" + name for name in CMAKE_FILES}
        | {"share/doc/libzovozudoz-dev/" + name for name in DOC_FILES}),
        {"libzovozudoz1 (= 1.0.0)", "libzovozuplatform1 (= 1.0.0)"}),
    "zovozudoz-tools": (debian_files("zovozudoz-tools", TOOLS | MANUAL_PAGES),
                        {"libzovozudoz1 (= 1.0.0)", "libzovozuplatform1 (= 1.0.0)", "python3", "libc6"}),
    "python3-zovozudoz": (debian_files("python3-zovozudoz", PYTHON_MODULE), {"libzovozudoz1 (= 1.0.0)", "python3"}),
}


def one(pattern):
    found = glob.glob(os.path.join(FOLDER, pattern))
    if len(found) != 1:
        raise AssertionError("expected one %s in %s, found %s" % (pattern, FOLDER, found))
    return found[0]


def run(*command, text=True):
    return subprocess.run(command, check=True, capture_output=True, text=text, timeout=300).stdout


def files_of(listing, top):
    """The files (not folders) of a listing, relative to `top`."""
    names = set()
    for name in listing:
        name = name[2:] if name.startswith("./") else name
        if name.endswith("/") or not name.startswith(top):
            continue
        names.add(name[len(top):])
    return names


class PackagesTest(unittest.TestCase):
    def test_debian_packages_hold_their_files_and_name_their_dependencies(self):
        for package, (files, depends) in DEBIAN.items():
            with self.subTest(package):
                deb = one("%s_*_*.deb" % package)
                contents = run("dpkg-deb", "--contents", deb)
                names = [line.split()[5] for line in contents.splitlines()]
                self.assertEqual(files_of(names, "usr/"), files)
                # a library's lowest version, as dpkg-shlibdeps finds it, is not ours to fix
                named = {field.split(" (>=")[0] for field in run("dpkg-deb", "-f", deb, "Depends").strip().split(", ")}
                self.assertLessEqual(depends, named)
                control = run("dpkg-deb", "--ctrl-tarfile", deb, text=False)
                with tarfile.open(fileobj=io.BytesIO(control)) as members:
                    scripts = {os.path.basename(name) for name in members.getnames()}
                    if package.startswith("lib") and not package.endswith("-dev"):
                        # ldconfig through Debian's trigger, not from scripts
                        self.assertIn("shlibs", scripts)
                        triggers = members.extractfile("./triggers").read().decode()
                        self.assertEqual(triggers, "activate-noawait ldconfig\n")
                    self.assertFalse(scripts & {"postinst", "postrm", "preinst", "prerm"}, package)
                print("%s: %d bytes" % (os.path.basename(deb), os.path.getsize(deb)))

    def test_lintian_finds_no_error_and_no_warning(self):
        if not shutil.which("lintian"):
            self.fail("lintian is not installed (apt-get install lintian); it must check the .deb files")
        debs = sorted(glob.glob(os.path.join(FOLDER, "*.deb")))
        self.assertEqual(len(debs), len(DEBIAN))
        checked = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info", *debs],
                                 capture_output=True, text=True, timeout=600)
        print("lintian %s:\n%s" % (" ".join(map(os.path.basename, debs)), checked.stdout or "(nothing)\n"))
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_tools_run_from_the_unpacked_debian_packages(self):
        # Unpacked, not installed: the tools find the packaged libraries
        # relative to themselves, never the build's.
        with tempfile.TemporaryDirectory(prefix="zovozu-debs-") as root:
            for package in DEBIAN:
                run("dpkg-deb", "--extract", one("%s_*_*.deb" % package), root)
            for tool in ("norrik-send", "zovozu-codec"):
                path = os.path.join(root, "usr", "bin", tool)
                self.assertNotIn("not found", run("ldd", path))
                self.assertEqual(run(path, "--version"), "%s 1.0.0\n" % tool)
            # The module loads the packaged library from beside itself, the
            # system's multiarch folder, with nothing on the loader's path.
            imported = subprocess.run(
                ["/usr/bin/python3", "-c", "import zovozudoz; print(zovozudoz.code_page(), zovozudoz.load().path)"],
                env=dict(os.environ, PYTHONPATH=os.path.join(root, "usr", "lib", "python3", "dist-packages"),
                         PYTHONDONTWRITEBYTECODE="1"),
                capture_output=True, text=True, timeout=60)
            self.assertEqual(imported.stdout, "1252 %s\n" % os.path.join(root, "usr", LIB, "libZovozuDOZ.so.1"),
                             imported.stderr)
            encoded = subprocess.run([os.path.join(root, "usr", "bin", "zovozu-codec"), "b64-encode"],
                                     input=b"packaged", capture_output=True, check=True)
            self.assertEqual(encoded.stdout, b"cGFja2FnZWQ=")
            # A host built from the -dev package alone, as pkg-config gives it.
            environment = dict(os.environ, PKG_CONFIG_SYSROOT_DIR=root,
                               PKG_CONFIG_LIBDIR=os.path.join(root, "usr", LIB, "pkgconfig"))
            flags = subprocess.run(["pkg-config", "--cflags", "--libs", "zovozudoz"], env=environment,
                                   check=True, capture_output=True, text=True).stdout.split()
            host = os.path.join(root, "host")
            run("cc", "-std=c11", os.path.join(os.path.dirname(__file__), "..", "examples", "c", "host.c"),
                "-o", host, *flags)
            loaded = subprocess.run(["ldd", host], env=dict(os.environ, LD_LIBRARY_PATH=os.path.join(root, "usr", LIB)),
                                    check=True, capture_output=True, text=True).stdout
            self.assertIn(os.path.join(root, "usr", LIB, "libZovozuDOZ.so.1"), loaded)

    def test_tarball(self):
        tarball = one("zovozudoz-*-linux-*.tar.gz")
        top = os.path.basename(tarball)[:-len(".tar.gz")] + "/"
        with tarfile.open(tarball) as archive:
            names = [member.name + ("/" if member.isdir() else "") for member in archive.getmembers()]
        self.assertEqual(files_of(names, top), LINUX)
        print("%s: %d bytes" % (os.path.basename(tarball), os.path.getsize(tarball)))

    def test_windows_archives(self):
        for width in ("i686", "x86_64"):
            with self.subTest(width):
                archive = one("zovozudoz-*-windows-%s.zip" % width)
                listing = subprocess.run(["unzip", "-Z1", archive], check=True, capture_output=True, text=True)
                top = os.path.basename(archive)[:-len(".zip")] + "/"
                self.assertEqual(files_of(listing.stdout.split(), top), WINDOWS)
                print("%s: %d bytes" % (os.path.basename(archive), os.path.getsize(archive)))


if __name__ == "__main__":
    sys.exit(unittest.main())
