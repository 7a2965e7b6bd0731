// The start-up questions to the terminal and their answers. The answers are
// read out of what the terminal sends: they come out as numbers, every other
// byte is kept, unchanged and in order, as typed ahead. Then what the probe
// asks and what it makes of the columns reported.
#include "console/vt/probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/pc/cp437.h"
#include "console/vt/frame.h"

using con::GlyphLimits;

namespace {

const std::string E = "\x1b";

void feed(con::AnswerReader& r, const std::string& bytes, con::TypedAhead& typed) {
  for (unsigned char b : bytes) con::answers_feed(r, b, typed);
}

// A reader with room for what is typed ahead, fed over several round trips.
struct Reader {
  con::AnswerReader r;
  uint8_t buf[64];
  con::TypedAhead typed{buf, sizeof buf, 0};
  void feed(const std::string& bytes) { ::feed(r, bytes, typed); }
};

struct Read {
  std::string typed;
  std::vector<int> cols;
  bool kitty = false;
  bool complete = false;
};

// One round trip asking for `reports` reports, the bytes arriving, then the
// wait ending.
Read read_answers(int reports, const std::string& bytes) {
  con::AnswerReader r;
  con::answers_expect(r, reports);
  uint8_t buf[4096];
  con::TypedAhead typed{buf, sizeof buf, 0};
  feed(r, bytes, typed);
  Read got;
  got.complete = con::answers_complete(r);
  con::answers_end(r, typed);
  got.typed.assign(reinterpret_cast<const char*>(buf), typed.len);
  got.cols.assign(r.cols, r.cols + r.got);
  got.kitty = r.kitty;
  return got;
}

TEST(ProbeAnswers, AnswersComeOutAndTypedBytesStayAsTheyCame) {
  const std::string long_key = E + "[" + std::string(100, '1') + "~";
  const struct {
    const char* name;
    int reports;
    std::string bytes;
    std::string typed;
    std::vector<int> cols;
    bool kitty;
    bool complete;
  } cases[] = {
      {"all answers", 3, E + "[?1u" + E + "[1;1R" + E + "[1;2R" + E + "[1;6R", "", {1, 2, 6}, true, true},
      {"no kitty", 3, E + "[1;1R" + E + "[1;3R" + E + "[1;7R", "", {1, 3, 7}, false, true},
      {"no answer", 3, "", "", {}, false, false},
      {"keys around and between", 3,
       "x" + E + "[?1u" + E + "[1;1R" + "\xe4" + E + "[1;3R" + E + "[A" + E + "[1;7R",
       "x\xe4" + E + "[A", {1, 3, 7}, true, true},
      // Until the attributes answer, answers after the last report are still
      // the round's; a report no longer due is Shift+F3.
      {"after the last report keys are typed", 1, E + "[2;5R" + "ab" + E + "[1;2R" + E + "[?1u",
       "ab" + E + "[1;2R", {5}, true, true},
      {"Shift+F3 while a report is due is the report", 1, E + "[1;2R", "", {2}, false, true},
      {"a lone ESC before a report", 1, E + E + "[2;5R", E, {5}, false, true},
      {"a key cut by a report", 1, E + "[" + E + "[2;5R", E + "[", {5}, false, true},
      {"a UTF-8 lead cut by a report", 1, "\xc3" + E + "[2;5R", "\xc3", {5}, false, true},
      {"a report cut off by the wait", 2, E + "[2;5R" + E + "[2;", E + "[2;", {5}, false, false},
      {"other replies are typed", 1, E + "[>41;379;0c" + E + "[2;5R", E + "[>41;379;0c", {5}, false, true},
      {"the attributes answer after the reports", 1, E + "[2;5R" + E + "[?62;22c", "", {5}, false, true},
      {"the attributes answer ends the round", 2, E + "[2;5R" + E + "[?1;2c" + "ab", "ab", {5}, false, true},
      {"nothing after the attributes answer is an answer", 1, E + "[?62;22cx" + E + "[2;5R",
       "x" + E + "[2;5R", {}, false, true},
      {"a sequence longer than any answer", 1, long_key + E + "[2;5R", long_key, {5}, false, true},
      {"a report that is no report", 1, E + "[5R" + E + "[1;2;3R", E + "[5R" + E + "[1;2;3R", {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << ": " << testing::PrintToString(c.bytes));
    const Read got = read_answers(c.reports, c.bytes);
    EXPECT_EQ(got.typed, c.typed);
    EXPECT_EQ(got.cols, c.cols);
    EXPECT_EQ(got.kitty, c.kitty);
    EXPECT_EQ(got.complete, c.complete);
  }
}

// A new round trip starts afresh; kitty's flags, once seen, stay seen.
TEST(ProbeAnswers, EachRoundTripCountsItsOwnReports) {
  Reader in;
  con::AnswerReader& r = in.r;
  con::answers_expect(r, 1);
  in.feed(E + "[?1u" + E + "[1;4R");
  ASSERT_TRUE(con::answers_complete(r));
  con::answers_expect(r, 2);
  EXPECT_FALSE(con::answers_complete(r));
  in.feed(E + "[1;9R");
  EXPECT_FALSE(con::answers_complete(r));
  EXPECT_EQ(r.got, 1);
  EXPECT_EQ(r.cols[0], 9);
  EXPECT_TRUE(r.kitty);
  EXPECT_EQ(in.typed.len, 0u);
}

// A report that missed its round trip's wait comes before those of the
// next, and is not taken for one of them; what is still missing at the end
// stays due.
TEST(ProbeAnswers, LateReportsOfAnEarlierRoundComeFirst) {
  Reader in;
  con::AnswerReader& r = in.r;
  con::answers_expect(r, 3);
  in.feed(E + "[1;1R" + E + "[1;2R");
  con::answers_end(r, in.typed);
  EXPECT_FALSE(con::answers_complete(r));
  con::answers_expect(r, 2);
  in.feed(E + "[1;6R" + E + "[1;40R");
  EXPECT_FALSE(con::answers_complete(r));
  EXPECT_EQ(r.got, 1);
  EXPECT_EQ(r.cols[0], 40);
  EXPECT_EQ(r.decoder.reports_due, 1);
  in.feed(E + "[1;38R");
  EXPECT_TRUE(con::answers_complete(r));
  EXPECT_EQ(r.got, 2);
  EXPECT_EQ(r.cols[1], 38);
  EXPECT_EQ(in.typed.len, 0u);
}

// An attributes answer closes its own round: an earlier round's says its
// missing reports will never come, so the next report is this round's; the
// last round's says all is in.
TEST(ProbeAnswers, AnAttributesAnswerEndsItsRound) {
  Reader in;
  con::AnswerReader& r = in.r;
  con::answers_expect(r, 3);
  in.feed(E + "[1;1R");
  con::answers_end(r, in.typed);
  con::answers_expect(r, 2);
  EXPECT_EQ(r.decoder.attributes_due, 2);
  in.feed(E + "[?1;2c" + E + "[1;7R");
  EXPECT_EQ(r.decoder.attributes_due, 1);
  EXPECT_EQ(r.got, 1);
  EXPECT_EQ(r.cols[0], 7);
  EXPECT_EQ(r.decoder.reports_due, 1);
  in.feed(E + "[?1;2c");
  EXPECT_TRUE(con::answers_complete(r));
  EXPECT_EQ(r.decoder.attributes_due, 0);
  EXPECT_EQ(r.got, 1);
  EXPECT_EQ(in.typed.len, 0u);
}

// Reports all in and no attributes answer behind them: the terminal does
// not answer that question, and none is due any more; keys typed behind
// the reports meanwhile are typed ahead. While reports are missing the
// answer stays due.
TEST(ProbeAnswers, NoAttributesAnswerBehindTheReports) {
  Reader in;
  con::AnswerReader& r = in.r;
  con::answers_expect(r, 2);
  in.feed(E + "[1;1R");
  con::answers_no_attributes(r);
  EXPECT_EQ(r.decoder.attributes_due, 1);
  in.feed(E + "[1;3Rk");
  EXPECT_TRUE(con::answers_complete(r));
  EXPECT_EQ(r.decoder.attributes_due, 1);
  con::answers_end(r, in.typed);
  con::answers_no_attributes(r);
  EXPECT_EQ(r.decoder.attributes_due, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.buf), in.typed.len), "k");
  // The next round waits for its own answer only.
  con::answers_expect(r, 1);
  EXPECT_EQ(r.decoder.attributes_due, 1);
}

