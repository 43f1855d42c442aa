"""ZovozuDOZ.dll's export and import tables, read from the built file with
the toolchain's objdump: exactly the five exports at their ordinals, the
variable as data, and imports from the internet library, the kernel and the
C runtime only."""

import os
import re
import subprocess
import unittest

DLL = os.environ["ZOVOZU_DLL"]
OBJDUMP = os.environ.get("ZOVOZU_OBJDUMP", "x86_64-w64-mingw32-objdump")
MAX_BYTES = int(os.environ.get("ZOVOZU_DLL_MAX_BYTES", "0"))  # 0: no bound

EXPORTS = {
    1: "NorrikSend",
    2: "_ZN10CZOVOZUDOZC1Ev",  # CZOVOZUDOZ::CZOVOZUDOZ()
    3: "_ZN10CZOVOZUDOZaSERKS_",  # CZOVOZUDOZ::operator=(const CZOVOZUDOZ&)
    4: "_Z11fnZOVOZUDOZv",  # fnZOVOZUDOZ()
    5: "nZOVOZUDOZ",
}
# What the sender calls, by name.
PLATFORM_CALLS = {
    "wininet.dll": {"InternetOpenW", "InternetConnectW", "HttpOpenRequestW", "HttpAddRequestHeadersW",
                    "HttpSendRequestExW", "InternetWriteFile", "HttpEndRequestW", "InternetReadFile",
                    "InternetCloseHandle"},
    "kernel32.dll": {"WideCharToMultiByte", "CreateFileW", "WriteFile", "CloseHandle", "DeleteFileW", "lstrlenW"},
    "msvcrt.dll": {"_snwprintf", "calloc", "realloc", "free"},
}


def objdump(*args):
    return subprocess.run([OBJDUMP, *args], check=True, capture_output=True, text=True).stdout


class DllTablesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.private = objdump("-p", DLL)
        cls.image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", cls.private, re.M).group(1), 16)

    def exports(self):
        base = int(re.search(r"Ordinal Base (\d+)", self.private).group(1))
        names = self.private.split("[Ordinal/Name Pointer] Table")[1]
        by_ordinal = {}
        for index, name in re.findall(r"^\s+\[\s*(\d+)\] (\S+)$", names, re.M):
            by_ordinal[int(index) + base] = name
        rvas = {int(ordinal): int(rva, 16)
                for ordinal, rva in re.findall(r"\+base\[\s*(\d+)\]\s+([0-9a-fA-F]+) Export RVA", self.private)}
        return by_ordinal, rvas

    def imports(self):
        tables = {}
        for block in self.private.split("DLL Name: ")[1:]:
            lines = block.splitlines()
            names = set()
            for line in lines[2:]:
                fields = line.split()
                if len(fields) != 3:
                    break
                names.add(fields[2])
            tables[lines[0].strip().lower()] = names
        return tables

    def section_of(self, rva):
        for name, size, vma, flags in re.findall(
                r"^\s*\d+ (\S+)\s+([0-9a-f]+)\s+([0-9a-f]+)\s+\S+\s+\S+\s+\S+\n\s+(.*)$", objdump("-h", DLL), re.M):
            start = int(vma, 16) - self.image_base
            if start <= rva < start + int(size, 16):
                return name, flags
        return None, ""

    def test_exactly_the_five_exports_at_their_ordinals(self):
        by_ordinal, rvas = self.exports()
        self.assertEqual(by_ordinal, EXPORTS)
        self.assertEqual(sorted(rvas), [1, 2, 3, 4, 5])

    def test_functions_are_code_and_the_variable_is_data(self):
        _, rvas = self.exports()
        for ordinal in (1, 2, 3, 4):
            name, flags = self.section_of(rvas[ordinal])
            self.assertEqual(name, ".text", EXPORTS[ordinal])
            self.assertIn("CODE", flags)
        name, flags = self.section_of(rvas[5])
        self.assertIn(name, (".data", ".bss"))
        self.assertNotIn("CODE", flags)
        # The import library has no call thunk for the variable, only its
        # import slot, as for data.
        symbols = subprocess.run([OBJDUMP.replace("objdump", "nm"), self.import_library()],
                                 check=True, capture_output=True, text=True).stdout
        self.assertRegex(symbols, r"I _+imp_+nZOVOZUDOZ\b")
        self.assertNotRegex(symbols, r" T _*nZOVOZUDOZ\b")
        self.assertRegex(symbols, r" T _*NorrikSend\b")

    def import_library(self):
        here = os.path.dirname(DLL)
        for folder in (here, os.path.join(here, "..", "sender")):
            path = os.path.join(folder, "libZovozuDOZ.dll.a")
            if os.path.exists(path):
                return path
        self.fail("no libZovozuDOZ.dll.a beside " + DLL)

    def test_imports_the_internet_library_the_kernel_and_the_c_runtime_only(self):
        tables = self.imports()
        self.assertEqual(set(tables), set(PLATFORM_CALLS))
        for dll, calls in PLATFORM_CALLS.items():
            self.assertLessEqual(calls, tables[dll], dll)
        self.assertEqual(tables["wininet.dll"], PLATFORM_CALLS["wininet.dll"])

    def test_size(self):
        size = os.path.getsize(DLL)
        print("%s: %d bytes" % (os.path.basename(DLL), size))
        self.assertEqual(objdump("--syms", DLL).count("[ "), 0, "not stripped")
        if MAX_BYTES:
            self.assertLessEqual(size, MAX_BYTES)


if __name__ == "__main__":
    unittest.main()
