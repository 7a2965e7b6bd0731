/*
 * Checks how the console settles on a way to send colours and which bytes it then sends. The first
 * test hands terminal descriptions to the chooser as plain strings, so the environment of the test
 * run plays no part. The second takes the 16 VGA colours through the mapping to the 256-colour
 * palette and compares the outcome with a full search. The third gives the writer a previous
 * attribute, a new one and a way, and compares the output byte for byte.
 */
#include "console/vt/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using con::ColourWay;

// Turns a way into text so that a failed expectation prints words instead of a number. Whatever is
// not one of the first two reads as "16".
const char* name(ColourWay w) {
  return w == ColourWay::kDirect24 ? "24-bit" : w == ColourWay::kCube256 ? "256" : "16";
}

// What the terminal's description tells, as terminals and multiplexers set it.
TEST(ColourWay, ChosenFromTheTerminalsDescription) {
  // A nullptr stands for a variable that is not set, "" for one set but empty. TERM=screen with
  // COLORTERM=truecolor shows why tmux and sty are both needed: with tmux set the answer is
  // 24-bit, with only sty set it is 16. When linux_console is true, it outweighs even truecolor
  // with xterm-256color.
  const struct {
    const char* what;
    const char *colorterm, *term, *tmux, *sty;
    bool linux_console;
    ColourWay want;
  } cases[] = {
      {"GNOME Terminal, konsole", "truecolor", "xterm-256color", nullptr, nullptr, false, ColourWay::kDirect24},
      {"kitty", "truecolor", "xterm-kitty", nullptr, nullptr, false, ColourWay::kDirect24},
      {"alacritty", "truecolor", "alacritty", nullptr, nullptr, false, ColourWay::kDirect24},
      {"COLORTERM=24bit", "24bit", "xterm", nullptr, nullptr, false, ColourWay::kDirect24},
      {"tmux passes 24-bit on", "truecolor", "tmux-256color", "/tmp/tmux-0/default,1,0", nullptr, false,
       ColourWay::kDirect24},
      {"tmux with TERM=screen", "truecolor", "screen", "/tmp/tmux-0/default,1,0", nullptr, false,
       ColourWay::kDirect24},
      {"tmux without COLORTERM", nullptr, "tmux-256color", "/tmp/tmux-0/default,1,0", nullptr, false,
       ColourWay::kCube256},
      {"st", nullptr, "st-256color", nullptr, nullptr, false, ColourWay::kCube256},
      {"urxvt", "rxvt-xpm", "rxvt-unicode-256color", nullptr, nullptr, false, ColourWay::kCube256},
      {"xterm", nullptr, "xterm", nullptr, nullptr, false, ColourWay::kTheme16},
      {"empty COLORTERM", "", "xterm", nullptr, nullptr, false, ColourWay::kTheme16},
      {"no TERM", nullptr, nullptr, nullptr, nullptr, false, ColourWay::kTheme16},
      {"screen with 256 colours", "truecolor", "screen.xterm-256color", nullptr, "123.pts-0.host", false,
       ColourWay::kCube256},
      {"screen, TERM=screen", "truecolor", "screen", nullptr, "123.pts-0.host", false, ColourWay::kTheme16},
      {"screen, STY lost over su", "truecolor", "screen-256color", nullptr, nullptr, false, ColourWay::kCube256},
      {"screen inside tmux", "truecolor", "screen-256color", "/tmp/tmux-0/default,1,0", "1.x", false,
       ColourWay::kCube256},
      {"Linux console", nullptr, "linux", nullptr, nullptr, false, ColourWay::kTheme16},
      {"Linux console, COLORTERM carried by ssh", "truecolor", "linux", nullptr, nullptr, false,
       ColourWay::kTheme16},
      {"a Linux VT whatever TERM says", "truecolor", "xterm-256color", nullptr, nullptr, true, ColourWay::kTheme16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(name(con::colour_way_choose(c.colorterm, c.term, c.tmux, c.sty, c.linux_console)), name(c.want));
  }
}

// Every cube or grey entry chosen is the nearest of 16-255 and within 10
// of the VGA value in each channel.
TEST(ColourWay, CubeEntriesNearestTheVgaValues) {
  // The squared distance orders colours as the true distance does, so no root is needed. The
  // differences are kept in int because they can be negative.
  auto dist = [](con::Rgb a, con::Rgb b) {
    const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
    return r * r + g * g + bl * bl;
  };
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    const int n = con::colour_cube_index(pc);
    // The range is asserted before n is turned back into a colour, so a bad index ends the test
    // here. Entries 0-15 are no valid result, since terminals let the user's theme change them.
    ASSERT_GE(n, 16);
    ASSERT_LE(n, 255);
    const con::Rgb got = con::colour_cube_rgb(n), want = con::kVgaPalette[pc];
    EXPECT_LE(std::abs(got.r - want.r), 10);
    EXPECT_LE(std::abs(got.g - want.g), 10);
    EXPECT_LE(std::abs(got.b - want.b), 10);
    // Equal distances pass, so the mapping may pick either entry of a tie; m also runs over n
    // itself, which compares equal.
    for (int m = 16; m < 256; ++m) EXPECT_GE(dist(con::colour_cube_rgb(m), want), dist(got, want)) << m;
  }
  // Cube entries are 16 + 36r + 6g + b with steps of 0 to 5. Brown is 16 + 36*3 + 6*1 + 0 = 130;
  // its green of 95 against the VGA 85 uses up the whole tolerance of 10.
  EXPECT_EQ(con::colour_cube_index(1), 19);    // blue #0000af
  EXPECT_EQ(con::colour_cube_index(6), 130);   // brown #af5f00
  EXPECT_EQ(con::colour_cube_index(12), 203);  // light red #ff5f5f
}