// Typed bytes beyond the room there is are dropped, never written past it.
TEST(ProbeAnswers, TypedAheadNeverOverflows) {
  con::AnswerReader r;
  uint8_t buf[8] = {};
  con::TypedAhead typed{buf, 4, 0};
  con::answers_expect(r, 1);
  feed(r, std::string("abcdefgh") + E + "[1;4R", typed);
  con::answers_end(r, typed);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buf), typed.len), "abcd");
  EXPECT_EQ(buf[4], 0);
  EXPECT_TRUE(con::answers_complete(r));
}

// What the probe asks, and what it makes of the answers.
std::string bytes(const con::OutBuf& out) { return std::string(out.data, out.len); }

TEST(Probe, FirstRoundTripAsksKittyThenReportsAroundACharacterAndRepeats) {
  auto out = std::make_unique<con::OutBuf>();
  EXPECT_EQ(con::probe_first(*out), 4);
  EXPECT_EQ(bytes(*out), "\r\x1b[?u\x1b[6n\xc3\xa4\x1b[6n \x1b[3b\x1b[6n\xc3\xa4\x1b[3b\x1b[6n");
}

// Repeats of ASCII from the blank, of any glyph from the blank and the
// two-byte character both, each moving the cursor four columns.
TEST(Probe, RepeatOnlyWhenEveryReportCameAndTheGlyphWentFourTimes) {
  const struct {
    const char* name;
    int cols[4];
    int got;
    bool rep, rep_wide;
  } cases[] = {
      {"repeats any glyph (libvterm, screen)", {1, 2, 6, 10}, 4, true, true},
      {"repeats ASCII only (tmux)", {1, 2, 6, 7}, 4, true, false},
      {"repeats, no UTF-8", {1, 3, 7, 12}, 4, true, false},
      {"repeat ignored", {1, 2, 3, 4}, 4, false, false},
      {"repeat once", {1, 2, 4, 6}, 4, false, false},
      {"cursor held at the edge", {80, 80, 80, 80}, 4, false, false},
      {"fourth report missing", {1, 2, 6, 10}, 3, true, false},
      {"third report missing", {1, 2, 6, 10}, 2, false, false},
      {"one report", {1, 2, 6, 10}, 1, false, false},
      {"no answer", {1, 2, 6, 10}, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(con::probe_rep(c.cols, c.got), c.rep);
    EXPECT_EQ(con::probe_rep_wide(c.cols, c.got), c.rep_wide);
  }
}

TEST(Probe, Utf8FromTheTwoColumns) {
  const struct {
    int cols[2];
    bool utf8;
  } cases[] = {{{1, 2}, true}, {{1, 3}, false}, {{5, 7}, false}, {{5, 6}, true}, {{80, 80}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols[0]) + "," + std::to_string(c.cols[1]));
    EXPECT_EQ(con::probe_utf8(c.cols), c.utf8);
  }
}

