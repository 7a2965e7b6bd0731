// The start-up questions to the terminal and what its answers tell; pure, over a buffer and the bytes that come back.
#pragma once

#include <cstdint>

#include "console/vt/frame.h"
#include "console/vt/keydecode.h"

namespace con {

// kitty's progressive keyboard enhancement with flag 1, "disambiguate": ESC, Alt and Ctrl keys come as CSI ... u, so
// a lone ESC needs no wait.
inline constexpr const char kKittyPush[] = "\x1b[>1u";
inline constexpr const char kKittyPop[] = "\x1b[<u";

// The primary device attributes request, the last question of every round trip: every terminal answers it after what
// was asked before it, so once its answer came nothing more is coming.
inline constexpr const char kAttributesQuery[] = "\x1b[c";

// The first round trip: kitty's keyboard query, then cursor reports around a two-byte character, a blank repeated three
// times (REP) and the two-byte character repeated three times. Returns how many reports it asks for.
int probe_first(OutBuf& out);

// From its report columns: UTF-8 unless the two bytes moved the cursor two columns; REP when the blank with its repeat
// moved it four; REP beyond ASCII when the two-byte character with its repeat did too.
bool probe_utf8(const int cols[2]);
bool probe_rep(const int* cols, int got);
bool probe_rep_wide(const int* cols, int got);

// The glyphs that some terminals draw two cells wide, measured on a UTF-8 terminal only (to any other their bytes
// could be C1 controls), in runs each drawn from the line's start and followed by a cursor report.
constexpr int kMaxWidthCandidates = 128;
struct WidthProbe {
  uint8_t codes[kMaxWidthCandidates];  // run after run
  uint8_t run_len[kMaxWidthCandidates];
  int runs = 0;
};

// All candidates in runs short enough never to wrap a line of term_cols; then the runs drawn, each with its report,
// returning how many reports it asks for.
void probe_widths_start(WidthProbe& p, int term_cols);
int probe_widths_put(const WidthProbe& p, OutBuf& out);

// A run that moved the cursor one column a glyph is narrow; a lone glyph that did not is wide (marked in limits); a
// longer one is asked again glyph by glyph. Returns true while some are left to ask.
bool probe_widths_answered(WidthProbe& p, const int* cols, int got, GlyphLimits& limits);

// Reads the answers out of the bytes that come while they are due and hands every other byte on as typed ahead: those
// keys are decoded later, once the answers have told how (UTF-8 or Latin-1).
struct AnswerReader {
  KeyDecoder decoder;  // the keys it makes are not used
  uint8_t held[sizeof KeyDecoder::buf];  // bytes of the form being read
  std::size_t held_len = 0;
  int cols[kMaxWidthCandidates];  // the cursor reports' columns, in turn
  int got = 0;
  int stale = 0;       // reports of earlier rounds still to come first
  int attributes_stale = 0;
  bool kitty = false;  // kitty's keyboard flags came
};

// Typed-ahead bytes go to buf[len++], as long as there is room.
struct TypedAhead {
  uint8_t* buf;
  std::size_t cap;
  std::size_t len;
};

// Starts a round trip that asks for `reports` cursor reports and ends with kAttributesQuery. Those of an earlier
// round still due are waited for too, uncounted; an attributes answer ends its round: its missing reports won't come.
void answers_expect(AnswerReader& r, int reports);

// True once every report asked for has come.
inline bool answers_complete(const AnswerReader& r) { return r.decoder.reports_due == 0; }

// The attributes answer comes right behind the reports: not come within this of them, it is not coming (some never do).
inline constexpr int kAttributesLagMs = 150;

// No attributes answer came in time: none is waited for any more, now or on the way out.
void answers_no_attributes(AnswerReader& r);

// One byte from the terminal; answers_end: the wait is over, what is held is typed ahead too.
void answers_feed(AnswerReader& r, uint8_t b, TypedAhead& typed);
void answers_end(AnswerReader& r, TypedAhead& typed);

}  // namespace con
