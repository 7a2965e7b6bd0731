// The PC keyboard's codes as read_key gives them: control characters as
// their code, extended keys as 0 followed by a scan code.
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

// F1-F10 alone, with Shift, Ctrl and Alt: the first of ten each.
inline constexpr uint8_t kScanF1 = 59;
inline constexpr uint8_t kScanF2 = 60;
inline constexpr uint8_t kScanF3 = 61;
inline constexpr uint8_t kScanF4 = 62;
inline constexpr uint8_t kScanF5 = 63;
inline constexpr uint8_t kScanF6 = 64;
inline constexpr uint8_t kScanF7 = 65;
inline constexpr uint8_t kScanF8 = 66;
inline constexpr uint8_t kScanF9 = 67;
inline constexpr uint8_t kScanF10 = 68;
inline constexpr uint8_t kScanShiftF1 = 84;
inline constexpr uint8_t kScanCtrlF1 = 94;
inline constexpr uint8_t kScanAltF1 = 104;
// F11 and F12 alone, with Shift, Ctrl and Alt: the first of two each.
inline constexpr uint8_t kScanF11 = 133;
inline constexpr uint8_t kScanShiftF11 = 135;
inline constexpr uint8_t kScanCtrlF11 = 137;
inline constexpr uint8_t kScanAltF11 = 139;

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

// The scan codes of each key of the cursor block (keypad 5 among them):
// alone (or with Shift), with Ctrl, with Alt; 0 where the PC has none.
// Indexed by CursorKey.
enum CursorKey : uint8_t {
  kCursorHome, kCursorUp, kCursorPgUp, kCursorLeft, kCursorCenter, kCursorRight,
  kCursorEnd, kCursorDown, kCursorPgDn, kCursorIns, kCursorDel, kCursorKeys,
};
struct CursorScan {
  uint8_t base, ctrl, alt;
};
inline constexpr CursorScan kCursorScan[kCursorKeys] = {
    {kScanHome, 119, 151},
    {kScanUp, 141, 152},
    {kScanPgUp, 132, 153},
    {kScanLeft, 115, 155},
    {kScanCenter, 143, 0},
    {kScanRight, 116, 157},
    {kScanEnd, kScanCtrlEnd, 159},
    {kScanDown, 145, 160},
    {kScanPgDn, 118, 161},
    {kScanIns, 146, 162},
    {kScanDel, 147, 163},
};

// Alt with the digits 1-9 (then 0, - and = follow).
inline constexpr uint8_t kScanAlt1 = 120;

}  // namespace con