// The colour sequences each way: whole after an unknown state, else only
// the half that changed, so typing costs the same in every way.
TEST(ColourWay, SequencesSendOnlyTheHalfThatChanged) {
  // A from of -1 means the state is unknown, which forces the leading 0 reset and both halves. In
  // the attribute, bits 0-3 are the foreground, bits 4-6 the background and bit 7 blink: 0x1C is
  // foreground 12 on background 1, hence 91;44 in the 16-colour way. Going from 0x1C to 0x6C
  // changes the background alone, from 1 to 6, so just 48;5;130 is sent.
  const struct {
    ColourWay way;
    int from;
    uint8_t to;
    const char* want;
  } cases[] = {
      {ColourWay::kDirect24, -1, 0x1C, "\x1b[0;38;2;255;85;85;48;2;0;0;170m"},
      {ColourWay::kDirect24, -1, 0x86, "\x1b[0;5;38;2;170;85;0;48;2;0;0;0m"},
      {ColourWay::kDirect24, 0x1C, 0x1C, ""},
      {ColourWay::kDirect24, 0x1C, 0x17, "\x1b[38;2;170;170;170m"},
      {ColourWay::kDirect24, 0x1C, 0x0C, "\x1b[48;2;0;0;0m"},
      {ColourWay::kDirect24, 0x0F, 0x07, "\x1b[38;2;170;170;170m"},  // no 22: not the Linux console
      {ColourWay::kDirect24, 0x07, 0x87, "\x1b[5m"},
      {ColourWay::kCube256, -1, 0x1C, "\x1b[0;38;5;203;48;5;19m"},
      {ColourWay::kCube256, -1, 0x07, "\x1b[0;38;5;248;48;5;16m"},
      {ColourWay::kCube256, 0x07, 0x08, "\x1b[38;5;240m"},
      {ColourWay::kCube256, 0x1C, 0x6C, "\x1b[48;5;130m"},
      {ColourWay::kTheme16, -1, 0x1C, "\x1b[0;91;44m"},
      {ColourWay::kTheme16, 0x0F, 0x07, "\x1b[22;37m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name(c.way)) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to));
    // A new buffer for each case keeps earlier sequences out of the comparison, and the text is
    // built from data and len. Equal attributes must leave the length at 0.
    con::OutBuf out;
    con::frame_sgr(c.from, c.to, out, c.way);
    EXPECT_EQ(std::string(out.data, out.len), c.want);
  }
}

}  // namespace
