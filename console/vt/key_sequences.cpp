// What a complete key sequence means: the keys of CSI, SS3 and kitty's
// forms, of single bytes and of ESC with a key, under the PC keyboard's
// mapping.
#include "console/pc/cp437.h"
#include "console/pc/keycodes.h"
#include "console/pc/pc_keyboard.h"
#include "console/vt/decoder_parts.h"

namespace con {

bool parse_params(const uint8_t* p, std::size_t n, Params& out) {
  out = Params{};
  std::size_t i = 0;
  if (n > 0 && (p[0] == '?' || p[0] == '>' || p[0] == '=' || p[0] == '<')) out.marker = p[i++];
  bool any = false;
  int field = 0, sub = 0;
  for (; i < n; ++i) {
    const uint8_t c = p[i];
    if (c >= '0' && c <= '9') {
      if (sub == 0 && field < 2) {
        if (out.p[field] >= 10000) out.long_number = true;
        if (out.p[field] < 10000000) out.p[field] = out.p[field] * 10 + (c - '0');
      }
      if (sub == 1 && field == 1 && out.event < 100) out.event = out.event * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      ++field;
      sub = 0;
      any = true;
    } else if (c == ':') {
      ++sub;
      out.subs = true;
      any = true;
    } else {
      return false;
    }
  }
  if (any) {
    out.fields = field + 1;
    out.count = out.fields > 2 ? 2 : out.fields;
  }
  return true;
}

namespace {

int modifier_bits(int param) {
  if (param < 2) return 0;
  const int m = param - 1;
  return (m & 1 ? kModShift : 0) | (m & 2 ? kModAlt : 0) | (m & 4 ? kModCtrl : 0) |
         (m & 8 ? kModAlt : 0);  // Meta counts as Alt
}

PcKey letter_key(uint8_t f) {
  switch (f) {
    case 'A': return kPcUp;
    case 'B': return kPcDown;
    case 'C': return kPcRight;
    case 'D': return kPcLeft;
    case 'E': case 'G': return kPcCenter;
    case 'H': return kPcHome;
    case 'F': return kPcEnd;
    case 'P': return kPcF1;
    case 'Q': return kPcF2;
    case 'R': return kPcF3;
    case 'S': return kPcF4;
    default: return kPcNone;
  }
}

// The numbered keys of the ESC [ n ~ family (and rxvt's ^ $ @ endings).
// rxvt and the Linux console send Shift+F3..F10 as F13..F20.
PcKey tilde_key(int n, int& mods) {
  switch (n) {
    case 1: case 7: return kPcHome;
    case 2: return kPcIns;
    case 3: return kPcDel;
    case 4: case 8: return kPcEnd;
    case 5: return kPcPgUp;
    case 6: return kPcPgDn;
    case 11: return kPcF1;
    case 12: return kPcF2;
    case 13: return kPcF3;
    case 14: return kPcF4;
    case 15: return kPcF5;
    case 17: return kPcF6;
    case 18: return kPcF7;
    case 19: return kPcF8;
    case 20: return kPcF9;
    case 21: return kPcF10;
    case 23: return kPcF11;
    case 24: return kPcF12;
    case 57427: return kPcCenter;  // kitty's keypad 5
    default: break;
  }
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (n == kShifted[i]) {
      mods |= kModShift;
      return static_cast<PcKey>(kPcF3 + i);
    }
  }
  return kPcNone;
}

int emit_named(PcKey k, int mods, KeyEvent out[2]) {
  const uint8_t s = pc_key_scan(k, mods);
  if (s == 0) return 0;
  out[0] = scan_key(s);
  return 1;
}

int emit_char(int cp, int mods, KeyEvent out[2]);

// kitty's numbers for the keypad, from 57399 (keypad 0) to 57427 (keypad 5
// without Num Lock).
int emit_keypad(int cp, int mods, KeyEvent out[2]) {
  static constexpr char kText[] = "0123456789./*-+\r=,";
  static constexpr PcKey kMoves[] = {kPcLeft, kPcRight, kPcUp, kPcDown, kPcPgUp, kPcPgDn, kPcHome, kPcEnd, kPcIns, kPcDel, kPcCenter};
  const int i = cp - 57399;
  if (i < 18) return emit_char(kText[i], mods, out);
  return emit_named(kMoves[i - 18], mods, out);
}

// A character with modifiers, as kitty's keyboard protocol reports it.
int emit_char(int cp, int mods, KeyEvent out[2]) {
  if (cp >= 57399 && cp <= 57427) return emit_keypad(cp, mods, out);
  if (cp >= 57376 && cp <= 57387)  // F13-F24: Shift+F1-F12, as xterm has them
    return emit_named(static_cast<PcKey>(kPcF1 + (cp - 57376)), mods | kModShift, out);
  if (cp == kEsc || cp == kCodeEnter || cp == kCodeTab || cp == kCodeDel || cp == kCodeBackspace) {
    uint8_t c = static_cast<uint8_t>(cp == kCodeDel ? kCodeBackspace : cp);
    if (mods & kModAlt) {
      const uint8_t s = pc_alt_char_scan(c);
      if (s) { out[0] = scan_key(s); return 1; }
    }
    if (c == kCodeTab && (mods & kModShift)) { out[0] = scan_key(kScanShiftTab); return 1; }
    if (c == kCodeEnter && (mods & kModCtrl)) c = kCodeLineFeed;
    out[0] = code_key(c);
    return 1;
  }
  if (cp >= 0x20 && cp < 0x7F) {
    uint8_t c = static_cast<uint8_t>(cp);
    if (mods & kModAlt) {
      const uint8_t s = pc_alt_char_scan(c);
      if (!s) return 0;
      out[0] = scan_key(s);
      return 1;
    }
    if (mods & kModCtrl) {
      if (c >= 'a' && c <= 'z') { out[0] = code_key(static_cast<uint8_t>(c - 96)); return 1; }
      if (c >= '@' && c <= '_') { out[0] = c == '@' ? scan_key(kScanCtrlAt) : code_key(static_cast<uint8_t>(c - 64)); return 1; }
      if (c == ' ' || c == '2') { out[0] = scan_key(kScanCtrlAt); return 1; }
      return 0;
    }
    if ((mods & kModShift) && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
    out[0] = code_key(c);
    return 1;
  }
  const int pc = unicode_to_cp437(static_cast<char32_t>(cp));
  if (pc < 0 || (mods & (kModAlt | kModCtrl))) return 0;
  out[0] = code_key(static_cast<uint8_t>(pc));
  return 1;
}

// The sun console's function and editing keys, ESC [ n z.
PcKey sun_key(int n) {
  if (n >= 224 && n <= 233) return static_cast<PcKey>(kPcF1 + (n - 224));
  switch (n) {
    case 234: case 192: return kPcF11;  // 192 and 193 in xterm's sun mode
    case 235: case 193: return kPcF12;
    case 214: return kPcHome;
    case 216: return kPcPgUp;
    case 218: return kPcCenter;
    case 220: return kPcEnd;
    case 222: return kPcPgDn;
    case 247: case 2: return kPcIns;
    case 3: return kPcDel;
    default: return kPcNone;
  }
}

// The key of a complete ESC [ ... sequence under the modifiers mods.
int csi_key(const KeyDecoder& d, const Params& q, int mods, uint8_t final, KeyEvent out[2]) {
  // st without application keypad mode sends editing functions for its
  // editing keys; Shift with them is the key alone.
  const bool bare = q.count == 0;
  const bool two = q.fields == 1 && q.p[0] == 2;
  switch (final) {
    case '~': case '^': case '$': case '@': {
      int m = mods;
      if (final == '^') m |= kModCtrl;
      if (final == '$') m |= kModShift;
      if (final == '@') m |= kModCtrl | kModShift;
      const PcKey k = tilde_key(q.p[0], m);
      return emit_named(k, m, out);
    }
    case 'z':
      return emit_named(sun_key(q.p[0]), mods, out);
    case 'Z':
      out[0] = scan_key(kScanShiftTab);
      return 1;
    case 'u':
      return emit_char(q.p[0], mods, out);
    case 'a': case 'b': case 'c': case 'd':  // rxvt's Shift+arrows
      return emit_named(letter_key(static_cast<uint8_t>(final - 32)), kModShift, out);
    case 'P':  // st's Del; with kitty's protocol on, F1
      if (bare && !d.kitty) return emit_named(kPcDel, 0, out);
      break;
    case 'h': case 'l':  // st's Ins and Shift+Ins
      return q.fields == 1 && q.p[0] == 4 ? emit_named(kPcIns, 0, out) : 0;
    case 'J':  // st's Ctrl+End and Shift+Home
      return bare ? emit_named(kPcEnd, kModCtrl, out) : two ? emit_named(kPcHome, 0, out) : 0;
    case 'K':  // st's Shift+End and Shift+Del
      return bare ? emit_named(kPcEnd, 0, out) : two ? emit_named(kPcDel, 0, out) : 0;
    case 'L':  // st's Ctrl+Ins
      return bare ? emit_named(kPcIns, kModCtrl, out) : 0;
    default:
      break;
  }
  const PcKey k = letter_key(final);
  return k == kPcNone ? 0 : emit_named(k, mods, out);
}

// With Alt in mods and the legacy encoding: ESC, then the key without Alt.
// There Alt+key is the very bytes of ESC and the key typed quickly, which
// tmux and screen merge into one, and only that reading does something in
// the editor. kitty's protocol gives ESC a form of its own: Alt stays Alt.
bool alt_is_escape(const KeyDecoder& d, int mods) { return !d.kitty && (mods & kModAlt) != 0; }

// ESC into out[0] before the key already in out[1] (every form gives one
// key at most); nothing when the form gave none.
int escape_then(int keys, KeyEvent out[2]) {
  if (keys == 0) return 0;
  out[0] = code_key(kEsc);
  return 2;
}

}  // namespace

int csi_keys(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]) {
  Params q;
  if (!parse_params(body, n, q)) return 0;
  if (q.marker != 0) return 0;  // a reply to a question not asked here
  if (q.event == 3) return 0;   // a key released
  // No report is due, so ESC [ n ; m R is xterm's modified F3 (n = 1, m
  // giving the modifiers) or a report nobody waits for any more.
  if (final == 'R' && q.count == 2 && (q.p[0] != 1 || q.p[1] < 2 || q.p[1] > 16)) return 0;
  const int mods = q.count == 2 ? modifier_bits(q.p[1]) : 0;
  if (alt_is_escape(d, mods)) return escape_then(csi_key(d, q, mods & ~kModAlt, final, out + 1), out);
  return csi_key(d, q, mods, final, out);
}

