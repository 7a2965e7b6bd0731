// Built where there is no Linux console: no speaker (the bell rings
// instead), no font map, no shift state.
#include "console/unix/tty_state.h"

namespace con {

bool linux_console_detect(int) { return false; }
void linux_console_font(int, GlyphLimits&) {}
int linux_console_shift_state(int) { return -1; }
bool linux_console_tone(int, int) { return false; }

}  // namespace con
