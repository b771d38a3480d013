// Times, from outside the program, how long a click or key takes to change the pixels of an X
// window: the X server's own damage reports say when something was drawn, and the pixels of a
// patch are read back to see whether it changed. Nothing in the program is asked.
//
//   frame_timer WINDOW < commands
//
// Commands, one per line (coordinates are the window's):
//   click LABEL X Y PX PY PW PH   click at X,Y; time until the patch PX,PY PWxPH changes
//   key LABEL KEYSYM PX PY PW PH  the same for a key (a keysym name: n, Escape, Return)
//   press X Y | type KEYSYM       a click or key that is not timed
//   sleep SECONDS
// Each timed command prints "LABEL ms" (or "LABEL timeout" after 2 s) and the monotonic clock's
// time of the input, in ms, to line it up with a profile (perf record -k CLOCK_MONOTONIC). A patch
// counts as changed once a tenth of its pixels differ by more than 48 in the sum of their channels.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static Window win;
static Damage damage;
static int damageEvent;

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static XImage* grab(int x, int y, int w, int h) {
  return XGetImage(dpy, win, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
}

static int changed(XImage* a, XImage* b) {
  long differing = 0;
  for (int y = 0; y < a->height; ++y)
    for (int x = 0; x < a->width; ++x) {
      unsigned long p = XGetPixel(a, x, y), q = XGetPixel(b, x, y);
      int d = 0;
      for (int s = 0; s < 24; s += 8)
        d += abs((int)((p >> s) & 255) - (int)((q >> s) & 255));
      if (d > 48) ++differing;
    }
  return differing * 10 >= (long)a->width * a->height;
}

static void drainDamage(void) {
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
  }
  XDamageSubtract(dpy, damage, None, None);
  XSync(dpy, False);
}

// Waits for damage reports until the patch differs from `before`; returns the time or -1.
static double waitForChange(XImage* before, int px, int py, int pw, int ph, double start) {
  int fd = ConnectionNumber(dpy);
  for (;;) {
    double left = start + 2000.0 - nowMs();
    if (left <= 0) return -1;
    if (!XPending(dpy)) {
      struct pollfd p = {fd, POLLIN, 0};
      poll(&p, 1, (int)left + 1);
    }
    int damaged = 0;
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == damageEvent + XDamageNotify) damaged = 1;
    }
    if (!damaged) continue;
    double at = nowMs();
    XDamageSubtract(dpy, damage, None, None);
    XImage* after = grab(px, py, pw, ph);
    int differs = after && changed(before, after);
    if (after) XDestroyImage(after);
    if (differs) return at - start;
  }
}

static void moveTo(int x, int y) {
  XWarpPointer(dpy, None, win, 0, 0, 0, 0, x, y);
  XSync(dpy, False);
}

static void clickAt(int x, int y) {
  moveTo(x, y);
  usleep(30000);
  XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
}

static void tap(const char* name) {
  KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(name));
  if (!code) {
    fprintf(stderr, "no key %s\n", name);
    return;
  }
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  XFlush(dpy);
}

int main(int argc, char** argv) {
  if (argc != 2 || !(dpy = XOpenDisplay(NULL))) {
    fprintf(stderr, "usage: frame_timer WINDOW (with DISPLAY set)\n");
    return 2;
  }
  win = (Window)strtoul(argv[1], NULL, 0);
  int error, a, b;
  if (!XDamageQueryExtension(dpy, &damageEvent, &error) ||
      !XTestQueryExtension(dpy, &a, &b, &a, &b)) {
    fprintf(stderr, "the X server lacks DAMAGE or XTEST\n");
    return 2;
  }
  damage = XDamageCreate(dpy, win, XDamageReportNonEmpty);
  char line[512], label[128], what[64];
  int x, y, px, py, pw, ph;
  double seconds;
  setvbuf(stdout, NULL, _IOLBF, 0);
  while (fgets(line, sizeof line, stdin)) {
    if (sscanf(line, "click %127s %d %d %d %d %d %d", label, &x, &y, &px, &py, &pw, &ph) == 7 ||
        sscanf(line, "key %127s %63s %d %d %d %d", label, what, &px, &py, &pw, &ph) == 6) {
      int isClick = line[0] == 'c';
      if (isClick) moveTo(x, y);
      usleep(30000);
      drainDamage();
      XImage* before = grab(px, py, pw, ph);
      if (!before) {
        printf("%s nopatch\n", label);
        continue;
      }
      double start = nowMs();
      if (isClick) {
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XFlush(dpy);
      } else {
        tap(what);
      }
      double ms = waitForChange(before, px, py, pw, ph, start);
      XDestroyImage(before);
      if (ms < 0)
        printf("%s timeout %.3f\n", label, start);
      else
        printf("%s %.2f %.3f\n", label, ms, start);
    } else if (sscanf(line, "press %d %d", &x, &y) == 2) {
      clickAt(x, y);
    } else if (sscanf(line, "type %63s", what) == 1) {
      tap(what);
    } else if (sscanf(line, "sleep %lf", &seconds) == 1) {
      drainDamage();
      usleep((useconds_t)(seconds * 1e6));
      drainDamage();
    } else if (line[0] != '\n' && line[0] != '#') {
      fprintf(stderr, "unknown command: %s", line);
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
