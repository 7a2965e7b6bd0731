// The forms a terminal sends that are events but no keys: the answers to
// its questions, a left click, the start of a bracketed paste.
#include "console/vt/decoder_parts.h"
#include "console/vt/mouse_report.h"

namespace con {
namespace {

// The primary device attributes answer, CSI ? class ; ... c: body is what
// follows the '?'. Taken even when too long to hold: it is never a key.
void device_attributes(KeyDecoder& d, const uint8_t* body, std::size_t n, VtEvent& answer) {
  answer = VtEvent{};
  answer.kind = VtEvent::kDeviceAttributes;
  for (std::size_t i = 0; i < n && body[i] >= '0' && body[i] <= '9' && answer.flags < 10000; ++i)
    answer.flags = answer.flags * 10 + (body[i] - '0');
  if (d.attributes_due > 0) --d.attributes_due;
}

// The answers a terminal gives to questions. A cursor report is taken only
// while one is due: otherwise its bytes may be a modified F3.
bool decode_answer(KeyDecoder& d, const Params& q, uint8_t final, VtEvent& answer) {
  if (q.subs || q.long_number) return false;
  if (final == 'u' && q.marker == '?' && q.fields <= 1) {
    answer = VtEvent{};
    answer.kind = VtEvent::kKeyboardFlags;
    answer.flags = q.p[0];
    return true;
  }
  if (final == 'R' && q.marker == 0 && q.fields == 2 && d.reports_due > 0) {
    --d.reports_due;
    answer = VtEvent{};
    answer.kind = VtEvent::kCursorReport;
    answer.row = q.p[0];
    answer.col = q.p[1];
    return true;
  }
  return false;
}

}  // namespace

CsiEvent csi_event(KeyDecoder& d, const uint8_t* body, std::size_t n, uint8_t final, VtEvent& ev) {
  if (n > 0 && body[0] == '?' && final == 'c') {
    device_attributes(d, body + 1, n - 1, ev);
    return CsiEvent::kEvent;
  }
  Params q;
  if (!parse_params(body, n, q)) return CsiEvent::kNone;
  if (decode_answer(d, q, final, ev)) return CsiEvent::kEvent;
  if (q.marker == '<' && (final == 'M' || final == 'm')) {
    // A mouse report: only a left button press is an event.
    MouseReport r;
    if (!sgr_mouse_report(body + 1, n - 1, final, r) || !r.left_press) return CsiEvent::kDropped;
    ev = VtEvent{};
    ev.input.kind = InputEvent::kClick;
    ev.input.col = r.col;
    ev.input.row = r.row;
    return CsiEvent::kEvent;
  }
  if (final == '~' && q.marker == 0 && q.fields == 1 && !q.subs && q.p[0] == 200) {
    d.in_paste = true;
    ev = VtEvent{};
    ev.input.kind = InputEvent::kPasteBegin;
    return CsiEvent::kEvent;
  }
  return CsiEvent::kNone;
}

}  // namespace con
