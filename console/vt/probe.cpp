#include "console/vt/probe.h"

#include <algorithm>

#include "console/pc/cp437.h"

namespace con {

int probe_first(OutBuf& out) {
  out.put("\r\x1b[?u");  // kitty's keyboard query
  out.put("\x1b[6n\xc3\xa4\x1b[6n");  // U+00E4, one cell wherever it is decoded
  out.put(" \x1b[3b\x1b[6n");  // a blank, since blank runs are what the frames repeat most
  // And U+00E4 again, beyond ASCII, which tmux does not repeat; to a terminal without UTF-8, two printable characters.
  out.put("\xc3\xa4\x1b[3b\x1b[6n");
  return 4;
}

bool probe_utf8(const int cols[2]) { return cols[1] - cols[0] != 2; }

bool probe_rep(const int* cols, int got) { return got >= 3 && cols[2] - cols[1] == 4; }

bool probe_rep_wide(const int* cols, int got) { return probe_rep(cols, got) && got >= 4 && cols[3] - cols[2] == 4; }

void probe_widths_start(WidthProbe& p, int term_cols) {
  std::size_t n = 0;
  const uint8_t* cand = glyphs_width_candidates(n);
  n = std::min(n, static_cast<std::size_t>(kMaxWidthCandidates));
  // Two columns a glyph at most, and the cursor must stay on the line.
  const std::size_t per_run = term_cols > 5 ? static_cast<std::size_t>(term_cols - 2) / 2 : 1;
  std::copy_n(cand, n, p.codes);
  p.runs = 0;
  for (std::size_t i = 0; i < n; i += per_run) p.run_len[p.runs++] = static_cast<uint8_t>(std::min(per_run, n - i));
}

int probe_widths_put(const WidthProbe& p, OutBuf& out) {
  int at = 0;
  for (int r = 0; r < p.runs; ++r) {
    out.put("\r");
    for (int i = 0; i < p.run_len[r]; ++i) {
      char u[4];
      out.put(u, static_cast<std::size_t>(cp437_utf8(p.codes[at++], u)));
    }
    out.put("\x1b[6n");
  }
  return p.runs;
}

bool probe_widths_answered(WidthProbe& p, const int* cols, int got, GlyphLimits& limits) {
  // The codes left to ask move down in place, each a run of its own, never past one still to be read.
  uint8_t len[kMaxWidthCandidates];
  std::copy_n(p.run_len, p.runs, len);
  int at = 0, runs = 0;
  for (int r = 0; r < p.runs && r < got; ++r) {
    const int n = len[r];
    if (n == 1 && cols[r] != 2) {
      limits.wide[p.codes[at]] = true;
    } else if (cols[r] != 1 + n) {
      std::copy(p.codes + at, p.codes + at + n, p.codes + runs);
      std::fill_n(p.run_len + runs, n, 1);
      runs += n;
    }
    at += n;
  }
  p.runs = runs;
  return runs > 0;
}

namespace {

void keep(TypedAhead& typed, const uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n && typed.len < typed.cap; ++i) typed.buf[typed.len++] = p[i];
}

}  // namespace

void answers_expect(AnswerReader& r, int reports) {
  r.stale = r.decoder.reports_due;
  r.attributes_stale = r.decoder.attributes_due;
  r.decoder = KeyDecoder{};
  r.decoder.reports_due = r.stale + reports;
  r.decoder.attributes_due = r.attributes_stale + 1;
  r.held_len = 0;
  r.got = 0;
}

void answers_no_attributes(AnswerReader& r) {
  if (!answers_complete(r)) return;
  r.decoder.attributes_due = 0;
  r.attributes_stale = 0;
}

void answers_feed(AnswerReader& r, uint8_t b, TypedAhead& typed) {
  if (answers_complete(r) && r.decoder.attributes_due == 0) {
    answers_end(r, typed);
    keep(typed, &b, 1);
    return;
  }
  // An answer is the bytes the decoder holds and this one; what came before them was typed.
  const std::size_t form_len = r.decoder.len + 1;
  if (r.held_len == sizeof r.held) {  // too long for any answer: typed, whatever it turns out to be
    keep(typed, r.held, r.held_len);
    r.held_len = 0;
  }
  r.held[r.held_len++] = b;
  VtEvent ev[kDecoderMaxEvents];
  const int n = decoder_feed(r.decoder, b, ev);
  const bool answer = n == 1 && (ev[0].kind != VtEvent::kInput || ev[0].input.kind != InputEvent::kKey);
  if (answer) {
    if (ev[0].kind == VtEvent::kKeyboardFlags) r.kitty = true;
    if (ev[0].kind == VtEvent::kDeviceAttributes) {  // counted down by the decoder
      if (r.attributes_stale > 0) {
        --r.attributes_stale;  // an earlier round is over
        r.decoder.reports_due -= r.stale;
        r.stale = 0;
      } else {
        r.decoder.reports_due = 0;  // this one is
      }
    }
    if (ev[0].kind == VtEvent::kCursorReport) {
      if (r.stale > 0) --r.stale;
      else if (r.got < kMaxWidthCandidates) r.cols[r.got++] = ev[0].col;
    }
    keep(typed, r.held, form_len <= r.held_len ? r.held_len - form_len : 0);
    r.held_len = 0;
  } else if (!decoder_pending(r.decoder)) {
    answers_end(r, typed);
  }
}

void answers_end(AnswerReader& r, TypedAhead& typed) {
  keep(typed, r.held, r.held_len);
  r.held_len = 0;
  r.decoder.len = 0;
}

}  // namespace con
