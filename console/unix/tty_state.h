// The Unix backend's state and the calls its files share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/pc/backend.h"
#include "console/pc/viewport.h"
#include "console/unix/signals.h"
#include "console/vt/frame.h"
#include "console/vt/keydecode.h"

namespace con {

// Application cursor and keypad mode (terminfo's smkx and rmkx): st sends its editing keys as
// control functions in numeric keypad mode (Del as CSI P), the usual sequences only in application mode.
inline constexpr char kKeypadOn[] = "\x1b[?1h\x1b=";
inline constexpr char kKeypadOff[] = "\x1b[?1l\x1b>";

// Mouse button presses and releases (1000) in SGR encoding (1006) and bracketed paste (2004), each way in one sequence.
inline constexpr char kPointerOn[] = "\x1b[?1000;1006;2004h";
inline constexpr char kPointerOff[] = "\x1b[?1000;1006;2004l";

struct Tty {
  int fd = -1;  // non-blocking: every wait is a poll that signals wake
  RawMode raw;
  bool vt = false;  // the Linux console, with its speaker
  View view;
  Mirror mirror;
  OutBuf out;  // after a write cut short, what the terminal has not taken
  const uint8_t* cells = nullptr;  // the console's screen, for redraws
  int cur_col = 1, cur_row = 1;
  KeyDecoder decoder;
  uint8_t in[1 << 14];  // bytes read, decoded up to in_pos
  std::size_t in_pos = 0, in_len = 0;
  InputEvent queue[2 * kDecoderMaxEvents];  // a timeout's events, and a byte's
  int queued = 0;
  bool break_typed = false;  // Ctrl+C among the keys read ahead in a pause
  bool pointer = false;     // the editor wants mouse reports and bracketed paste
  bool pointer_on = false;  // ... and they are switched on now
  bool kitty = false;     // the terminal has kitty's keyboard enhancement
  bool kitty_on = false;  // ... and it is switched on now
  long asked_ms = 0;       // when the last start-up question went out
  char32_t glyphs[256];   // what the codes are drawn as, when not their glyphs
  uint8_t at_notice[kScreenBytes];  // the cells as they were when the notice came
};

extern Tty g_tty;

// way_out.cpp
[[noreturn]] void end_by_signal();
[[noreturn]] void terminal_lost();
[[noreturn]] void end_by_break();
void restore_terminal();

// backend.cpp: b through the decoder, its events queued.
void decode_byte(uint8_t b);

}  // namespace con
