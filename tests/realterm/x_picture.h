// The X side of the real-terminal stage: a terminal's run under Xvfb,
// screenshots read back as pictures, and the editor's and the dialogue's
// pictures judged.
#pragma once

#include <string>
#include <vector>

#include "stage.h"

namespace rt {

struct Terminal {
  const char* name;
  int rows;             // the size it opens at (80 columns)
  const char* program;  // what must be installed
  const char* look;     // how it is set up, for the log
};

struct Rgb {
  int r, g, b;
};

struct Picture {
  int w = 0, h = 0;
  std::string rgb;
  Rgb at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return {-1, -1, -1};
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
};

struct Run {
  const Terminal* term = nullptr;
  std::string display;  // ":N"
  std::string dir;      // out dir of this terminal
  std::string work;     // where msgmaker runs
  std::string window;   // X window id
  int wx = 0, wy = 0, ww = 0, wh = 0;
  // The cell grid: top-left pixel of cell (1, 1) and the cell size. Taken
  // from the blue window once it shows, else from the window's size.
  double ox = 0, oy = 0, cw = 8, ch = 16;
  bool grid_from_picture = false;
  Env env() const { return Env{{"DISPLAY=" + display}}; }
};

// xdotool with args on the run's display; true when it succeeded.
bool xdo(const Run& r, const std::vector<std::string>& args, std::string* out = nullptr);

// Screenshot of the root window: a PPM to read and a PNG kept beside it.
bool shoot(const Run& r, const std::string& name, Picture& p);

// Finds the cell grid from the blue window, screen columns 20-59 and rows
// 3-22 of the editor: true when it shows.
bool find_grid(Run& r, const Picture& p);

// The editor's and the dialogue's screenshots judged, the checks in book.
void check_editor(Book& book, const Run& r, const Picture& p, const std::string& shot);
void check_dialogue(Book& book, const Run& r, const Picture& p, const std::string& shot);

}  // namespace rt
