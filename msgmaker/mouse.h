// Left button presses in the editor.
#pragma once

#include <cstdint>

namespace mm {

// A left button press at screen cell (col, row): a chart glyph enters its
// code, a window cell becomes the editing position, a help line acts as
// its key; anything else does nothing.
struct ClickTarget {
  enum Kind : uint8_t { kNothing, kChart, kWindow, kHelp };
  Kind kind = kNothing;
  uint8_t code = 0;  // kChart: the code; kHelp: the key's code
  uint8_t scan = 0;  // kHelp: the scan code of a key with code 0
  int x = 0, y = 0;  // kWindow: the window cell
};
ClickTarget click_target(int col, int row);
void click(int col, int row);
// A click while ESC waits for its key: a chart glyph gives its code, a
// help line its key's code, both entered literally (true); a window cell
// only moves the position, and the wait goes on (false), as it does for
// clicks elsewhere.
bool click_literal(int col, int row);

}  // namespace mm