namespace {

// The key of a complete ESC O sequence under the modifiers mods.
int ss3_key(int mods, uint8_t final, KeyEvent out[2]) {
  if (final >= 'a' && final <= 'd')  // rxvt's Ctrl+arrows
    return emit_named(letter_key(static_cast<uint8_t>(final - 32)), kModCtrl, out);
  if (final == 'M') { out[0] = code_key(kCodeEnter); return 1; }  // keypad Enter
  // Application keypad: * + , - . / 0-9 and =
  if (final >= 'j' && final <= 'y') {
    static constexpr char kPad[] = "*+,-./0123456789";
    out[0] = code_key(static_cast<uint8_t>(kPad[final - 'j']));
    return 1;
  }
  if (final == 'X') { out[0] = code_key('='); return 1; }
  const PcKey k = letter_key(final);
  return k == kPcNone ? 0 : emit_named(k, mods, out);
}

}  // namespace

// An optional modifier digit, then the final.
int ss3_keys(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]) {
  Params q;
  if (!parse_params(body, n, q) || q.marker != 0) return 0;
  const int mods = q.count >= 1 ? modifier_bits(q.p[q.count - 1]) : 0;
  if (alt_is_escape(d, mods)) return escape_then(ss3_key(mods & ~kModAlt, final, out + 1), out);
  return ss3_key(mods, final, out);
}

