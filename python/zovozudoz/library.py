"""Finding and loading the library, and the system's conversion to the ANSI
code page beside it: on Windows the system's own, elsewhere the platform
stand-in's, which libZovozuDOZ brings with it."""

import ctypes
import os
import sys

WINDOWS = sys.platform == "win32"
NAME = "ZovozuDOZ.dll" if WINDOWS else "libZovozuDOZ.so.1"
ENVIRONMENT = "ZOVOZUDOZ_LIBRARY"
# Every wide text as the library reads it: UTF-16-LE bytes with a terminator.
WIDE = ctypes.c_char_p


def _candidates():
    """Where an installed library lies: in the tree this package was installed
    into, if it is there (PREFIX/lib/python3/dist-packages/zovozudoz next to
    PREFIX/lib, or python/zovozudoz next to a Windows zip's bin), else where
    the system's loader finds it."""
    here = os.path.dirname(os.path.abspath(__file__))
    if WINDOWS:
        beside = [os.path.join(os.path.dirname(os.path.dirname(here)), "bin", NAME)]
    else:
        lib = os.path.normpath(os.path.join(here, os.pardir, os.pardir, os.pardir))
        beside = [os.path.join(lib, NAME)]
        if os.path.isdir(lib):
            beside += [os.path.join(lib, entry, NAME) for entry in sorted(os.listdir(lib))]
    return [path for path in beside if os.path.isfile(path)] + [NAME]


class Library:
    """One loaded library: NorrikSend, and the platform's operations that the
    package needs (the conversion, and on the stand-in its controls)."""

    def __init__(self, path):
        self.path = path
        self.dll = ctypes.CDLL(path)
        try:
            self.norrik_send = self.dll.NorrikSend
        except AttributeError:
            self.norrik_send = self.dll[1]  # the export's ordinal
        self.norrik_send.argtypes = [WIDE, WIDE, WIDE, WIDE]
        self.norrik_send.restype = ctypes.c_int
        # The stand-in's operations are found through the library, which
        # loaded them: the same instance that NorrikSend calls.
        system = ctypes.WinDLL("kernel32") if WINDOWS else self.dll
        self.wide_to_ansi = system.WideCharToMultiByte
        self.wide_to_ansi.argtypes = [ctypes.c_uint, ctypes.c_uint32, WIDE, ctypes.c_int, ctypes.c_char_p,
                                      ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(ctypes.c_int)]
        self.wide_to_ansi.restype = ctypes.c_int
        self.get_acp = system.GetACP
        self.get_acp.argtypes = []
        self.get_acp.restype = ctypes.c_uint
        if not WINDOWS:
            self.add_route = self.dll.ZovozuPlatformAddRoute
            self.add_route.argtypes = [ctypes.c_char_p]
            self.add_route.restype = ctypes.c_int
            self.clear_routes = self.dll.ZovozuPlatformClearRoutes
            self.clear_routes.argtypes = []
            self.clear_routes.restype = None
            self.set_code_page = self.dll.ZovozuPlatformSetCodePage
            self.set_code_page.argtypes = [ctypes.c_uint]
            self.set_code_page.restype = ctypes.c_int


_loaded = None


def load(path=None):
    """Loads the library at `path`, or (without one) the file that
    ZOVOZUDOZ_LIBRARY names, or the installed one; the functions of this
    package use it from then on. OSError, saying where it looked, when there
    is none."""
    global _loaded
    path = path or os.environ.get(ENVIRONMENT)
    tried = [os.fspath(path)] if path else list(_candidates())
    errors = []
    for candidate in tried:
        try:
            _loaded = Library(candidate)
            return _loaded
        except OSError as error:
            errors.append(str(error))
    raise OSError("%s could not be loaded (%s); install it, or name the file with zovozudoz.load(path) or in %s"
                  % (NAME, "; ".join(errors[:3]), ENVIRONMENT))


def loaded():
    """The library in use, loaded on first need."""
    return _loaded or load()


def wide(text):
    """The text as the library reads a wide string."""
    return text.encode("utf-16-le", "surrogatepass") + b"\0\0"
