// How the PC's 16 colours go to a terminal: as the terminal's own 16 (whatever
// its theme makes of them), as the nearest entries of the 256-colour cube, or
// as the VGA values themselves in 24-bit colour. Pure: the choice is made from
// what the environment says about the terminal.
#pragma once

#include <cstdint>

namespace con {

enum class ColourWay : uint8_t {
  kTheme16,  // SGR 30-37, 90-97, 40-47
  kCube256,  // SGR 38;5;n and 48;5;n
  kDirect24, // SGR 38;2;r;g;b and 48;2;r;g;b
};

struct Rgb {
  uint8_t r, g, b;
};

// The PC's palette: the VGA values of colours 0-15.
extern const Rgb kVgaPalette[16];

// What the terminal's description says it can draw: COLORTERM, TERM, TMUX
// and STY as found (null when unset); linux_console when the terminal is a
// Linux virtual console.
ColourWay colour_way_choose(const char* colorterm, const char* term, const char* tmux, const char* sty,
                            bool linux_console);

// The same from the process's own environment.
ColourWay colour_way_from_environment(bool linux_console);

// The entry of the 256-colour palette (16-255: the 6x6x6 cube and the grey
// ramp, the same in every theme) nearest to PC colour pc.
int colour_cube_index(int pc);

// The RGB value of entry n (16-255) of the 256-colour palette.
Rgb colour_cube_rgb(int n);

}  // namespace con
