// What a complete key sequence means: the keys of CSI, SS3 and kitty's forms under the PC keyboard's mapping.
#include <algorithm>

#include "console/pc/cp437.h"
#include "console/vt/decoder_parts.h"

namespace con {

MaybeKey unicode_key(char32_t u) {
  const int pc = unicode_to_cp437(u);
  if (pc < 0) return std::nullopt;
  return code_key(static_cast<uint8_t>(pc));
}

bool parse_params(const uint8_t* p, std::size_t n, Params& out) {
  out = Params{};
  std::size_t i = 0;
  if (n > 0 && is_marker(p[0])) out.marker = p[i++];
  const bool any = i < n;  // past the marker, only fields or a fault
  int field = 0, sub = 0;
  for (; i < n; ++i) {
    const uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      if (sub == 0 && field < 2) {
        if (out.p[field] >= 10000) out.long_number = true;
        if (out.p[field] < 10000000) out.p[field] = out.p[field] * 10 + (c - '0');
      }
      if (sub == 1 && field == 1 && out.event < 100) out.event = out.event * 10 + (c - '0');
    } else if (c == ';') {
      ++field;
      sub = 0;
    } else if (c == ':') {
      ++sub;
      out.subs = true;
    } else {
      return false;
    }
  }
  if (any) out.fields = field + 1;
  return true;
}

