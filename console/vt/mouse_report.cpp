/*
 * Reduces both mouse report forms to one MouseReport, sharing a single button test; the SGR parser
 * can reject its input, the X10 one cannot.
 */
#include "console/vt/mouse_report.h"

namespace con {
namespace {

// Button bits: 0-1 the button (3: released), 4, 8, 16 Shift, Alt, Ctrl,
// 32 motion, 64 the wheel and buttons 4-7, 128 buttons 8-11.
constexpr int kButtonBits = 3, kMotion = 32, kWheel = 64, kExtra = 128;

// Modifier bits are left out of the mask: 20 (Shift and Ctrl) passes, 32 (motion) does not.
bool is_left_press(int b) { return (b & (kButtonBits | kMotion | kWheel | kExtra)) == 0; }

}  // namespace

bool sgr_mouse_report(const uint8_t* p, std::size_t n, uint8_t final, MouseReport& out) {
  out = MouseReport{};
  if (final != 'M' && final != 'm') return false;
  int v[3] = {0, 0, 0};
  int field = 0;
  bool digits = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      // Further digits are dropped once the value reaches 100000, so it stays below 1000000 and
      // cannot overflow.
      if (v[field] < 100000) v[field] = v[field] * 10 + (p[i] - '0');
      digits = true;
    } else if (p[i] == ';' && digits && field < 2) {
      ++field;
      digits = false;
    } else {
      return false;
    }
  }
  // An empty last field, as in "0;5;", fails here.
  if (field != 2 || !digits) return false;
  out.left_press = final == 'M' && is_left_press(v[0]) && v[1] >= 1 && v[2] >= 1;
  out.col = v[1];
  out.row = v[2];
  return true;
}

MouseReport x10_mouse_report(uint8_t b, uint8_t x, uint8_t y) {
  MouseReport r;
  // A byte ends at 255, so cells stop at 223.
  const int button = b - 32, col = x - 32, row = y - 32;
  r.left_press = button >= 0 && is_left_press(button) && col >= 1 && row >= 1;
  r.col = col;
  r.row = row;
  return r;
}

}  // namespace con
