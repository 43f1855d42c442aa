"""The release packages hold exactly what they promise (scripts/package.sh
makes them in packages/): `dpkg-deb --contents` of the .deb, the .tar.gz,
and `unzip -l` of each Windows archive."""

import glob
import os
import subprocess
import sys
import tarfile
import unittest

FOLDER = os.environ.get("ZOVOZU_PACKAGES", "packages")
DOCS = {"share/doc/ZovozuDOZ/" + name for name in (
    "README.md", "CHANGELOG.md", "LICENSE", "architecture.md", "performance.md", "performance-notes.md",
    "platform.md", "reliability.md")}
CMAKE_PACKAGE = {"lib/cmake/ZovozuDOZ/" + name for name in (
    "ZovozuDOZConfig.cmake", "ZovozuDOZConfigVersion.cmake", "ZovozuDOZTargets.cmake",
    "ZovozuDOZTargets-release.cmake")}
LINUX = DOCS | CMAKE_PACKAGE | {
    "bin/norrik-send", "bin/status-service", "bin/zovozu-codec",
    "include/ZovozuDOZ.h", "include/zovozu-platform/windows.h", "include/zovozu-platform/wininet.h",
    "include/zovozu-platform/ZovozuPlatformControl.h",
    "lib/libZovozuDOZ.so", "lib/libZovozuDOZ.so.1", "lib/libZovozuDOZ.so.1.0.0",
    "lib/libZovozuPlatform.so", "lib/libZovozuPlatform.so.1", "lib/libZovozuPlatform.so.1.0.0",
    "lib/pkgconfig/zovozudoz.pc"}
WINDOWS = DOCS | CMAKE_PACKAGE | {
    "bin/ZovozuDOZ.dll", "bin/norrik-send.exe", "include/ZovozuDOZ.h", "lib/libZovozuDOZ.dll.a",
    "lib/libZovozuDOZ.def", "lib/ZovozuDOZ.lib", "lib/ZovozuDOZ.def"}


def one(pattern):
    found = glob.glob(os.path.join(FOLDER, pattern))
    if len(found) != 1:
        raise AssertionError("expected one %s in %s, found %s" % (pattern, FOLDER, found))
    return found[0]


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
    def test_deb(self):
        deb = one("zovozudoz_*_*.deb")
        contents = subprocess.run(["dpkg-deb", "--contents", deb], check=True, capture_output=True, text=True)
        names = [line.split()[5] for line in contents.stdout.splitlines()]
        self.assertEqual(files_of(names, "usr/"), LINUX)
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True, capture_output=True, text=True)
        self.assertIn("libcurl4", depends.stdout)
        print("%s: %d bytes" % (os.path.basename(deb), os.path.getsize(deb)))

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
