// What the console's input hands out: a key as the PC keyboard gives it,
// a terminal's answer, a click or a piece of a paste. Both backends make
// these; the console and the editor read them.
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

// What the decoder makes of a complete form: a key, an answer, a left
// button press at a screen cell, or a bracketed paste as its start, its
// characters and its end.
struct InputEvent {
  enum Kind : uint8_t {
    kKey,
    kCursorReport,   // CSI row ; col R, to a CSI 6 n
    kKeyboardFlags,  // CSI ? flags u, to kitty's keyboard query
    kDeviceAttributes,  // CSI ? class ; ... c, to the primary device attributes request
    kClick,          // a left button press
    kPasteBegin,     // CSI 200 ~
    kPasteChar,      // a character of the paste
    kPasteEnd,       // CSI 201 ~
  };
  Kind kind = kKey;
  KeyEvent key;          // kKey
  int row = 0, col = 0;  // kCursorReport; kClick: the screen cell
  int flags = 0;         // kKeyboardFlags; kDeviceAttributes: the class, its first number
  char32_t ch = 0;       // kPasteChar
  bool operator==(const InputEvent&) const = default;
};

}  // namespace con
