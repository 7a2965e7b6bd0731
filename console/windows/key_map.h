// The Windows console's key events as PC key codes; pure (fields are the Win32 names' values), table-tested anywhere.
#pragma once

#include <cstdint>

#include "console/pc/keycodes.h"

namespace con {

// Control-key state bits of a console key event.
namespace winctl {
constexpr uint32_t kRightAlt = 0x0001, kLeftAlt = 0x0002, kRightCtrl = 0x0004, kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010, kEnhanced = 0x0100;
}  // namespace winctl

// Virtual-key codes the mapping looks at.
namespace vk {
constexpr uint16_t kCancel = 0x03, kBack = 0x08, kTab = 0x09, kClear = 0x0C, kReturn = 0x0D;
constexpr uint16_t kShift = 0x10, kControl = 0x11, kMenu = 0x12, kPause = 0x13, kCapital = 0x14;
constexpr uint16_t kEscape = 0x1B, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr uint16_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr uint16_t kInsert = 0x2D, kDelete = 0x2E, k2 = 0x32;
constexpr uint16_t kLWin = 0x5B, kRWin = 0x5C, kApps = 0x5D;
constexpr uint16_t kNumpad0 = 0x60, kNumpad9 = 0x69, kF1 = 0x70, kF12 = 0x7B;
constexpr uint16_t kNumLock = 0x90, kScroll = 0x91, kLShift = 0xA0, kRMenu = 0xA5;
}  // namespace vk

// One KEY_EVENT_RECORD as it came, repeat count aside.
struct WinKey {
  bool down = true;
  uint16_t vk = 0, scan = 0;
  char16_t ch = 0;    // the UTF-16 unit the layout gives, 0 for none
  uint32_t ctrl = 0;  // winctl bits
};

// True for Shift, Ctrl, Alt, the Windows keys and the lock keys.
bool win_key_is_modifier(uint16_t vk);

// The PC key of an event. False when it gives none: a key release (but the one that ends an Alt+keypad entry), a
// modifier alone, a dead key, or a character outside the 256 codes.
bool win_key_map(const WinKey& k, KeyEvent& out);

}  // namespace con
