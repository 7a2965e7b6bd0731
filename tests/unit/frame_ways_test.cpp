// Frames for what a terminal can do: repeats of ASCII glyphs only, and the
// three ways the colours go.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "console/vt/frame.h"
#include "frame_term.h"

using namespace frametest;

namespace {

// Where the terminal repeats ASCII glyphs only, a run of another glyph goes
// as text, whatever it costs; ASCII runs and stand-ins still repeat.
TEST(Frame, RepeatsOnlyAsciiWhereOnlyAsciiRepeats) {
  const struct {
    const char* name;
    bool utf8;
    uint8_t code;
    const char* want;
  } cases[] = {
      {"full block", true, 0xDB, "\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88"},
      {"light shade", true, 0xB0, "\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91\xe2\x96\x91"},
      {"2-byte glyph", true, 0x84, "\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4\xc3\xa4"},
      {"ASCII", true, 'x', "x\x1b[5b"},
      {"ASCII stand-in of a double line", false, 0xCD, "=\x1b[5b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Mirror m;
    m.utf8 = c.utf8;
    m.rep = true;
    Term t;
    t.ascii_only = !c.utf8;
    t.rep = true;
    t.rep_ascii_only = true;
    Screen s;
    s.fill('.', 7);
    frame(m, t, s, 1, 1);
    for (int k = 0; k < 6; ++k) s.set(10 + k, 10, c.code, 7);
    const std::string bytes = frame(m, t, s, 16, 10);
    EXPECT_TRUE(shows(t, s.b, 16, 10, c.utf8));
    ASSERT_GE(bytes.size(), std::strlen(c.want));
    EXPECT_EQ(bytes.substr(bytes.size() - std::strlen(c.want)), c.want);
  }
}

// Every way of sending the colours draws every cell of the first frame in
// its own on a terminal without background colour erase (a light theme's
// default colours showing through would be a fault), and brings every
// attribute change to its target.
TEST(Frame, EveryColourWayPaintsEveryCell) {
  for (con::ColourWay way : {con::ColourWay::kTheme16, con::ColourWay::kCube256, con::ColourWay::kDirect24}) {
    SCOPED_TRACE(static_cast<int>(way));
    Mirror m;
    m.colours = way;
    auto t_owner = std::make_unique<Term>();
    Term& t = *t_owner;
    t.bce = false;
    Screen s;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) s.set(c, r, c % 7 ? ' ' : 'x', static_cast<uint8_t>((r * 16 + c) & 0xFF));
    frame(m, t, s, 1, 1);
    EXPECT_TRUE(shows(t, s.b, 1, 1, true));
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) s.set(c, r, 'y', static_cast<uint8_t>((r * 7 + c * 3) & 0xFF));
    frame(m, t, s, 1, 1);
    EXPECT_TRUE(shows(t, s.b, 1, 1, true));
  }
}

}  // namespace
