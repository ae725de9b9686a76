#!/usr/bin/env python3
"""Prints the red, green and blue of pixels of an X window as it shows now, one
"R G B" line a point, so that a test can wait for what a window shows.

Usage: window_pixels.py WINDOW_ID X,Y...   (the display comes from DISPLAY)
"""
import ctypes
import sys

Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


def main(window, points):
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XGetImage.restype = ctypes.c_void_p
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    # XGetPixel and XDestroyImage are macros; these are their functions.
    x.XGetPixel.restype = ctypes.c_ulong
    x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x.XDestroyImage.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("window_pixels.py: cannot open the display")
    for px, py in points:
        # One pixel at a time: a window partly off the screen cannot be read whole.
        image = x.XGetImage(display, window, px, py, 1, 1, ALL_PLANES, Z_PIXMAP)
        if not image:
            sys.exit("window_pixels.py: cannot read %d,%d of window %d" % (px, py, window))
        pixel = x.XGetPixel(image, 0, 0)
        x.XDestroyImage(image)
        # The 24-bit TrueColor visual of Xvfb: 0xRRGGBB.
        print((pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255)
    x.XCloseDisplay(display)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(int(sys.argv[1], 0), [tuple(int(v) for v in arg.split(",")) for arg in sys.argv[2:]])
