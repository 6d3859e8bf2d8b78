// The reference of bench_startup: a bare Xlib program that maps one plain window of the size
// given (startup_bare_window WIDTH HEIGHT) on DISPLAY and waits until it is ended.
#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
  const int w = argc > 1 ? std::atoi(argv[1]) : 0, h = argc > 2 ? std::atoi(argv[2]) : 0;
  if (w <= 0 || h <= 0) {
    std::fprintf(stderr, "usage: startup_bare_window WIDTH HEIGHT\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) return 1;
  const int screen = DefaultScreen(dpy);
  const Window window = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, unsigned(w), unsigned(h), 0,
                                            BlackPixel(dpy, screen), WhitePixel(dpy, screen));
  XStoreName(dpy, window, "startup_bare_window");
  XSelectInput(dpy, window, ExposureMask);
  XMapWindow(dpy, window);
  XFlush(dpy);
  for (XEvent e;;) XNextEvent(dpy, &e);
}