// A single byte that arrives on its own.
KeyEvent byte_key(uint8_t b) {
  if (b == 0) return scan_key(kScanCtrlAt);  // Ctrl+@ comes as an extended key
  if (b == kCodeDel) return code_key(kCodeBackspace);  // whichever byte Backspace sends
  return code_key(b);
}

int unicode_key(char32_t u, KeyEvent out[2]) {
  const int pc = unicode_to_cp437(u);
  if (pc < 0) return 0;
  out[0] = code_key(static_cast<uint8_t>(pc));
  return 1;
}

int escaped_alt_key(const KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  // With kitty's protocol on, ESC comes as a form of its own, so this is
  // the terminal's Alt; elsewhere it is ESC and the key, typed quickly or
  // merged by tmux or screen.
  const uint8_t s = d.kitty ? pc_alt_char_scan(b) : 0;
  if (s == 0) return 0;
  out[0] = scan_key(s);
  return 1;
}

int linux_console_key(uint8_t final, KeyEvent out[2]) {
  if (final < 'A' || final > 'E') return 0;
  return emit_named(static_cast<PcKey>(kPcF1 + (final - 'A')), 0, out);
}

KeyEvent console_refine_key(KeyEvent k, int (*shift_state)()) {
  constexpr int kConsoleCtrl = 1 << 2;  // the console's KG_CTRL bit
  if (k.code != 0 || k.scan != kScanEnd || k.brk) return k;
  const int state = shift_state();
  if (state >= 0 && (state & kConsoleCtrl)) k.scan = kScanCtrlEnd;
  return k;
}

}  // namespace con
