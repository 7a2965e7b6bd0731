/*
 * Switches a terminal to raw mode and back; the save must come first, since both other steps work
 * from the saved modes.
 */
#include "console/unix/raw_mode.h"

namespace con {

bool raw_mode_save(RawMode& m, int fd) {
  m.fd = fd;
  m.on = false;
  return tcgetattr(fd, &m.saved) == 0;
}

bool raw_mode_enter(RawMode& m) {
  termios raw = m.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  // A blocking read returns once one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(m.fd, TCSANOW, &raw) == 0) m.on = true;
  return m.on;
}

void raw_mode_restore(RawMode& m, bool drain) {
  if (m.on) tcsetattr(m.fd, drain ? TCSADRAIN : TCSANOW, &m.saved);
  // A second restore then does nothing.
  m.on = false;
}

}  // namespace con