namespace {

int modifier_bits(int param) {
  if (param < 2) return 0;
  const int m = param - 1;
  return (m & 1 ? kModShift : 0) | (m & 2 ? kModAlt : 0) | (m & 4 ? kModCtrl : 0) |
         (m & 8 ? kModAlt : 0);  // Meta counts as Alt
}

// A key by its final byte alone (ESC [ A, ESC O A and their modified forms: kAnyNumber), or by the number before the
// final (ESC [ n ~, ESC [ n z); mods is what the form itself adds to the modifiers it carries.
struct KeyForm {
  uint8_t final;
  int number;
  int mods;
  PcKey key;
};
constexpr int kAnyNumber = -1;

constexpr KeyForm kKeyForms[] = {
    {'A', kAnyNumber, 0, kPcUp},     {'B', kAnyNumber, 0, kPcDown},   {'C', kAnyNumber, 0, kPcRight},
    {'D', kAnyNumber, 0, kPcLeft},   {'E', kAnyNumber, 0, kPcCenter}, {'G', kAnyNumber, 0, kPcCenter},
    {'H', kAnyNumber, 0, kPcHome},   {'F', kAnyNumber, 0, kPcEnd},    {'P', kAnyNumber, 0, kPcF1},
    {'Q', kAnyNumber, 0, kPcF2},     {'R', kAnyNumber, 0, kPcF3},     {'S', kAnyNumber, 0, kPcF4},
    // The numbered keys of the ESC [ n ~ family (and rxvt's ^ $ @ endings).
    {'~', 1, 0, kPcHome},  {'~', 7, 0, kPcHome},  {'~', 2, 0, kPcIns},   {'~', 3, 0, kPcDel},
    {'~', 4, 0, kPcEnd},   {'~', 8, 0, kPcEnd},   {'~', 5, 0, kPcPgUp},  {'~', 6, 0, kPcPgDn},
    {'~', 11, 0, kPcF1},   {'~', 12, 0, kPcF2},   {'~', 13, 0, kPcF3},   {'~', 14, 0, kPcF4},
    {'~', 15, 0, kPcF5},   {'~', 17, 0, kPcF6},   {'~', 18, 0, kPcF7},   {'~', 19, 0, kPcF8},
    {'~', 20, 0, kPcF9},   {'~', 21, 0, kPcF10},  {'~', 23, 0, kPcF11},  {'~', 24, 0, kPcF12},
    {'~', 57427, 0, kPcCenter},  // kitty's keypad 5
    // rxvt and the Linux console send Shift+F3..F10 as F13..F20.
    {'~', 25, kModShift, kPcF3}, {'~', 26, kModShift, kPcF4}, {'~', 28, kModShift, kPcF5},
    {'~', 29, kModShift, kPcF6}, {'~', 31, kModShift, kPcF7}, {'~', 32, kModShift, kPcF8},
    {'~', 33, kModShift, kPcF9}, {'~', 34, kModShift, kPcF10},
    // The sun console's function and editing keys, ESC [ n z; 192 and 193 are F11 and F12 in xterm's sun mode.
    {'z', 224, 0, kPcF1},  {'z', 225, 0, kPcF2},  {'z', 226, 0, kPcF3},  {'z', 227, 0, kPcF4},
    {'z', 228, 0, kPcF5},  {'z', 229, 0, kPcF6},  {'z', 230, 0, kPcF7},  {'z', 231, 0, kPcF8},
    {'z', 232, 0, kPcF9},  {'z', 233, 0, kPcF10}, {'z', 234, 0, kPcF11}, {'z', 192, 0, kPcF11},
    {'z', 235, 0, kPcF12}, {'z', 193, 0, kPcF12}, {'z', 214, 0, kPcHome}, {'z', 216, 0, kPcPgUp},
    {'z', 218, 0, kPcCenter}, {'z', 220, 0, kPcEnd}, {'z', 222, 0, kPcPgDn},
    {'z', 247, 0, kPcIns}, {'z', 2, 0, kPcIns},   {'z', 3, 0, kPcDel},
};

// The key of the form with this final and number, its own modifiers added to mods; kPcNone when no key has that form.
PcKey form_key(uint8_t final, int number, int& mods) {
  for (const KeyForm& f : kKeyForms) {
    if (f.final == final && (f.number == kAnyNumber || f.number == number)) {
      mods |= f.mods;
      return f.key;
    }
  }
  return kPcNone;
}

// The same for a form named by its final byte alone.
PcKey letter_key(uint8_t final) {
  int mods = 0;
  return form_key(final, kAnyNumber, mods);
}

MaybeKey scan_of(uint8_t s) { return s != 0 ? MaybeKey(scan_key(s)) : std::nullopt; }

MaybeKey named_key(PcKey k, int mods) { return scan_of(pc_key_scan(k, mods)); }

// A character with modifiers, as kitty's keyboard protocol reports it.
MaybeKey char_key(int cp, int mods) {
  // kitty's keypad, from 57399 (keypad 0) to 57427 (keypad 5 without Num Lock): its text keys are their characters.
  if (cp >= 57399 && cp <= 57427) {
    static constexpr char kText[] = "0123456789./*-+\r=,";
    static constexpr PcKey kMoves[] = {kPcLeft, kPcRight, kPcUp,  kPcDown, kPcPgUp,  kPcPgDn,
                                       kPcHome, kPcEnd,   kPcIns, kPcDel,  kPcCenter};
    const int i = cp - 57399;
    if (i >= 18) return named_key(kMoves[i - 18], mods);
    cp = kText[i];
  }
  if (cp >= 57376 && cp <= 57387)  // F13-F24: Shift+F1-F12, as xterm has them
    return named_key(static_cast<PcKey>(kPcF1 + (cp - 57376)), mods | kModShift);
  if (cp == kEsc || cp == kCodeEnter || cp == kCodeTab || cp == kCodeDel || cp == kCodeBackspace) {
    uint8_t c = static_cast<uint8_t>(cp == kCodeDel ? kCodeBackspace : cp);
    const uint8_t alt = mods & kModAlt ? pc_alt_char_scan(c) : 0;
    if (alt != 0) return scan_key(alt);
    if (c == kCodeTab && (mods & kModShift)) return scan_key(kScanShiftTab);
    if (c == kCodeEnter && (mods & kModCtrl)) c = kCodeLineFeed;
    return code_key(c);
  }
  if (cp >= 0x20 && cp < 0x7F) {
    uint8_t c = static_cast<uint8_t>(cp);
    if (mods & kModAlt) return scan_of(pc_alt_char_scan(c));
    if (mods & kModCtrl) {
      if (c >= 'a' && c <= 'z') return code_key(static_cast<uint8_t>(c - 96));
      if (c >= 'A' && c <= '_') return code_key(static_cast<uint8_t>(c - 64));
      if (c == '@' || c == ' ' || c == '2') return scan_key(kScanCtrlAt);
      return std::nullopt;
    }
    if ((mods & kModShift) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    return code_key(c);
  }
  if (mods & (kModAlt | kModCtrl)) return std::nullopt;
  return unicode_key(static_cast<char32_t>(cp));
}

// The key of a complete ESC [ ... sequence under the modifiers mods.
MaybeKey csi_key(const KeyDecoder& d, const Params& q, int mods, uint8_t final) {
  // st without application keypad mode sends editing functions for its editing keys; Shift with them is the key alone.
  const bool bare = q.fields == 0;
  const bool two = q.fields == 1 && q.p[0] == 2;
  switch (final) {
    case '~': case '^': case '$': case '@': case 'z': {
      int m = mods;
      if (final == '^' || final == '@') m |= kModCtrl;
      if (final == '$' || final == '@') m |= kModShift;
      const PcKey k = form_key(final == 'z' ? 'z' : '~', q.p[0], m);
      return named_key(k, m);
    }
    case 'Z':
      return scan_key(kScanShiftTab);
    case 'u':
      return char_key(q.p[0], mods);
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Shift+arrows
      return named_key(letter_key(static_cast<uint8_t>(final - 32)), kModShift);
    case 'P':  // st's Del; with kitty's protocol on, F1
      if (bare && !d.kitty) return named_key(kPcDel, 0);
      break;
    case 'h': case 'l':  // st's Ins and Shift+Ins
      return q.fields == 1 && q.p[0] == 4 ? named_key(kPcIns, 0) : std::nullopt;
    case 'J':  // st's Ctrl+End and Shift+Home
      return bare ? named_key(kPcEnd, kModCtrl) : two ? named_key(kPcHome, 0) : std::nullopt;
    case 'K':  // st's Shift+End and Shift+Del
      return bare ? named_key(kPcEnd, 0) : two ? named_key(kPcDel, 0) : std::nullopt;
    case 'L':  // st's Ctrl+Ins
      return bare ? named_key(kPcIns, kModCtrl) : std::nullopt;
    default:
      break;
  }
  return named_key(letter_key(final), mods);
}

// The key of a complete ESC O sequence under the modifiers mods.
MaybeKey ss3_key(int mods, uint8_t final) {
  if (final >= 'a' && final <= 'd')  // rxvt's Ctrl+arrows
    return named_key(letter_key(static_cast<uint8_t>(final - 32)), kModCtrl);
  if (final == 'M') return code_key(kCodeEnter);  // keypad Enter
  // Application keypad: * + , - . / 0-9 and =
  static constexpr char kPad[] = "*+,-./0123456789";
  if (final >= 'j' && final <= 'y') return code_key(static_cast<uint8_t>(kPad[final - 'j']));
  if (final == 'X') return code_key('=');
  return named_key(letter_key(final), mods);
}

// The key of a form with Alt in mods. Legacy Alt+key is the very bytes of ESC and the key typed quickly (tmux and
// screen merge them), and only that reading does something in the editor; with kitty's protocol Alt stays Alt.
template <typename KeyOf>
int alt_keys(const KeyDecoder& d, int mods, KeyOf key_of, KeyEvent out[2]) {
  const bool esc = !d.kitty && (mods & kModAlt) != 0;
  const MaybeKey k = key_of(esc ? mods & ~kModAlt : mods);
  if (!k) return 0;
  if (esc) out[0] = code_key(kEsc);
  out[esc ? 1 : 0] = *k;
  return esc ? 2 : 1;
}

}  // namespace

int csi_keys(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]) {
  Params q;
  if (!parse_params(body, n, q)) return 0;
  if (q.marker != 0) return 0;  // a reply to a question not asked here
  if (q.event == 3) return 0;   // a key released
  // No report is due: ESC [ n ; m R is xterm's modified F3 (n = 1, m the modifiers) or a report nobody waits for.
  if (final == 'R' && q.fields >= 2 && (q.p[0] != 1 || q.p[1] < 2 || q.p[1] > 16)) return 0;
  const int mods = q.fields >= 2 ? modifier_bits(q.p[1]) : 0;
  return alt_keys(d, mods, [&](int m) { return csi_key(d, q, m, final); }, out);
}

// An optional modifier digit, then the final.
int ss3_keys(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]) {
  Params q;
  if (!parse_params(body, n, q) || q.marker != 0) return 0;
  const int mods = q.fields >= 1 ? modifier_bits(q.p[std::min(q.fields, 2) - 1]) : 0;
  return alt_keys(d, mods, [&](int m) { return ss3_key(m, final); }, out);
}

MaybeKey linux_console_key(uint8_t final) {
  return final >= 'A' && final <= 'E' ? named_key(static_cast<PcKey>(kPcF1 + (final - 'A')), 0) : std::nullopt;
}

KeyEvent console_refine_key(KeyEvent k, int (*shift_state)()) {
  constexpr int kConsoleCtrl = 1 << 2;  // the console's KG_CTRL bit
  if (k.code != 0 || k.scan != kScanEnd || k.brk) return k;
  const int state = shift_state();
  if (state >= 0 && (state & kConsoleCtrl)) k.scan = kScanCtrlEnd;
  return k;
}

}  // namespace con
