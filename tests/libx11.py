"""Xlib (and its extensions) through ctypes, for the small X clients of the
tests: a library with the functions a client uses declared from a table of
name: (result type, argument types)."""
import ctypes
import ctypes.util


def declared(prototypes, name="X11"):
    """The shared library `name` (as ctypes.util.find_library finds it), each
    function of `prototypes` given its result and argument types."""
    library = ctypes.CDLL(ctypes.util.find_library(name))
    for function, (result, args) in prototypes.items():
        getattr(library, function).restype = result
        getattr(library, function).argtypes = args
    return library
