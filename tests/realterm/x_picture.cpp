// Screenshots of the X server's root window read back as pictures, and the
// editor's and the dialogue's pictures judged by the colours of their cells.
#include "x_picture.h"

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

namespace rt {
namespace {

bool parse_ppm(const std::string& data, Picture& p) {
  std::istringstream s(data);
  std::string magic;
  s >> magic;
  if (magic != "P6") return false;
  int vals[3], got = 0;
  while (got < 3 && s) {
    s >> std::ws;
    if (s.peek() == '#') {
      std::string line;
      std::getline(s, line);
      continue;
    }
    s >> vals[got++];
  }
  if (got < 3 || vals[2] != 255) return false;
  s.get();
  p.w = vals[0];
  p.h = vals[1];
  const std::size_t at = static_cast<std::size_t>(s.tellg());
  p.rgb = data.substr(at);
  return p.rgb.size() >= static_cast<std::size_t>(p.w) * p.h * 3;
}

bool dark(Rgb c) { return c.r >= 0 && c.r < 0x40 && c.g < 0x40 && c.b < 0x40; }
bool blue(Rgb c) { return c.b >= 0x80 && c.r < 0x50 && c.g < 0x50; }
bool reddish(Rgb c) { return c.r >= 0xB0 && c.g < 0x90 && c.b < 0x90; }
bool whitish(Rgb c) { return c.r > 0xC0 && c.g > 0xC0 && c.b > 0xC0; }

std::string hex(Rgb c) {
  char b[16];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
  return b;
}

}  // namespace

bool xdo(const Run& r, const std::vector<std::string>& args, std::string* out) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, out, 20000, r.env()) == 0;
}

// Screenshot of the root window: a PPM to read and a PNG kept beside it.
bool shoot(const Run& r, const std::string& name, Picture& p) {
  const std::string base = r.dir + "/" + name;
  if (run({"import", "-window", "root", "-depth", "8", "ppm:" + base + ".ppm"}, nullptr, 30000, r.env()) != 0) return false;
  run({"import", "-window", "root", base + ".png"}, nullptr, 30000, r.env());
  std::string data;
  const bool ok = read_file(base + ".ppm", data) && parse_ppm(data, p);
  unlink((base + ".ppm").c_str());
  return ok;
}

// Finds the cell grid from the blue window, screen columns 20-59 and rows
// 3-22 of the editor: true when it shows.
bool find_grid(Run& r, const Picture& p) {
  int x0 = p.w, y0 = p.h, x1 = -1, y1 = -1;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (blue(p.at(x, y))) {
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
      }
  if (x1 - x0 < 40 * 4 || y1 - y0 < 20 * 6) return false;
  r.cw = (x1 + 1 - x0) / 40.0;
  r.ch = (y1 + 1 - y0) / 20.0;
  r.ox = x0 - 19 * r.cw;
  r.oy = y0 - 2 * r.ch;
  r.grid_from_picture = true;
  return true;
}

namespace {

// The pixel at fraction (fx, fy) of terminal cell (col, row), both 1-based.
Rgb cell_px(const Run& r, const Picture& p, int col, int row, double fx, double fy) {
  const int x = static_cast<int>(r.ox + (col - 1 + fx) * r.cw);
  const int y = static_cast<int>(r.oy + (row - 1 + fy) * r.ch);
  return p.at(x, y);
}

constexpr double kInner[] = {0.2, 0.5, 0.8};

// True when every inner sample of the cell satisfies pred; else *bad is the
// first sample that does not.
bool cell_all(const Run& r, const Picture& p, int col, int row, const std::function<bool(Rgb)>& pred, Rgb* bad) {
  for (double fy : kInner)
    for (double fx : kInner) {
      const Rgb c = cell_px(r, p, col, row, fx, fy);
      if (!pred(c)) {
        *bad = c;
        return false;
      }
    }
  return true;
}

struct Cell {
  int col, row;
};

// Checks that all the cells satisfy pred; the detail names the first that
// does not, how many do not, and the screenshot.
void check_cells(Book& book, const Run& r, const Picture& p, const std::string& check, const std::vector<Cell>& cells,
                 const std::function<bool(Rgb)>& pred, const char* want, const std::string& shot) {
  int bad_n = 0;
  std::string first;
  for (const Cell& c : cells) {
    Rgb bad{};
    if (!cell_all(r, p, c.col, c.row, pred, &bad)) {
      if (bad_n++ == 0) first = "cell (" + std::to_string(c.col) + "," + std::to_string(c.row) + ") is " + hex(bad);
    }
  }
  book.check(check, bad_n == 0,
             bad_n == 0 ? "" : std::to_string(bad_n) + " of " + std::to_string(cells.size()) + " cells not " + want +
                                   ", first " + first + "; screenshot " + shot);
}

// Blank cells of the editor screen in the start colours (light grey on black)
// that a terminal of `rows` rows shows.
std::vector<Cell> editor_blanks(int rows) {
  std::vector<Cell> v;
  for (int row = 9; row <= 22; ++row)
    for (int col = 1; col <= 15; ++col) v.push_back({col, row});
  for (int col = 1; col <= 18; ++col) v.push_back({col, 2});
  for (int col = 61; col <= 80; ++col) v.push_back({col, 2});
  for (int row = 3; row <= 22; ++row) v.push_back({60, row});
  for (int row = 20; row <= 22; ++row)
    for (int col = 61; col <= 80; ++col) v.push_back({col, row});
  for (int row = 23; row <= rows; ++row)
    for (int col = 1; col <= 80; ++col) v.push_back({col, row});
  v.push_back({65, 4});  // chart code 0, drawn as a blank
  v.push_back({65, 6});  // chart code 32
  return v;
}

}  // namespace

void check_editor(Book& book, const Run& r, const Picture& p, const std::string& shot) {
  const int rows = r.term->rows;
  Rgb c{};
  book.check("editor-shown", cell_all(r, p, 40, 12, blue, &c), "no blue window at cell (40,12), it is " + hex(c) +
                                                                   "; screenshot " + shot);
  check_cells(book, r, p, "editor-blanks", editor_blanks(rows), dark, "black", shot);
  std::vector<Cell> window;
  for (int row = 8; row <= 22; ++row)
    for (int col = 20; col <= 59; ++col) window.push_back({col, row});
  check_cells(book, r, p, "window-colour", window, blue, "blue", shot);
  // The chart: light red glyphs on black, and nothing drawn white.
  int red = 0, white = 0;
  for (int row = 4; row <= 19; ++row)
    for (int col = 65; col <= 80; ++col)
      for (double fy = 0.05; fy < 1.0; fy += 0.1)
        for (double fx = 0.05; fx < 1.0; fx += 0.1) {
          const Rgb px = cell_px(r, p, col, row, fx, fy);
          red += reddish(px);
          white += whitish(px);
        }
  book.check("chart-colour", red >= 500 && white == 0,
             std::to_string(red) + " light red and " + std::to_string(white) +
                 " white samples in the chart (want 500 or more and none); screenshot " + shot);
}

void check_dialogue(Book& book, const Run& r, const Picture& p, const std::string& shot) {
  // At the first question columns 46-80 hold nothing on any row shown.
  std::vector<Cell> blanks;
  for (int row = 1; row <= r.term->rows; ++row)
    for (int col = 46; col <= 80; ++col) blanks.push_back({col, row});
  check_cells(book, r, p, "dialogue-blanks", blanks, dark, "black", shot);
}

}  // namespace rt
