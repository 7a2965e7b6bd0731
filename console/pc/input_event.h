// What the console's input hands out: a key as the PC keyboard gives it,
// a click or a piece of a paste. Both backends make these; the console and
// the editor read them.
#pragma once

#include <cstdint>

namespace con {

// A key as the PC keyboard gives it: code, or code 0 and a scan code.
struct KeyEvent {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool brk = false;  // a break requested from outside, not a key
  bool operator==(const KeyEvent&) const = default;
};

// A key, a left button press at a screen cell, or a paste as its start,
// its characters and its end.
struct InputEvent {
  enum Kind : uint8_t {
    kKey,
    kClick,       // a left button press
    kPasteBegin,  // the start of a paste
    kPasteChar,   // a character of the paste
    kPasteEnd,    // its end
  };
  Kind kind = kKey;
  KeyEvent key;          // kKey
  int row = 0, col = 0;  // kClick: the screen cell
  char32_t ch = 0;       // kPasteChar
  bool operator==(const InputEvent&) const = default;
};

}  // namespace con
