"""The library as a host developer takes it: installed into a fresh prefix,
the examples built out of tree against that prefix, once through
find_package(ZovozuDOZ) and once through pkg-config, and run against
tools/status-service, where their posts are stored. Nothing of ours but the
prefix is in their build, and nothing installed points into the build tree."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

BUILD = os.environ["ZOVOZU_BUILD_DIR"]
SOURCE = os.environ["ZOVOZU_SOURCE_DIR"]


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **options)


class InstalledPackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="zovozu-installed-")
        cls.prefix = os.path.join(cls.scratch, "prefix")
        installed = run("cmake", "--install", BUILD, "--prefix", cls.prefix, "--strip")
        assert installed.returncode == 0, installed.stderr
        cls.service = subprocess.Popen([sys.executable, os.path.join(cls.prefix, "bin", "status-service"),
                                        "--port", "0", "--add-user", "ana:secret"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cls.port = int(re.search(r":(\d+)/", cls.service.stdout.readline()).group(1))

    @classmethod
    def tearDownClass(cls):
        cls.service.terminate()
        cls.service.wait(timeout=10)
        cls.service.stdout.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def post_with(self, host, words):
        reply = os.path.join(self.scratch, "reply.xml")
        result = run(host, "ana", "secret", "+".join(words), reply, "127.0.0.1:%d" % self.port)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "999: the exchange ran to its end\n")
        with urllib.request.urlopen("http://127.0.0.1:%d/statuses.xml" % self.port, timeout=10) as latest:
            self.assertIn("<text>%s</text>" % " ".join(words), latest.read().decode())

    def test_examples_through_find_package(self):
        for language, program in (("c", "host-c"), ("cpp", "host-cpp")):
            with self.subTest(language):
                build = os.path.join(self.scratch, "find-package-" + language)
                configured = run("cmake", "-S", os.path.join(SOURCE, "examples", language), "-B", build,
                                 "-DCMAKE_PREFIX_PATH=" + self.prefix)
                self.assertEqual(configured.returncode, 0, configured.stdout + configured.stderr)
                built = run("cmake", "--build", build)
                self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
                self.post_with(os.path.join(build, program), ["found", "by", "cmake", language])

    def test_examples_through_pkg_config(self):
        environment = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.prefix, "lib", "pkgconfig"))
        flags = run("pkg-config", "--cflags", "--libs", "zovozudoz", env=environment)
        self.assertEqual(flags.returncode, 0, flags.stderr)
        for compiler, standard, source in (("cc", "-std=c11", "c/host.c"), ("c++", "-std=c++11", "cpp/host.cpp")):
            with self.subTest(source):
                program = os.path.join(self.scratch, "pkg-config-" + os.path.basename(source) + ".out")
                built = run(compiler, standard, os.path.join(SOURCE, "examples", source), "-o", program,
                            *flags.stdout.split())
                self.assertEqual(built.returncode, 0, built.stderr)
                self.post_with(program, ["found", "by", "pkg-config", os.path.dirname(source)])

    def test_python_example_through_the_installed_module(self):
        # Debian's interpreter, the module from the prefix, and the library it
        # finds beside itself there: no path given.
        reply = os.path.join(self.scratch, "reply-python.xml")
        status = "found by python: h\u00e9llo \U0001F600"
        environment = dict(os.environ, PYTHONPATH=os.path.join(self.prefix, "lib", "python3", "dist-packages"),
                           PYTHONDONTWRITEBYTECODE="1")
        environment.pop("ZOVOZUDOZ_LIBRARY", None)
        result = run("/usr/bin/python3", os.path.join(SOURCE, "examples", "python", "host.py"), "ana", "secret",
                     status, reply, "127.0.0.1:%d" % self.port, env=environment)
        self.assertEqual((result.returncode, result.stdout), (0, "999: the exchange ran to its end\n"),
                         result.stderr)
        with urllib.request.urlopen("http://127.0.0.1:%d/statuses.xml" % self.port, timeout=10) as latest:
            self.assertIn("<text>%s</text>" % status, latest.read().decode())
        where = run("/usr/bin/python3", "-c", "import zovozudoz; print(zovozudoz.load().path)", env=environment)
        self.assertEqual(where.stdout.strip(), os.path.join(self.prefix, "lib", "libZovozuDOZ.so.1"), where.stderr)

    def test_nothing_installed_points_into_the_build(self):
        for folder, _, files in os.walk(self.prefix):
            for name in files:
                path = os.path.join(folder, name)
                if os.path.islink(path):
                    continue
                with open(path, "rb") as f:
                    content = f.read()
                for tree in (BUILD, SOURCE):
                    self.assertNotIn(os.path.realpath(tree).encode(), content, path)


if __name__ == "__main__":
    unittest.main()
