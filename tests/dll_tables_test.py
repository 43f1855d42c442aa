"""ZovozuDOZ.dll's export and import tables, read from the built file with
the toolchain's objdump: exactly the five exports at their ordinals, under
the platform compiler's names, the variable as data, and imports from the
internet library, the kernel and the C runtime only; and what each import
library holds, read with llvm-readobj."""

import os
import re
import subprocess
import unittest

DLL = os.environ["ZOVOZU_DLL"]
OBJDUMP = os.environ.get("ZOVOZU_OBJDUMP", "x86_64-w64-mingw32-objdump")
READOBJ = os.environ.get("ZOVOZU_LLVM_READOBJ", "llvm-readobj")
MAX_BYTES = int(os.environ.get("ZOVOZU_DLL_MAX_BYTES", "0"))  # 0: no bound

# The names the platform's own C++ compiler gives the sample exports, per
# width (as clang for *-windows-msvc emits them for the public header).
EXPORTS = {
    "pei-i386": {
        1: "NorrikSend",
        2: "??0CZOVOZUDOZ@@QAE@XZ",  # CZOVOZUDOZ::CZOVOZUDOZ()
        3: "??4CZOVOZUDOZ@@QAEAAV0@ABV0@@Z",  # CZOVOZUDOZ::operator=(const CZOVOZUDOZ&)
        4: "?fnZOVOZUDOZ@@YAHXZ",  # fnZOVOZUDOZ()
        5: "?nZOVOZUDOZ@@3HA",  # nZOVOZUDOZ
    },
    "pei-x86-64": {
        1: "NorrikSend",
        2: "??0CZOVOZUDOZ@@QEAA@XZ",
        3: "??4CZOVOZUDOZ@@QEAAAEAV0@AEBV0@@Z",
        4: "?fnZOVOZUDOZ@@YAHXZ",
        5: "?nZOVOZUDOZ@@3HA",
    },
}
# GCC's names for the same, which the header gives GCC hosts.
GCC_NAMES = {2: "_ZN10CZOVOZUDOZC1Ev", 3: "_ZN10CZOVOZUDOZaSERKS_", 4: "_Z11fnZOVOZUDOZv", 5: "nZOVOZUDOZ"}
# What the sender calls, by name.
PLATFORM_CALLS = {
    "wininet.dll": {"InternetOpenW", "InternetSetOptionW", "InternetConnectW", "HttpOpenRequestW", "HttpAddRequestHeadersW",
                    "HttpSendRequestExW", "InternetWriteFile", "HttpEndRequestW", "HttpQueryInfoW", "InternetReadFile",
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
        cls.format = re.search(r"file format (\S+)", cls.private).group(1)
        cls.names = EXPORTS[cls.format]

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
        self.assertEqual(by_ordinal, self.names)
        self.assertEqual(sorted(rvas), [1, 2, 3, 4, 5])

    def test_functions_are_code_and_the_variable_is_data(self):
        _, rvas = self.exports()
        for ordinal in (1, 2, 3, 4):
            name, flags = self.section_of(rvas[ordinal])
            self.assertEqual(name, ".text", self.names[ordinal])
            self.assertIn("CODE", flags)
        name, flags = self.section_of(rvas[5])
        self.assertIn(name, (".data", ".bss"))
        self.assertNotIn("CODE", flags)

    def import_members(self, library):
        """(type, name type, symbol) of each short import member."""
        listing = subprocess.run([READOBJ, "--coff-imports", library], check=True, capture_output=True,
                                 text=True).stdout
        members = set()
        for block in listing.split("Format: COFF-import-file")[1:]:
            kind = re.search(r"^Type: (\w+)", block, re.M).group(1)
            name_type = re.search(r"^Name type: (\w+)", block, re.M).group(1)
            symbol = re.search(r"^Symbol: __imp_(\S+)", block, re.M).group(1)
            members.add((kind, name_type, symbol))
        return members

    def test_import_libraries_in_the_short_form_every_linker_reads(self):
        # i686 symbols carry the C prefix "_" unless decorated by C++; the
        # import is by name, the prefix taken off for NorrikSend.
        i686 = self.format == "pei-i386"
        prefix = "_" if i686 else ""
        by_name = {("code", "noprefix" if i686 else "name", prefix + "NorrikSend")}
        by_name |= {("code", "name", self.names[ordinal]) for ordinal in (2, 3, 4)}
        by_name.add(("data", "name", self.names[5]))
        by_ordinal = {("code", "ordinal", prefix + GCC_NAMES[ordinal]) for ordinal in (2, 3, 4)}
        by_ordinal.add(("data", "ordinal", prefix + GCC_NAMES[5]))
        self.assertEqual(self.import_members(self.import_library("ZovozuDOZ.lib")), by_name)
        self.assertEqual(self.import_members(self.import_library("libZovozuDOZ.dll.a")), by_name | by_ordinal)

    def import_library(self, name):
        here = os.path.dirname(DLL)
        for folder in (here, os.path.join(here, "..", "sender")):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                return path
        self.fail("no %s beside %s" % (name, DLL))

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
