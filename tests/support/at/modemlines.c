/* Modem lines for a pseudo-terminal, preloaded into a PC's serial program (LD_PRELOAD).

   A pty has no modem-control lines: ioctl TIOCMBIC/TIOCMBIS/TIOCMSET/TIOCMGET on it fails with
   ENOTTY, and gsmlib (gsmctl, gsmsendsms, gsmpb, gsmsmsstore) gives up at once ("clearing DTR
   failed", errno 25) when it toggles DTR on opening its device. Here those four requests, and
   only when the device itself refused them with ENOTTY, succeed as on a serial port whose lines
   are not wired (TIOCMGET reads DTR, RTS, CTS, DSR and DCD on). Every other ioctl, and every
   byte on the line, is the program's own: nothing answers in the handset's place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <sys/ioctl.h>

int ioctl(int fd, unsigned long req, ...) {
  va_list ap;
  va_start(ap, req);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  static int (*real)(int, unsigned long, ...);
  if (!real) real = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
  int r = real(fd, req, arg);
  if (r < 0 && errno == ENOTTY && (req == TIOCMBIC || req == TIOCMBIS || req == TIOCMSET || req == TIOCMGET)) {
    if (req == TIOCMGET && arg) *(int*)arg = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
    return 0;
  }
  return r;
}
