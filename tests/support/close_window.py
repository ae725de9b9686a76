#!/usr/bin/env python3
"""Asks X windows to close as a click on their close button does: sends each
the window manager's WM_DELETE_WINDOW request (a WM_PROTOCOLS client message).

Usage: close_window.py WINDOW_ID...   (the display comes from DISPLAY)
"""
import ctypes
import sys

CLIENT_MESSAGE = 33  # the X event type


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    # XEvent is 24 longs whatever the event.
    _fields_ = [("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


def main(ids):
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("close_window.py: cannot open the display")
    for window in ids:
        event = Event()
        event.client.type = CLIENT_MESSAGE
        event.client.window = window
        event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.client.format = 32
        event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        if not x.XSendEvent(display, window, False, 0, ctypes.byref(event)):
            sys.exit("close_window.py: cannot send to window %d" % window)
    x.XFlush(display)
    x.XCloseDisplay(display)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main([int(arg, 0) for arg in sys.argv[1:]])
