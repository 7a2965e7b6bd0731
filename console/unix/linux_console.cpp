// What only the Linux console has: a speaker, a font with a known glyph
// list and a readable shift state.
#include "console/unix/tty_state.h"

#ifdef __linux__
#include <linux/kd.h>
#include <linux/tiocl.h>
#include <sys/ioctl.h>
#endif

namespace con {

#ifdef __linux__

// The PC speaker's timer runs at this rate; a tone of hz divides it by hz.
constexpr int kSpeakerClockHz = 1193180;

bool linux_console_detect(int fd) {
  int mode = 0;
  return ioctl(fd, KDGETMODE, &mode) == 0;
}

void linux_console_font(int fd, GlyphLimits& limits) {
  static unipair pairs[8192];
  static char32_t font[8192];
  unimapdesc d{};
  d.entry_ct = static_cast<unsigned short>(sizeof pairs / sizeof pairs[0]);
  d.entries = pairs;
  if (ioctl(fd, GIO_UNIMAP, &d) != 0 || d.entry_ct > sizeof pairs / sizeof pairs[0]) return;
  for (unsigned i = 0; i < d.entry_ct; ++i) font[i] = pairs[i].unicode;
  glyphs_font_has(limits, font, d.entry_ct);
}

int linux_console_shift_state(int fd) {
  char arg = TIOCL_GETSHIFTSTATE;
  if (ioctl(fd, TIOCLINUX, &arg) != 0) return -1;
  return static_cast<unsigned char>(arg);
}

bool linux_console_tone(int fd, int hz) {
  return ioctl(fd, KIOCSOUND, hz > 0 ? kSpeakerClockHz / hz : 0) == 0;
}

#else

bool linux_console_detect(int) { return false; }
void linux_console_font(int, GlyphLimits&) {}
int linux_console_shift_state(int) { return -1; }
bool linux_console_tone(int, int) { return false; }

#endif

}  // namespace con
