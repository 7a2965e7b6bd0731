#include "console/windows/key_map.h"

#include "console/pc/cp437.h"

namespace con {
namespace {

constexpr uint8_t kScanCtrlTab = 148;

// The virtual keys of the grey cursor block and keypad 5, in the order of the PC keyboard's names.
constexpr uint16_t kCursorVk[kCursorKeys] = {
    vk::kHome, vk::kUp,   vk::kPrior, vk::kLeft,   vk::kClear,  vk::kRight,
    vk::kEnd,  vk::kDown, vk::kNext,  vk::kInsert, vk::kDelete,
};

// The PC keyboard's name of a function or cursor key; kPcNone for others.
PcKey named_key(uint16_t v) {
  if (v >= vk::kF1 && v <= vk::kF12) return static_cast<PcKey>(kPcF1 + (v - vk::kF1));
  for (int i = 0; i < kCursorKeys; ++i)
    if (kCursorVk[i] == v) return static_cast<PcKey>(kPcHome + i);
  return kPcNone;
}

// A character the layout gave: control characters (Ctrl+letter) as their codes, the rest through the PC glyphs.
bool char_key(char16_t ch, KeyEvent& out) {
  const int pc = ch < 0x20 || ch == 0x7F ? ch : unicode_to_cp437(ch);
  if (pc < 0) return false;
  out = code_key(static_cast<uint8_t>(pc));
  return ch != 0;
}

}  // namespace

bool win_key_is_modifier(uint16_t v) {
  return v == vk::kShift || v == vk::kControl || v == vk::kMenu || v == vk::kCapital ||
         v == vk::kLWin || v == vk::kRWin || v == vk::kApps || v == vk::kNumLock ||
         v == vk::kScroll || v == vk::kPause || (v >= vk::kLShift && v <= vk::kRMenu);
}

bool win_key_map(const WinKey& k, KeyEvent& out) {
  // An Alt+keypad entry gives its character when Alt is let go.
  if (!k.down) return k.vk == vk::kMenu && k.ch != 0 && char_key(k.ch, out);
  // Ctrl+Break is taken by the control handler, not read as a key.
  if (win_key_is_modifier(k.vk) || k.vk == vk::kCancel) return false;

  const bool shift = (k.ctrl & winctl::kShift) != 0;
  const bool ctrl = (k.ctrl & (winctl::kLeftCtrl | winctl::kRightCtrl)) != 0;
  const bool alt = (k.ctrl & (winctl::kLeftAlt | winctl::kRightAlt)) != 0;
  // AltGr comes as Right Alt and Left Ctrl: a character the layout gives for it (or for Ctrl+Alt) is that character.
  if (ctrl && alt && k.ch >= 32) return char_key(k.ch, out);

  const int mods = (shift ? kModShift : 0) | (ctrl ? kModCtrl : 0) | (alt ? kModAlt : 0);
  out = scan_key(pc_key_scan(named_key(k.vk), mods));
  if (out.scan != 0) return true;
  if (k.vk == vk::kClear) return false;  // Alt+keypad 5
  switch (k.vk) {
    case vk::kEscape: out = alt ? scan_key(kScanAltEsc) : code_key(kCodeEsc); return true;
    case vk::kBack:
      out = alt ? scan_key(kScanAltBackspace) : code_key(ctrl ? kCodeDel : kCodeBackspace);
      return true;
    case vk::kReturn:
      out = alt ? scan_key(kScanAltEnter) : code_key(ctrl ? kCodeLineFeed : kCodeEnter);
      return true;
    case vk::kTab:
      if (alt) return false;  // the system's task switch
      out = ctrl ? scan_key(kScanCtrlTab) : shift ? scan_key(kScanShiftTab) : code_key(kCodeTab);
      return true;
    default: break;
  }
  // Alt+keypad digits are an entry in progress, not keys of their own.
  if (alt && k.vk >= vk::kNumpad0 && k.vk <= vk::kNumpad9) return false;
  if (alt) {
    out = scan_key(k.scan < 256 ? pc_alt_key_scan(static_cast<uint8_t>(k.scan)) : 0);
    return out.scan != 0;
  }
  if (ctrl && k.vk == vk::k2) {  // Ctrl+2 (Ctrl+@): the extended key 3
    out = scan_key(kScanCtrlAt);
    return true;
  }
  return k.ch != 0 && char_key(k.ch, out);
}

}  // namespace con
