// Mouse reports as terminals send them, in the SGR form (mode 1006) and the
// old X10 form: which of them is a left button press, and at which cell.
// Pure, so every form is table-tested without a terminal.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

struct MouseReport {
  bool left_press = false;  // the left button went down (any Shift, Alt, Ctrl)
  int col = 0, row = 0;     // screen cell, from 1
};

// ESC [ < b ; x ; y M for a press, m for a release: params are the bytes
// between the '<' and the final. False when they are not three numbers.
bool sgr_mouse_report(const uint8_t* params, std::size_t n, uint8_t final, MouseReport& out);

// ESC [ M b x y: three bytes, each 32 more than its value; a button of 3
// is a release.
MouseReport x10_mouse_report(uint8_t b, uint8_t x, uint8_t y);

}  // namespace con
