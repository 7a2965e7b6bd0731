#include "console/vt/keydecode.h"

#include "console/pc/cp437.h"
#include "console/pc/keycodes.h"
#include "console/pc/pc_keyboard.h"
#include "console/vt/mouse_report.h"

namespace con {
namespace {

constexpr uint8_t kEsc = kCodeEsc;

// A single byte that arrives on its own.
KeyEvent byte_key(uint8_t b) {
  if (b == 0) return scan_key(kScanCtrlAt);  // Ctrl+@ comes as an extended key
  if (b == kCodeDel) return code_key(kCodeBackspace);  // whichever byte Backspace sends
  return code_key(b);
}

// The parameters of a CSI or SS3 body: an optional private marker, then up
// to two numbers. Sub-parameters after ':' (kitty's alternate keys and event
// type) are skipped; the event type of the modifier field goes to event (0
// when absent, 3 a release).
struct Params {
  uint8_t marker = 0;  // a leading ? > = or <: a reply, never a key
  int p[2] = {0, 0};
  int count = 0;   // numbers given, at most 2
  int fields = 0;  // fields separated by ';'
  int event = 0;
  bool subs = false;  // some ':' sub-parameter
  bool long_number = false;  // a digit came to a number past four digits
};

// False when the body holds anything but the marker, digits, ';' and ':'.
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

// The answers a terminal gives to questions. A cursor report is taken only
// while one is due: otherwise its bytes may be a modified F3.
bool decode_answer(KeyDecoder& d, const Params& q, uint8_t final, InputEvent& answer) {
  if (q.subs || q.long_number) return false;
  if (final == 'u' && q.marker == '?' && q.fields <= 1) {
    answer = InputEvent{};
    answer.kind = InputEvent::kKeyboardFlags;
    answer.flags = q.p[0];
    return true;
  }
  if (final == 'R' && q.marker == 0 && q.fields == 2 && d.reports_due > 0) {
    --d.reports_due;
    answer = InputEvent{};
    answer.kind = InputEvent::kCursorReport;
    answer.row = q.p[0];
    answer.col = q.p[1];
    return true;
  }
  return false;
}

// The primary device attributes answer, CSI ? class ; ... c: body is what
// follows the '?'. Taken even when too long to hold: it is never a key.
void device_attributes(KeyDecoder& d, const uint8_t* body, std::size_t n, InputEvent& answer) {
  answer = InputEvent{};
  answer.kind = InputEvent::kDeviceAttributes;
  for (std::size_t i = 0; i < n && body[i] >= '0' && body[i] <= '9' && answer.flags < 10000; ++i)
    answer.flags = answer.flags * 10 + (body[i] - '0');
  if (d.attributes_due > 0) --d.attributes_due;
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

// A complete ESC [ ... sequence: body its parameters, final its last byte.
// Either an answer (into answer, returning -1) or 0-2 keys.
int decode_csi(KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2],
               InputEvent& answer) {
  if (n > 0 && body[0] == '?' && final == 'c') {
    device_attributes(d, body + 1, n - 1, answer);
    return -1;
  }
  Params q;
  if (!parse_params(body, n, q)) return 0;
  if (decode_answer(d, q, final, answer)) return -1;
  if (q.marker == '<' && (final == 'M' || final == 'm')) {
    // A mouse report: only a left button press is an event.
    MouseReport r;
    if (!sgr_mouse_report(body + 1, n - 1, final, r) || !r.left_press) return 0;
    answer = InputEvent{};
    answer.kind = InputEvent::kClick;
    answer.col = r.col;
    answer.row = r.row;
    return -1;
  }
  if (final == '~' && q.marker == 0 && q.fields == 1 && !q.subs && q.p[0] == 200) {
    d.in_paste = true;
    answer = InputEvent{};
    answer.kind = InputEvent::kPasteBegin;
    return -1;
  }
  if (q.marker != 0) return 0;  // a reply to a question not asked here
  if (q.event == 3) return 0;   // a key released
  // No report is due, so ESC [ n ; m R is xterm's modified F3 (n = 1, m
  // giving the modifiers) or a report nobody waits for any more.
  if (final == 'R' && q.count == 2 && (q.p[0] != 1 || q.p[1] < 2 || q.p[1] > 16)) return 0;
  const int mods = q.count == 2 ? modifier_bits(q.p[1]) : 0;
  if (alt_is_escape(d, mods)) return escape_then(csi_key(d, q, mods & ~kModAlt, final, out + 1), out);
  return csi_key(d, q, mods, final, out);
}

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

// A complete ESC O sequence: an optional modifier digit, then the final.
int decode_ss3(const KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, KeyEvent out[2]) {
  Params q;
  if (!parse_params(body, n, q) || q.marker != 0) return 0;
  const int mods = q.count >= 1 ? modifier_bits(q.p[q.count - 1]) : 0;
  if (alt_is_escape(d, mods)) return escape_then(ss3_key(mods & ~kModAlt, final, out + 1), out);
  return ss3_key(mods, final, out);
}

int utf8_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether b can be the next byte of the character held: a continuation
// byte, and after the lead none that would make an overlong form, a
// surrogate or a code point past U+10FFFF.
bool utf8_follows(const KeyDecoder& d, uint8_t b) {
  if ((b & 0xC0) != 0x80) return false;
  if (d.len != 1) return true;
  switch (d.buf[0]) {
    case 0xE0: return b >= 0xA0;
    case 0xED: return b <= 0x9F;
    case 0xF0: return b >= 0x90;
    case 0xF4: return b <= 0x8F;
    default: return true;
  }
}

int emit_unicode(char32_t u, KeyEvent out[2]) {
  const int pc = unicode_to_cp437(u);
  if (pc < 0) return 0;
  out[0] = code_key(static_cast<uint8_t>(pc));
  return 1;
}

// Marks a sequence too long to hold: no parameter byte is DEL, so what is
// kept of it can never parse as a key, and it is dropped whole at its end.
constexpr uint8_t kOverflow = 0x7F;

void hold(KeyDecoder& d, uint8_t b) {
  if (d.len < sizeof d.buf) d.buf[d.len++] = b;
  else d.buf[sizeof d.buf - 1] = kOverflow;
}

int feed_fresh(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  if (b == kEsc) {
    d.buf[0] = b;
    d.len = 1;
    return 0;
  }
  if (b < 0x80) {
    out[0] = byte_key(b);
    return 1;
  }
  if (!d.utf8) return emit_unicode(b, out);  // Latin-1
  if (utf8_length(b) == 0) return 0;         // a stray continuation byte
  d.buf[0] = b;
  d.len = 1;
  return 0;
}

// One byte on: 0-2 keys into out, or -1 and an answer.
int feed_byte(KeyDecoder& d, uint8_t b, KeyEvent out[2], InputEvent& answer) {
  if (d.len == 0) return feed_fresh(d, b, out);

  if (d.buf[0] != kEsc) {  // inside a UTF-8 character
    if (!utf8_follows(d, b)) {
      d.len = 0;  // broken character: dropped, the byte starts afresh
      return feed_fresh(d, b, out);
    }
    hold(d, b);
    const int need = utf8_length(d.buf[0]);
    if (static_cast<int>(d.len) < need) return 0;
    char32_t u = d.buf[0] & (0xFF >> (need + 1));
    for (int i = 1; i < need; ++i) u = (u << 6) | (d.buf[i] & 0x3F);
    d.len = 0;
    return emit_unicode(u, out);
  }

  if (d.len == 1) {
    if (b == '[' || b == 'O') {
      hold(d, b);
      return 0;
    }
    d.len = 0;
    if (b == kEsc) {  // ESC, then a new key that starts with ESC
      out[0] = code_key(kEsc);
      d.buf[0] = kEsc;
      d.len = 1;
      return 1;
    }
    // ESC and a key in one burst. With kitty's protocol on, ESC comes as
    // a form of its own, so this is the terminal's Alt; elsewhere it is
    // ESC and the key, typed quickly or merged by tmux or screen.
    const uint8_t s = d.kitty ? pc_alt_char_scan(b) : 0;
    if (s) {
      out[0] = scan_key(s);
      return 1;
    }
    out[0] = code_key(kEsc);
    return 1 + feed_fresh(d, b, out + 1);
  }

  const bool ss3 = d.buf[1] == 'O';
  if (b < 0x20 || b > 0x7E) {  // not part of any sequence: drop what is held
    d.len = 0;
    return feed_fresh(d, b, out);
  }
  if (!ss3 && d.len == 2 && b == '[') {  // Linux console ESC [ [ A..E
    hold(d, b);
    return 0;
  }
  if (!ss3 && d.len == 3 && d.buf[2] == '[') {
    d.len = 0;
    if (b >= 'A' && b <= 'E') return emit_named(static_cast<PcKey>(kPcF1 + (b - 'A')), 0, out);
    return 0;
  }
  const bool param = b >= 0x30 && b <= 0x3F;
  // '$' ends rxvt's Shift forms, but is an intermediate byte in the private
  // replies (ESC [ ? n ; m $ y).
  const bool replied = d.len > 2 && (d.buf[2] == '?' || d.buf[2] == '>' || d.buf[2] == '=' || d.buf[2] == '<');
  const bool inter = b >= 0x20 && b <= 0x2F && (b != '$' || replied);
  if (param || inter) {
    hold(d, b);
    return 0;
  }
  // A final byte.
  const uint8_t* body = d.buf + 2;
  const std::size_t n = d.len - 2;
  d.len = 0;
  if (!ss3 && n == 0 && b == 'M') {  // ESC [ M: three bytes of a mouse report follow
    d.x10_need = 3;
    return 0;
  }
  return ss3 ? decode_ss3(d, body, n, b, out) : decode_csi(d, body, n, b, out, answer);
}

}  // namespace

int decoder_feed_events(KeyDecoder& d, uint8_t b, InputEvent out[kDecoderMaxEvents]) {
  if (d.x10_need > 0) {
    // Report bytes are taken whatever their value, so none is ever typed.
    d.x10[3 - d.x10_need] = b;
    if (--d.x10_need > 0) return 0;
    const MouseReport r = x10_mouse_report(d.x10[0], d.x10[1], d.x10[2]);
    if (!r.left_press) return 0;
    out[0] = InputEvent{};
    out[0].kind = InputEvent::kClick;
    out[0].col = r.col;
    out[0].row = r.row;
    return 1;
  }
  if (d.in_paste) {
    char32_t text[kPasteOutMax];
    bool ended = false;
    d.paste.utf8 = d.utf8;
    const int n = paste_feed(d.paste, b, text, ended);
    for (int i = 0; i < n; ++i) {
      out[i] = InputEvent{};
      out[i].kind = InputEvent::kPasteChar;
      out[i].ch = text[i];
    }
    if (!ended) return n;
    d.in_paste = false;
    out[n] = InputEvent{};
    out[n].kind = InputEvent::kPasteEnd;
    return n + 1;
  }
  KeyEvent keys[2];
  InputEvent answer;
  const int n = feed_byte(d, b, keys, answer);
  if (n < 0) {
    out[0] = answer;
    return 1;
  }
  for (int i = 0; i < n; ++i) {
    out[i] = InputEvent{};
    out[i].key = keys[i];
  }
  return n;
}

int decoder_feed(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  InputEvent ev[kDecoderMaxEvents];
  const int n = decoder_feed_events(d, b, ev);
  int keys = 0;
  for (int i = 0; i < n; ++i)
    if (ev[i].kind == InputEvent::kKey) out[keys++] = ev[i].key;
  return keys;
}

namespace {

// ESC [ < : an SGR mouse report begun, which no key's bytes start with.
bool mouse_report_begun(const KeyDecoder& d) {
  return d.len >= 3 && d.buf[0] == kEsc && d.buf[1] == '[' && d.buf[2] == '<';
}

// ESC [ ? and digits and ';' while a device attributes answer is due: the
// answer begun, which a slow link cut.
bool attributes_begun(const KeyDecoder& d) {
  if (d.attributes_due == 0 || d.len < 3 || d.buf[0] != kEsc || d.buf[1] != '[' || d.buf[2] != '?') return false;
  for (std::size_t i = 3; i < d.len; ++i)
    if ((d.buf[i] < '0' || d.buf[i] > '9') && d.buf[i] != ';' && d.buf[i] != kOverflow) return false;
  return true;
}

}  // namespace

int decoder_timeout_events(KeyDecoder& d, InputEvent out[kDecoderMaxEvents]) {
  if (attributes_begun(d)) {  // an answer cut short: dropped, never typed
    d.len = 0;
    return 0;
  }
  if (d.x10_need > 0 || mouse_report_begun(d)) {
    // A mouse report cut short: dropped whole, never typed.
    d.x10_need = 0;
    d.len = 0;
    return 0;
  }
  if (d.in_paste) {
    char32_t text[kPasteOutMax];
    const int n = paste_flush(d.paste, text);
    for (int i = 0; i < n; ++i) {
      out[i] = InputEvent{};
      out[i].kind = InputEvent::kPasteChar;
      out[i].ch = text[i];
    }
    d.in_paste = false;
    out[n] = InputEvent{};
    out[n].kind = InputEvent::kPasteEnd;
    return n + 1;
  }
  KeyEvent keys[kDecoderHold];
  const int n = decoder_timeout(d, keys);
  for (int i = 0; i < n; ++i) {
    out[i] = InputEvent{};
    out[i].key = keys[i];
  }
  return n;
}

int decoder_timeout(KeyDecoder& d, KeyEvent out[kDecoderHold]) {
  if (d.x10_need > 0 || d.in_paste || mouse_report_begun(d) || attributes_begun(d)) {
    InputEvent ev[kDecoderMaxEvents];
    decoder_timeout_events(d, ev);  // no key among them
    return 0;
  }
  if (d.len == 0 || d.buf[0] != kEsc) return 0;  // a character's rest is waited for
  const std::size_t n = d.len;
  d.len = 0;
  if (d.buf[n - 1] == kOverflow) return 0;  // far too long for anything typed
  // ESC, then what followed it as the keys they are on their own: ESC and
  // '[' typed, or tmux's merge of them, never finish a sequence. The held
  // bytes are all printable.
  out[0] = code_key(kEsc);
  for (std::size_t i = 1; i < n; ++i) out[i] = byte_key(d.buf[i]);
  return static_cast<int>(n);
}

namespace {

// ESC [ and digits with at most one ';' so far: what a cursor report
// looks like before its end.
bool report_begun(const KeyDecoder& d) {
  if (d.len < 3 || d.buf[1] != '[') return false;
  int fields = 1;
  for (std::size_t i = 2; i < d.len; ++i) {
    if (d.buf[i] == ';') {
      if (++fields > 2 || i == 2) return false;
    } else if (d.buf[i] < '0' || d.buf[i] > '9') {
      return false;
    }
  }
  return true;
}

}  // namespace

int decoder_wait_ms(const KeyDecoder& d) {
  if (d.in_paste) return kPasteWaitMs;
  if (d.x10_need > 0 || mouse_report_begun(d)) return kSequenceWaitMs;
  if (d.len == 0 || d.buf[0] != kEsc) return -1;
  if ((d.reports_due > 0 && report_begun(d)) || attributes_begun(d)) return kAnswerWaitMs;
  return kEscWaitMs;
}

KeyEvent console_refine_key(KeyEvent k, int (*shift_state)()) {
  constexpr int kConsoleCtrl = 1 << 2;  // the console's KG_CTRL bit
  if (k.code != 0 || k.scan != kScanEnd || k.brk) return k;
  const int state = shift_state();
  if (state >= 0 && (state & kConsoleCtrl)) k.scan = kScanCtrlEnd;
  return k;
}

}  // namespace con
