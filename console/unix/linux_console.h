// What only the Linux console has: a speaker, a font with a known glyph
// list and a readable shift state. Elsewhere every call finds no console.
#pragma once

#include "console/vt/glyphs.h"

namespace con {

// True when fd is a Linux virtual console.
bool linux_console_detect(int fd);

// Marks in limits the glyphs the console's font lacks. A font whose map
// does not fit counts as having every glyph.
void linux_console_font(int fd, GlyphLimits& limits);

// The console's modifier bits (KG_SHIFT, KG_CTRL ...), -1 when unknown.
int linux_console_shift_state(int fd);

// Starts a speaker tone of hz, 0 stops it; false when there is no speaker.
bool linux_console_tone(int fd, int hz);

}  // namespace con
