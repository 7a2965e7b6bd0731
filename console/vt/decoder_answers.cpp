// The forms a terminal sends that are events but no keys: answers, mouse reports (a left click) and a paste's start.
#include "console/vt/decoder_parts.h"

namespace con {
namespace {

// Button bits: 0-1 the button (3: released), 4, 8, 16 Shift, Alt, Ctrl, 32 motion, 64 wheel and buttons 4-7, 128 8-11.
constexpr int kButtonBits = 3, kMotion = 32, kWheel = 64, kExtra = 128;

bool is_left_press(int b) { return (b & (kButtonBits | kMotion | kWheel | kExtra)) == 0; }

}  // namespace

bool sgr_mouse_report(const uint8_t* p, std::size_t n, uint8_t final, MouseReport& out) {
  out = MouseReport{};
  if (final != 'M' && final != 'm') return false;
  int v[3] = {0, 0, 0};
  int field = 0;
  bool digits = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] >= '0' && p[i] <= '9') {
      if (v[field] < 100000) v[field] = v[field] * 10 + (p[i] - '0');
      digits = true;
    } else if (p[i] == ';' && digits && field < 2) {
      ++field;
      digits = false;
    } else {
      return false;
    }
  }
  if (field != 2 || !digits) return false;
  out = {final == 'M' && is_left_press(v[0]) && v[1] >= 1 && v[2] >= 1, v[1], v[2]};
  return true;
}

MouseReport x10_mouse_report(uint8_t b, uint8_t x, uint8_t y) {
  const int button = b - 32, col = x - 32, row = y - 32;
  return {button >= 0 && is_left_press(button) && col >= 1 && row >= 1, col, row};
}

CsiEvent csi_event(KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, VtEvent& ev) {
  // The primary device attributes answer, CSI ? class ; ... c: taken even when too long to hold, as it is never a key.
  if (n > 0 && body[0] == '?' && final == 'c') {
    ev = {.kind = VtEvent::kDeviceAttributes};
    for (std::size_t i = 1; i < n && body[i] >= '0' && body[i] <= '9' && ev.flags < 10000; ++i)
      ev.flags = ev.flags * 10 + (body[i] - '0');
    if (d.attributes_due > 0) --d.attributes_due;
    return CsiEvent::kEvent;
  }
  Params q;
  if (!parse_params(body, n, q)) return CsiEvent::kNone;
  const bool plain = !q.subs && !q.long_number;
  if (plain && final == 'u' && q.marker == '?' && q.fields <= 1) {
    ev = {.kind = VtEvent::kKeyboardFlags, .flags = q.p[0]};
    return CsiEvent::kEvent;
  }
  // A cursor report only while one is due: otherwise its bytes may be a modified F3.
  if (plain && final == 'R' && q.marker == 0 && q.fields == 2 && d.reports_due > 0) {
    --d.reports_due;
    ev = {.kind = VtEvent::kCursorReport, .row = q.p[0], .col = q.p[1]};
    return CsiEvent::kEvent;
  }
  if (q.marker == '<' && (final == 'M' || final == 'm')) {  // a mouse report: only a left press is an event
    MouseReport r;
    if (!sgr_mouse_report(body + 1, n - 1, final, r) || !r.left_press) return CsiEvent::kDropped;
    ev = click_event(r);
    return CsiEvent::kEvent;
  }
  if (final == '~' && q.marker == 0 && q.fields == 1 && !q.subs && q.p[0] == 200) {
    d.in_paste = true;
    ev = input_event(InputEvent::kPasteBegin);
    return CsiEvent::kEvent;
  }
  return CsiEvent::kNone;
}

}  // namespace con
