/*
 * Checks two mouse report decoders against tables: the SGR one, which reads text parameters and
 * can refuse them, and the X10 one, which takes three raw bytes and returns a report directly.
 * Both are expected to set left_press only for a left button going down on an existing cell, with
 * modifiers allowed. The position is checked apart from that, so releases and wheel turns must
 * still carry their cell.
 */
#include "console/vt/decoder_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// In the button number, adding 4, 8 or 16 keeps a left press, while nonzero low two bits, 32, 64
// or 128 rule it out: 35 is 32 + 3.
TEST(MouseReport, SgrForms) {
  struct Case {
    std::string params;
    char final;
    // A well-formed report can be ok and still no left press, as with column 0.
    bool ok, left;
    int col, row;
  } cases[] = {
      {"0;66;5", 'M', true, true, 66, 5},
      {"0;1;1", 'M', true, true, 1, 1},
      {"0;80;25", 'M', true, true, 80, 25},
      {"0;300;200", 'M', true, true, 300, 200},  // a large terminal: the cell is left to the caller
      {"4;66;5", 'M', true, true, 66, 5},        // Shift+left
      {"8;66;5", 'M', true, true, 66, 5},        // Alt+left
      {"16;66;5", 'M', true, true, 66, 5},       // Ctrl+left
      {"0;66;5", 'm', true, false, 66, 5},       // released
      {"1;66;5", 'M', true, false, 66, 5},       // middle
      {"2;66;5", 'M', true, false, 66, 5},       // right
      {"32;66;5", 'M', true, false, 66, 5},      // dragged
      {"35;66;5", 'M', true, false, 66, 5},      // moved, no button
      {"64;66;5", 'M', true, false, 66, 5},      // wheel up
      {"65;66;5", 'M', true, false, 66, 5},      // wheel down
      {"128;66;5", 'M', true, false, 66, 5},     // button 8
      {"0;0;5", 'M', true, false, 0, 5},         // no such cell
      {"0;66", 'M', false, false, 0, 0},
      {"0;66;5;1", 'M', false, false, 0, 0},
      {";66;5", 'M', false, false, 0, 0},
      {"0;;5", 'M', false, false, 0, 0},
      {"0;66;", 'M', false, false, 0, 0},
      {"", 'M', false, false, 0, 0},
      {"0:1;66;5", 'M', false, false, 0, 0},
      {"0;66;5", 'R', false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params + c.final);
    con::MouseReport r;
    const bool ok = con::sgr_mouse_report(reinterpret_cast<const uint8_t*>(c.params.data()), c.params.size(),
                                          static_cast<uint8_t>(c.final), r);
    EXPECT_EQ(ok, c.ok);
    // Checked after a refusal too: malformed parameters must not leave a press behind.
    EXPECT_EQ(r.left_press, c.left);
    if (c.ok) {
      EXPECT_EQ(r.col, c.col);
      EXPECT_EQ(r.row, c.row);
    }
  }
}

TEST(MouseReport, X10Forms) {
  struct Case {
    // Each byte carries its value plus 32, so 98 gives column 66, and 255 reaches no further than
    // 223.
    int b, x, y;  // the bytes as sent
    bool left;
    int col, row;
  } cases[] = {
      {32, 32 + 66, 32 + 5, true, 66, 5},
      {32 + 16, 33, 33, true, 1, 1},           // Ctrl+left at (1, 1)
      {32 + 3, 32 + 66, 32 + 5, false, 66, 5},  // released
      {32 + 1, 32 + 66, 32 + 5, false, 66, 5},
      {32 + 2, 32 + 66, 32 + 5, false, 66, 5},
      {32 + 64, 32 + 66, 32 + 5, false, 66, 5},
      {32 + 32, 32 + 66, 32 + 5, false, 66, 5},
      {255, 255, 255, false, 223, 223},
      {32, 32, 37, false, 0, 5},  // column 0: no cell
      {0, 98, 37, false, 66, 5},  // below 32: not a report's byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.b) + "," + std::to_string(c.x) + "," + std::to_string(c.y));
    const con::MouseReport r =
        con::x10_mouse_report(static_cast<uint8_t>(c.b), static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y));
    EXPECT_EQ(r.left_press, c.left);
    EXPECT_EQ(r.col, c.col);
    EXPECT_EQ(r.row, c.row);
  }
}

}  // namespace
