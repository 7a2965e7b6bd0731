#include "console/pc/keycodes.h"

#include <algorithm>

namespace con {
namespace {

struct NamedScan {
  uint8_t base, shift, ctrl, alt;
};

// F1-F12 from n = 0: F1-F10 are ten codes from 59, 84, 94, 104 (alone, Shift, Ctrl, Alt), F11 and F12 two from
// 133, 135, 137, 139.
constexpr NamedScan fn_scan(int n) {
  const auto at = [n](int f1, int f11) { return static_cast<uint8_t>(n < 10 ? f1 + n : f11 + n - 10); };
  return {at(kScanF1, 133), at(84, 135), at(94, 137), at(104, 139)};
}

// Indexed by PcKey: alone, with Shift, Ctrl, Alt; 0 where the PC has none. Shift leaves the cursor block as it is.
constexpr NamedScan kNamedScan[kPcKeys] = {
    {0, 0, 0, 0},
    fn_scan(0), fn_scan(1), fn_scan(2), fn_scan(3), fn_scan(4), fn_scan(5),
    fn_scan(6), fn_scan(7), fn_scan(8), fn_scan(9), fn_scan(10), fn_scan(11),
    {kScanHome, kScanHome, 119, 151},  {kScanUp, kScanUp, 141, 152},          {kScanPgUp, kScanPgUp, 132, 153},
    {kScanLeft, kScanLeft, 115, 155},  {kScanCenter, kScanCenter, 143, 0},    {kScanRight, kScanRight, 116, 157},
    {kScanEnd, kScanEnd, kScanCtrlEnd, 159}, {kScanDown, kScanDown, 145, 160}, {kScanPgDn, kScanPgDn, 118, 161},
    {kScanIns, kScanIns, 146, 162},    {kScanDel, kScanDel, 147, 163},
};
static_assert(kNamedScan[kPcF10].alt == 113 && kNamedScan[kPcF12].alt == 140);

// The main block's unshifted characters by scan code, 0 for keys without
// one (Backspace 14, Tab 15, Enter 28, Ctrl 29, Shift 42).
constexpr char kMainBlock[] =
    "\0\0" "1234567890-="   // 2-13
    "\0\0" "qwertyuiop[]"   // 16-27
    "\0\0" "asdfghjkl;'`"   // 30-41
    "\0" "\\zxcvbnm,./";    // 43-53
constexpr int kMainBlockKeys = sizeof kMainBlock - 1;
static_assert(kMainBlockKeys == 54 && kMainBlock[16] == 'q' && kMainBlock[30] == 'a' &&
              kMainBlock[44] == 'z' && kMainBlock[53] == '/');

}  // namespace

uint8_t pc_key_scan(PcKey k, int mods) {
  if (k <= kPcNone || k >= kPcKeys) return 0;
  const NamedScan& s = kNamedScan[k];
  return mods & kModAlt ? s.alt : mods & kModCtrl ? s.ctrl : mods & kModShift ? s.shift : s.base;
}

uint8_t pc_alt_key_scan(uint8_t key_scan) {
  if (key_scan >= kMainBlockKeys || kMainBlock[key_scan] == 0) return 0;
  return key_scan <= 13 ? static_cast<uint8_t>(120 + key_scan - 2) : key_scan;  // Alt+1 is 120
}

uint8_t pc_alt_char_scan(uint8_t c) {
  switch (c) {
    case kCodeBackspace: case kCodeDel: return kScanAltBackspace;
    case kCodeEnter: return kScanAltEnter;
    case kCodeEsc: return kScanAltEsc;
    default: break;
  }
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
  // A 0 finds a key without a character, which gives 0.
  const char* const end = kMainBlock + kMainBlockKeys;
  const char* const at = std::find(kMainBlock, end, static_cast<char>(c));
  return at == end ? 0 : pc_alt_key_scan(static_cast<uint8_t>(at - kMainBlock));
}

}  // namespace con
