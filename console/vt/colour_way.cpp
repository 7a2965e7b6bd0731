#include "console/vt/frame.h"

#include <cstdlib>
#include <string_view>

namespace con {

const Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

namespace {

bool is(const char* s, const char* want) { return s && std::string_view(s) == want; }

constexpr uint8_t kCubeLevel[6] = {0, 95, 135, 175, 215, 255};

}  // namespace

ColourWay colour_way_choose(const char* colorterm, const char* term, const char* tmux, const char* sty,
                            bool linux_console) {
  // The Linux console maps 24-bit colours to its 16 by thresholds, and its own 16 are the VGA ones already.
  if (linux_console || is(term, "linux")) return ColourWay::kTheme16;
  // GNU screen has no 24-bit colours whatever the terminal around it has; tmux, in turn, sets TERM=screen* in its
  // panes too.
  const bool in_tmux = tmux && *tmux;
  const bool in_screen = (sty && *sty) || (!in_tmux && term && std::string_view(term).starts_with("screen"));
  if (!in_screen && (is(colorterm, "truecolor") || is(colorterm, "24bit"))) return ColourWay::kDirect24;
  if (term && std::string_view(term).ends_with("256color")) return ColourWay::kCube256;
  return ColourWay::kTheme16;
}

ColourWay colour_way_from_environment(bool linux_console) {
  return colour_way_choose(std::getenv("COLORTERM"), std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"),
                           linux_console);
}

Rgb colour_cube_rgb(int n) {
  if (n >= 232) {
    const uint8_t v = static_cast<uint8_t>(8 + 10 * (n - 232));
    return {v, v, v};
  }
  const int c = n - 16;
  return {kCubeLevel[c / 36], kCubeLevel[c / 6 % 6], kCubeLevel[c % 6]};
}

int colour_cube_index(int pc) {
  // Each within 10 of its VGA value in every channel; the greys from the grey ramp, which comes nearer than the cube's.
  static constexpr uint8_t kNearest[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  return kNearest[pc & 15];
}

}  // namespace con
