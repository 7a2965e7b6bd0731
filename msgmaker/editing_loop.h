// The editing loop: keys, clicks and pastes until F10.
#pragma once

#include <cstdint>

namespace mm {

// The edge beep.
void bump();
void editing_loop();

// What the loop does with one code, shared by the mouse and the paste:
// the code stored in the cell at the editing position as ESC then that
// key stores it, then a step forward (the edge beep in the last cell).
void enter_literal(uint8_t code);
// ESC: the next key (or chart click) is entered literally.
void escape_key();
// An extended key by its scan code, as after a 0 from read_key.
void extended_key(uint8_t scan);

}  // namespace mm
