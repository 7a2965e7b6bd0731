// How long the decoder waits for the rest of what it holds: a key's
// sequence briefly, an answer or a mouse report longer, a string or a
// paste longest.
#include "console/vt/decoder_parts.h"

namespace con {

// ESC [ < : an SGR mouse report begun, which no key's bytes start with.
bool mouse_report_begun(const KeyDecoder& d) {
  return d.len >= 3 && d.buf[0] == kEsc && d.buf[1] == '[' && d.buf[2] == '<';
}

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

// ESC [ and a private marker (? > =), then parameter and intermediate
// bytes: an answer begun, due or not, which a slow link cut. No key starts
// so (kitty's keys have no marker, mouse reports '<').
bool answer_begun(const KeyDecoder& d) {
  if (d.len < 3 || d.buf[0] != kEsc || d.buf[1] != '[' || (d.buf[2] != '?' && d.buf[2] != '>' && d.buf[2] != '='))
    return false;
  for (std::size_t i = 3; i < d.len; ++i)
    if ((d.buf[i] < 0x20 || d.buf[i] > 0x3F) && d.buf[i] != kOverflow) return false;
  return true;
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
