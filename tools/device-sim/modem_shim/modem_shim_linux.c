/* Preloaded into the uploader when it talks to the simulated device. A pseudo-terminal has no
 * modem lines, so the kernel refuses TIOCMGET and friends and the uploader logs an OS error that
 * a real USB serial adapter never causes. This keeps a set of pretend modem lines instead.
 * Linux only: it recognises the slave side of a pseudo-terminal by its device number. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

typedef int (*ioctl_function)(int, unsigned long, ...);

/* Unix98 pseudo-terminal slaves use majors 136 to 143. */
enum { kFirstPtySlaveMajor = 136, kLastPtySlaveMajor = 143 };

/* The uploader opens one port, so one set of lines is enough. Carrier, DSR and CTS stay up as
 * on a connected adapter. */
static int modem_lines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CD;

static int is_pty_slave(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
  const unsigned int device_major = major(st.st_rdev);
  return device_major >= kFirstPtySlaveMajor && device_major <= kLastPtySlaveMajor;
}

static int is_modem_request(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);

  if (is_modem_request(request) && is_pty_slave(fd)) {
    int* lines = argument;
    if (lines == NULL) {
      errno = EFAULT;
      return -1;
    }
    switch (request) {
      case TIOCMGET:
        *lines = modem_lines;
        break;
      case TIOCMSET:
        modem_lines = *lines;
        break;
      case TIOCMBIS:
        modem_lines |= *lines;
        break;
      case TIOCMBIC:
        modem_lines &= ~*lines;
        break;
    }
    return 0;
  }

  static ioctl_function real_ioctl;
  if (real_ioctl == NULL) real_ioctl = (ioctl_function)dlsym(RTLD_NEXT, "ioctl");
  if (real_ioctl == NULL) {
    errno = ENOSYS;
    return -1;
  }
  return real_ioctl(fd, request, argument);
}
