// The decoder's byte state machine: what it holds, when a form is complete, how long to wait, what a timeout makes.
#include "console/vt/keydecode.h"

#include <algorithm>

#include "console/pc/cp437.h"
#include "console/vt/decoder_parts.h"

namespace con {
namespace {

// The key, if any, into out.
int put_key(MaybeKey k, KeyEvent out[2]) {
  if (k) out[0] = *k;
  return k ? 1 : 0;
}

// A single byte that arrives on its own.
KeyEvent byte_key(uint8_t b) {
  if (b == 0) return scan_key(kScanCtrlAt);  // Ctrl+@ comes as an extended key
  if (b == kCodeDel) return code_key(kCodeBackspace);  // whichever byte Backspace sends
  return code_key(b);
}

void hold(KeyDecoder& d, uint8_t b) {
  if (d.len < sizeof d.buf) d.buf[d.len++] = b;
  else d.buf[sizeof d.buf - 1] = kOverflow;
}

int feed_fresh(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  const bool cr_before = d.after_cr;
  d.after_cr = false;
  if (b < 0x80 && b != kEsc) {
    if (b == kCodeLineFeed && cr_before) return 0;  // CR LF: one line end
    d.after_cr = b == kCodeEnter;
    out[0] = byte_key(b);
    return 1;
  }
  if (b >= 0x80 && !d.utf8) return put_key(unicode_key(b), out);  // Latin-1
  if (b >= 0x80 && utf8_length(b) == 0) return 0;                 // a stray continuation byte
  d.buf[0] = b;  // ESC or a UTF-8 lead: a form begun
  d.len = 1;
  return 0;
}

// ESC and then b in one burst: with kitty's protocol on, Alt with b's key (ESC has a form of its own); elsewhere ESC
// and the key, typed quickly or merged by tmux or screen.
int escape_then_byte(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  const uint8_t alt = d.kitty ? pc_alt_char_scan(b) : 0;
  out[0] = alt != 0 ? scan_key(alt) : code_key(kEsc);
  return alt != 0 ? 1 : 1 + feed_fresh(d, b, out + 1);
}

// The next byte of a UTF-8 character held.
int feed_utf8(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  if (!utf8_follows(d.buf[0], static_cast<int>(d.len), b)) {
    d.len = 0;  // broken character: dropped, the byte starts afresh
    return feed_fresh(d, b, out);
  }
  hold(d, b);
  if (static_cast<int>(d.len) < utf8_length(d.buf[0])) return 0;
  char32_t u = 0;
  utf8_decode(d.buf, d.len, u);
  d.len = 0;
  return put_key(unicode_key(u), out);
}

// The next byte after ESC [ or ESC O.
int feed_sequence(KeyDecoder& d, uint8_t b, KeyEvent out[2], VtEvent& event) {
  const bool ss3 = d.buf[1] == 'O';
  if (b < 0x20 || b > 0x7E) {  // not part of any sequence: drop what is held
    d.len = 0;
    return feed_fresh(d, b, out);
  }
  if (!ss3 && d.len == 3 && d.buf[2] == '[') {  // the Linux console's ESC [ [ A..E
    d.len = 0;
    return put_key(linux_console_key(b), out);
  }
  const bool param = b >= 0x30 && b <= 0x3F;
  // '$' ends rxvt's Shift forms, but is an intermediate byte in the private replies (ESC [ ? n ; m $ y).
  const bool replied = d.len > 2 && is_marker(d.buf[2]);
  const bool inter = b >= 0x20 && b <= 0x2F && (b != '$' || replied);
  if (param || inter || (!ss3 && d.len == 2 && b == '[')) {
    hold(d, b);
    return 0;
  }
  const uint8_t* body = d.buf + 2;
  const std::size_t n = d.len - 2;
  d.len = 0;
  if (ss3) return ss3_keys(d, body, n, b, out);
  if (n == 0 && b == 'M') {  // ESC [ M: three bytes of a mouse report follow
    d.x10_need = 3;
    return 0;
  }
  const CsiEvent e = csi_event(d, body, n, b, event);
  if (e != CsiEvent::kNone) return e == CsiEvent::kEvent ? -1 : 0;
  return csi_keys(d, body, n, b, out);
}

// ESC and one of these begins a string (OSC, DCS, APC, PM, SOS) once another byte follows within the escape wait (a
// string comes in one burst); alone, Alt+] and its like. 8-bit forms are never read: UTF-8 continuations or Latin-1.
bool string_introducer(uint8_t b) { return b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X'; }

void end_string(KeyDecoder& d) {
  d.string_kind = 0;
  d.string_esc = false;
  d.string_depth = 0;
  d.len = 0;
}

// The next byte of a string, dropped: its text, its terminator, or CAN or SUB, which cancel all of it. An ESC not
// beginning ST is its text, and so is what follows, but for ESC and an introducer, which opens a string inside it.
int feed_string(KeyDecoder& d, uint8_t b) {
  if (b == kCan || b == kSub) {
    end_string(d);
    return 0;
  }
  const bool esc_before = d.string_esc;
  d.string_esc = b == kEsc;
  if (esc_before && string_introducer(b) && d.string_depth < kStringNestMax) {
    d.string_outer[d.string_depth++] = d.string_kind;
    d.string_kind = b;
  } else if ((esc_before && b == '\\') || (b == kCodeBell && d.string_kind == ']')) {  // OSC may end with BEL
    if (d.string_depth == 0) {  // else the string it was inside goes on
      end_string(d);
    } else {
      d.string_kind = d.string_outer[--d.string_depth];
    }
  }
  return 0;
}

// The byte after ESC and a string introducer.
int begin_string(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  if (b == kEsc) {  // ESC and the key, then a new ESC, which stays held in buf[0]
    const int n = escape_then_byte(d, d.buf[1], out);
    d.len = 1;
    return n;
  }
  d.string_kind = d.buf[1];  // string_esc and string_depth are clear outside a string
  d.len = 0;
  return feed_string(d, b);
}

// One byte on: 0-2 keys into out, or -1 and an event.
int feed_byte(KeyDecoder& d, uint8_t b, KeyEvent out[2], VtEvent& event) {
  if (d.string_kind != 0) return feed_string(d, b);
  if (d.len == 0) return feed_fresh(d, b, out);
  if (d.buf[0] != kEsc) return feed_utf8(d, b, out);
  if (d.len > 1) return string_introducer(d.buf[1]) ? begin_string(d, b, out) : feed_sequence(d, b, out, event);
  if (b == '[' || b == 'O' || string_introducer(b)) {
    hold(d, b);
    return 0;
  }
  if (b == kEsc) {  // ESC, then a new key that starts with ESC, held as the first was
    out[0] = code_key(kEsc);
    return 1;
  }
  d.len = 0;
  return escape_then_byte(d, b, out);
}

// The byte of an old-style mouse report: taken whatever its value, so none is ever typed.
int feed_x10(KeyDecoder& d, uint8_t b, VtEvent out[kDecoderMaxEvents]) {
  d.x10[3 - d.x10_need] = b;
  if (--d.x10_need > 0) return 0;
  const MouseReport r = x10_mouse_report(d.x10[0], d.x10[1], d.x10[2]);
  if (r.left_press) out[0] = click_event(r);
  return r.left_press ? 1 : 0;
}

// The paste's characters as events, then its end when ended.
int paste_events(const char32_t* text, int n, bool ended, VtEvent out[kDecoderMaxEvents]) {
  for (int i = 0; i < n; ++i) out[i] = input_event(InputEvent::kPasteChar, text[i]);
  if (ended) out[n++] = input_event(InputEvent::kPasteEnd);
  return n;
}

int key_events(const KeyEvent* keys, int n, VtEvent out[kDecoderMaxEvents]) {
  for (int i = 0; i < n; ++i) out[i] = {.input = {.key = keys[i]}};
  return n;
}

// The keys among n events, moved to the front as keys.
int keys_of(const VtEvent* ev, int n, KeyEvent* keys) {
  int k = 0;
  for (int i = 0; i < n; ++i)
    if (ev[i].kind == VtEvent::kInput && ev[i].input.kind == InputEvent::kKey) keys[k++] = ev[i].input.key;
  return k;
}

// ESC [ < : an SGR mouse report begun, which no key's bytes start with.
bool mouse_report_begun(const KeyDecoder& d) {
  return d.len >= 3 && d.buf[0] == kEsc && d.buf[1] == '[' && d.buf[2] == '<';
}

// ESC [ and digits with at most one ';' so far: what a cursor report looks like before its end.
bool report_begun(const KeyDecoder& d) {
  const uint8_t *body = d.buf + 2, *end = d.buf + d.len;
  return d.len >= 3 && d.buf[1] == '[' && body[0] != ';' && std::count(body, end, ';') <= 1 &&
         std::all_of(body, end, [](uint8_t c) { return c == ';' || (c >= '0' && c <= '9'); });
}

// ESC [ and a private marker (? > =), then parameter and intermediate bytes: an answer begun, due or not, that a slow
// link cut. No key starts so (kitty's keys have no marker, mouse reports '<').
bool answer_begun(const KeyDecoder& d) {
  if (d.len < 3 || d.buf[0] != kEsc || d.buf[1] != '[' || !is_marker(d.buf[2]) || d.buf[2] == '<') return false;
  return std::all_of(d.buf + 3, d.buf + d.len, [](uint8_t c) { return (c >= 0x20 && c <= 0x3F) || c == kOverflow; });
}

}  // namespace

int decoder_feed(KeyDecoder& d, uint8_t b, VtEvent out[kDecoderMaxEvents]) {
  if (d.x10_need > 0) return feed_x10(d, b, out);
  if (d.in_paste) {
    char32_t text[kPasteOutMax];
    bool ended = false;
    d.paste.utf8 = d.utf8;
    const int n = paste_feed(d.paste, b, text, ended);
    if (ended) d.in_paste = false;
    return paste_events(text, n, ended, out);
  }
  KeyEvent keys[2];
  const int n = feed_byte(d, b, keys, out[0]);
  return n < 0 ? 1 : key_events(keys, n, out);  // n < 0: an event, in out[0]
}

int decoder_timeout(KeyDecoder& d, VtEvent out[kDecoderMaxEvents]) {
  d.after_cr = false;
  if (d.x10_need > 0 || mouse_report_begun(d) || answer_begun(d)) {  // cut short: dropped whole, never typed
    d.x10_need = 0;
    d.len = 0;
    return 0;
  }
  if (d.in_paste) {
    char32_t text[kPasteOutMax];
    const int n = paste_flush(d.paste, text);
    d.in_paste = false;
    return paste_events(text, n, true, out);
  }
  if (d.string_kind != 0) {  // never ended: dropped as it stands
    end_string(d);
    return 0;
  }
  KeyEvent keys[kDecoderHold];
  if (d.len == 0 || d.buf[0] != kEsc) return 0;  // a character's rest is waited for
  const std::size_t n = d.len;
  d.len = 0;
  if (n == 2 && string_introducer(d.buf[1])) {  // Alt+] or ESC and ], and their like
    return key_events(keys, escape_then_byte(d, d.buf[1], keys), out);
  }
  if (d.buf[n - 1] == kOverflow) return 0;  // far too long for anything typed
  // ESC and the bytes after it (all printable) as keys: ESC and '[' typed, or merged by tmux, never finish a sequence.
  keys[0] = code_key(kEsc);
  for (std::size_t i = 1; i < n; ++i) keys[i] = byte_key(d.buf[i]);
  return key_events(keys, static_cast<int>(n), out);
}

int decoder_feed_keys(KeyDecoder& d, uint8_t b, KeyEvent out[2]) {
  VtEvent ev[kDecoderMaxEvents];
  return keys_of(ev, decoder_feed(d, b, ev), out);
}

int decoder_timeout_keys(KeyDecoder& d, KeyEvent out[kDecoderHold]) {
  VtEvent ev[kDecoderMaxEvents];
  return keys_of(ev, decoder_timeout(d, ev), out);
}

int decoder_wait_ms(const KeyDecoder& d) {
  if (d.in_paste) return kPasteWaitMs;
  if (d.x10_need > 0 || mouse_report_begun(d)) return kSequenceWaitMs;
  if (d.string_kind != 0) return kStringWaitMs;
  if (d.len == 0) return d.after_cr ? kEscWaitMs : -1;
  if (d.buf[0] != kEsc) return -1;
  if ((d.reports_due > 0 && report_begun(d)) || answer_begun(d)) return kAnswerWaitMs;
  return kEscWaitMs;
}

}  // namespace con
