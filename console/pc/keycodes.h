// The PC keyboard's codes as read_key gives them (control characters as
// their code, extended keys as 0 followed by a scan code), and its mapping.
#pragma once

#include <cstdint>

namespace con {

// A key as the PC keyboard gives it: code, or code 0 and a scan code.
struct KeyEvent {
  uint8_t code = 0, scan = 0;
  bool brk = false;  // a break requested from outside, not a key
  bool operator==(const KeyEvent&) const = default;
};

// Control codes.
inline constexpr uint8_t kCodeCtrlC = 3;
inline constexpr uint8_t kCodeBell = 7;
inline constexpr uint8_t kCodeBackspace = 8;
inline constexpr uint8_t kCodeTab = 9;
inline constexpr uint8_t kCodeLineFeed = 10;  // also Ctrl+Enter
inline constexpr uint8_t kCodeEnter = 13;
inline constexpr uint8_t kCodeCtrlY = 25;
inline constexpr uint8_t kCodeCtrlZ = 26;
inline constexpr uint8_t kCodeEsc = 27;
inline constexpr uint8_t kCodeSpace = 32;
inline constexpr uint8_t kCodeDel = 127;  // what many terminals send for Backspace

// Scan codes of the extended keys.
inline constexpr uint8_t kScanAltEsc = 1;
inline constexpr uint8_t kScanCtrlAt = 3;  // Ctrl+@ (and Ctrl+2, Ctrl+Space)
inline constexpr uint8_t kScanAltBackspace = 14;
inline constexpr uint8_t kScanShiftTab = 15;
inline constexpr uint8_t kScanAltEnter = 28;

// Function keys alone.
inline constexpr uint8_t kScanF1 = 59;
inline constexpr uint8_t kScanF5 = 63;
inline constexpr uint8_t kScanF7 = 65;
inline constexpr uint8_t kScanF8 = 66;
inline constexpr uint8_t kScanF10 = 68;

// The cursor block and the keypad.
inline constexpr uint8_t kScanHome = 71;
inline constexpr uint8_t kScanUp = 72;
inline constexpr uint8_t kScanPgUp = 73;
inline constexpr uint8_t kScanLeft = 75;
inline constexpr uint8_t kScanCenter = 76;  // keypad 5
inline constexpr uint8_t kScanRight = 77;
inline constexpr uint8_t kScanEnd = 79;
inline constexpr uint8_t kScanDown = 80;
inline constexpr uint8_t kScanPgDn = 81;
inline constexpr uint8_t kScanIns = 82;
inline constexpr uint8_t kScanDel = 83;
inline constexpr uint8_t kScanCtrlEnd = 117;

// The keyboard's mapping, read by both backends: the terminal decoder learns keys by their names and
// characters, the Windows key map by virtual key and scan code.
inline KeyEvent code_key(uint8_t c) { return KeyEvent{c, 0, false}; }
inline KeyEvent scan_key(uint8_t s) { return KeyEvent{0, s, false}; }

// Modifier bits as the mapping reads them.
inline constexpr int kModShift = 1, kModAlt = 2, kModCtrl = 4;

// Keys without a character code: F1-F12, then the cursor block (keypad 5 among them).
enum PcKey : uint8_t {
  kPcNone,
  kPcF1, kPcF2, kPcF3, kPcF4, kPcF5, kPcF6, kPcF7, kPcF8, kPcF9, kPcF10, kPcF11, kPcF12,
  kPcHome, kPcUp, kPcPgUp, kPcLeft, kPcCenter, kPcRight, kPcEnd, kPcDown, kPcPgDn, kPcIns, kPcDel,
  kPcKeys,
};
inline constexpr int kCursorKeys = kPcKeys - kPcHome;

// The scan code of a named key under the modifier bits; 0 where the PC has none. Alt wins over Ctrl, Ctrl over
// Shift, as on the PC keyboard.
uint8_t pc_key_scan(PcKey k, int mods);

// Alt with the main-block key whose own scan code is key_scan: that scan code for letters and punctuation,
// 120-131 for the top row 1 to = (scan codes 2-13); 0 for any other key.
uint8_t pc_alt_key_scan(uint8_t key_scan);

// Alt with a character as a terminal reports it: the scan code of its key (a letter in either case, an unshifted
// digit or punctuation mark, Backspace, Enter or ESC), or 0 when the PC has none.
uint8_t pc_alt_char_scan(uint8_t c);

}  // namespace con
