// The start-up questions asked on the terminal itself: one round trip for kitty's keyboard, UTF-8 and repeats, then
// for a UTF-8 terminal those that find the glyphs drawn two cells wide. Silence costs one wait.
#pragma once

#include "console/vt/frame.h"
#include "console/vt/probe.h"

namespace con {

// What the answers told.
struct TerminalTraits {
  bool utf8 = true;    // decodes UTF-8
  bool rep = false;    // repeats the last glyph (CSI n b)
  bool rep_wide = false;  // ... one beyond ASCII too
  bool kitty = false;  // has kitty's keyboard enhancement
  GlyphLimits limits;  // the glyphs it draws two cells wide
  bool wide = false;   // ... and there are some
  int reports_due = 0; // cursor reports asked for that have not come yet
  int attributes_due = 0;  // ... and attributes answers
  long asked_ms = 0;   // when the last question went out, on clock_ms()
};

// Asks on fd, a terminal of term_cols columns: the questions go into out, sent by send(out), which ends the program
// when the terminal is gone. Bytes typed meanwhile go to typed, unchanged; the caller erases the probe's line.
TerminalTraits probe_terminal(int fd, int term_cols, OutBuf& out, void (*send)(OutBuf&), TypedAhead& typed);

}  // namespace con