std::vector<int> all_candidates() {
  std::size_t n = 0;
  const uint8_t* cand = con::glyphs_width_candidates(n);
  return std::vector<int>(cand, cand + n);
}

// What the runs draw: the codes of each run, one list a report.
std::vector<std::vector<int>> runs_of(const con::WidthProbe& p) {
  std::vector<std::vector<int>> runs;
  int at = 0;
  for (int r = 0; r < p.runs; ++r) {
    runs.emplace_back();
    for (int i = 0; i < p.run_len[r]; ++i) runs.back().push_back(p.codes[at++]);
  }
  return runs;
}

TEST(Probe, WidthRunsFitOnTheLineAndCoverEveryCandidate) {
  for (int cols : {80, 132, 30, 6, 2}) {
    SCOPED_TRACE(cols);
    con::WidthProbe p;
    con::probe_widths_start(p, cols);
    std::vector<int> all;
    for (const auto& run : runs_of(p)) {
      EXPECT_LE(1 + 2 * static_cast<int>(run.size()), std::max(cols, 3));
      all.insert(all.end(), run.begin(), run.end());
    }
    EXPECT_EQ(all, all_candidates());
    if (cols == 80) {
      EXPECT_EQ(p.runs, 3);
    }
  }
}

TEST(Probe, EachRunIsDrawnAtTheLineStartThenReported) {
  con::WidthProbe p;
  con::probe_widths_start(p, 80);
  auto out = std::make_unique<con::OutBuf>();
  ASSERT_EQ(con::probe_widths_put(p, *out), p.runs);
  std::string want;
  for (const auto& run : runs_of(p)) {
    want += "\r";
    for (int code : run) {
      char u[4];
      want += std::string(u, static_cast<std::size_t>(con::cp437_utf8(static_cast<uint8_t>(code), u)));
    }
    want += "\x1b[6n";
  }
  EXPECT_EQ(bytes(*out), want);
}

TEST(Probe, RunsWithAWideGlyphAreAskedAgainGlyphByGlyph) {
  con::WidthProbe p;
  con::probe_widths_start(p, 80);
  const std::vector<std::vector<int>> first = runs_of(p);
  ASSERT_EQ(first.size(), 3u);
  GlyphLimits limits;
  // The middle run came back two columns long: one wide glyph in it.
  std::vector<int> cols;
  for (std::size_t r = 0; r < first.size(); ++r) cols.push_back(1 + static_cast<int>(first[r].size()) + (r == 1));
  ASSERT_TRUE(con::probe_widths_answered(p, cols.data(), static_cast<int>(cols.size()), limits));
  std::vector<std::vector<int>> again;
  for (int code : first[1]) again.push_back({code});
  EXPECT_EQ(runs_of(p), again);
  for (bool w : limits.wide) EXPECT_FALSE(w);

  // Glyph by glyph: the fourth is wide, the last took no cell at all.
  std::vector<int> single(again.size(), 2);
  single[3] = 3;
  single.back() = 1;
  EXPECT_FALSE(con::probe_widths_answered(p, single.data(), static_cast<int>(single.size()), limits));
  EXPECT_EQ(p.runs, 0);
  for (int c = 0; c < 256; ++c) {
    const bool want = c == first[1][3] || c == first[1].back();
    EXPECT_EQ(limits.wide[c], want) << c;
  }
}

TEST(Probe, ReportsThatNeverCameLeaveTheGlyphsNarrow) {
  for (int got : {0, 1}) {
    SCOPED_TRACE(got);
    con::WidthProbe p;
    con::probe_widths_start(p, 80);
    const std::vector<std::vector<int>> first = runs_of(p);
    const int cols[3] = {1 + static_cast<int>(first[0].size()), 99, 99};
    GlyphLimits limits;
    EXPECT_FALSE(con::probe_widths_answered(p, cols, got, limits));
    for (bool w : limits.wide) EXPECT_FALSE(w);
  }
}

}  // namespace
