// Turns the bytes a terminal sends into PC key codes. Pure: time reaches it
// only through decoder_timeout, so every form is table-tested without a tty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace con {

// A key as the PC keyboard gives it: code, or code 0 and a scan code.
struct KeyEvent {
  uint8_t code = 0;
  uint8_t scan = 0;
  bool brk = false;  // a break requested from outside, not a key
  bool operator==(const KeyEvent&) const = default;
};

// What reaches the console from the terminal: a key, a left button press
// at a screen cell, or a bracketed paste as its start, its characters and
// its end.
struct InputEvent {
  enum Kind : uint8_t { kKey, kClick, kPasteBegin, kPasteChar, kPasteEnd };
  Kind kind = kKey;
  KeyEvent key;          // kKey
  int row = 0, col = 0;  // kClick
  char32_t ch = 0;       // kPasteChar
  bool operator==(const InputEvent&) const = default;
};

struct KeyDecoder {
  uint8_t buf[64];
  std::size_t len = 0;
  bool utf8 = true;  // false: bytes 128-255 are Latin-1 characters
};

// Feeds one byte. Returns the number of keys completed (0-2) into out.
int decoder_feed(KeyDecoder& d, uint8_t byte, KeyEvent out[2]);

// No further byte came within the escape wait: completes or drops what is
// held (a lone ESC becomes key 27). Returns the number of keys (0-1).
int decoder_timeout(KeyDecoder& d, KeyEvent out[2]);

// True while bytes of an unfinished key are held.
inline bool decoder_pending(const KeyDecoder& d) { return d.len > 0; }

// The Linux console sends the same bytes for Ctrl+End as for End. Given a
// decoded key, asks shift_state() (the console's modifier bits, -1 when
// unknown) only for End, and turns End with Ctrl held into Ctrl+End.
KeyEvent console_refine_key(KeyEvent k, int (*shift_state)());

}  // namespace con
