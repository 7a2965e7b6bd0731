// The PC keyboard's mapping as data: which scan code a named key gives
// under Shift, Ctrl and Alt, and which one Alt gives with a key of the main
// block. Read by both backends: the terminal decoder, which learns keys by
// their names and characters, and the Windows key map, which learns them by
// virtual key and scan code.
#pragma once

#include <cstdint>

#include "console/pc/keycodes.h"

namespace con {

inline KeyEvent code_key(uint8_t c) { return KeyEvent{c, 0, false}; }
inline KeyEvent scan_key(uint8_t s) { return KeyEvent{0, s, false}; }

// Modifier bits as the mapping reads them.
inline constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;

// Keys without a character code: F1-F12, then the cursor block in the
// order of kCursorScan (keypad 5 among them).
enum PcKey : uint8_t {
  kPcNone,
  kPcF1, kPcF2, kPcF3, kPcF4, kPcF5, kPcF6, kPcF7, kPcF8, kPcF9, kPcF10, kPcF11, kPcF12,
  kPcHome, kPcUp, kPcPgUp, kPcLeft, kPcCenter, kPcRight, kPcEnd, kPcDown, kPcPgDn, kPcIns, kPcDel,
  kPcKeys,
};
static_assert(kPcDel - kPcHome + 1 == kCursorKeys && kPcLeft - kPcHome == kCursorLeft &&
              kPcEnd - kPcHome == kCursorEnd);

// The scan code of a named key under the modifier bits; 0 where the PC
// has none. Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
uint8_t pc_key_scan(PcKey k, int mods);

// Alt with the main-block key whose own scan code is key_scan: the key's
// scan code for letters and punctuation, 120-131 for the top row 1 to =
// (scan codes 2-13); 0 for any other key.
uint8_t pc_alt_key_scan(uint8_t key_scan);

// Alt with a character as a terminal reports it: the scan code of its key
// (a letter in either case, an unshifted digit or punctuation mark,
// Backspace, Enter or ESC), or 0 when the PC has none.
uint8_t pc_alt_char_scan(uint8_t c);

}  // namespace con
