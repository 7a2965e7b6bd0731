// The start-up screen of the editor (title, key help, ruler, line numbers,
// chart, window) and the window's cells straight in the screen.
#pragma once

#include <cstdint>

namespace mm {

// The key help at the top left, one line a row from kHelpTop, and the key
// each line names (a code, or 0 and a scan code).
struct HelpLine {
  const char* text;
  uint8_t code, scan;
};
constexpr int kHelpCount = 6;
extern const HelpLine kHelpLines[kHelpCount];

uint16_t choose_screen_base(uint16_t screen_mode);
void draw_editor_screen();

// Character bytes of window cell (x, y), x 1-40, and of the overflow cell of
// window row y, straight in the screen at screen_base.
uint8_t win_char(int x, int y);
void set_win_char(int x, int y, uint8_t c);
uint8_t overflow_char(int y);
void set_overflow_char(int y, uint8_t c);

}  // namespace mm
