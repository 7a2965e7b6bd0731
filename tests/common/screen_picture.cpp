/*
 * Reads golden pictures from text files and describes in words how two pictures differ.
 * load_golden goes through a file line by line, remembering which section it is in, and turns
 * glyph rows into code points so that one element is one screen column; attribute rows stay one
 * byte a cell. Both kinds of row then go through row_difference, the attributes widened first to
 * the same string type. Problems are returned as text, and an empty string means success or
 * equality.
 */
#include "tests/common/screen_picture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace harness {

// The size of the code point picks one to four bytes: U+2588 takes the three-byte branch and gives
// E2 96 88.
std::string utf8(char32_t c) {
  std::string s;
  const auto u = static_cast<uint32_t>(c);
  auto byte = [&s](uint32_t b) { s.push_back(static_cast<char>(static_cast<unsigned char>(b))); };
  if (u < 0x80) {
    byte(u);
  } else if (u < 0x800) {
    byte(0xC0 | (u >> 6));
    byte(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    byte(0xE0 | (u >> 12));
    byte(0x80 | ((u >> 6) & 0x3F));
    byte(0x80 | (u & 0x3F));
  } else {
    byte(0xF0 | (u >> 18));
    byte(0x80 | ((u >> 12) & 0x3F));
    byte(0x80 | ((u >> 6) & 0x3F));
    byte(0x80 | (u & 0x3F));
  }
  return s;
}

// Decodes without checking: a stray continuation byte comes out as its own value, and a character
// cut off by the end of the text is made from the bytes there are.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The shift leaves the payload bits of the lead byte: mask 0x1F for one further byte, 0x0F for
    // two, 0x07 for three.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += 1 + static_cast<std::size_t>(extra);
  }
  return out;
}

// When two letters share an attribute, the lower letter wins, as the map is walked in order.
char letter_of(const AttrKey& key, int attr) {
  for (const auto& [letter, a] : key)
    if (a == attr) return letter;
  return '?';
}

namespace {

// The text between a row's two bars; false when the line is not a row.
bool row_of(const std::string& line, std::string& row) {
  // The size test keeps a lone bar from counting as both ends; two bars are an empty row.
  if (line.size() < 2 || line.front() != '|' || line.back() != '|') return false;
  row = line.substr(1, line.size() - 2);
  return true;
}

std::string bars(const std::u32string& row) {
  std::string s = "|";
  for (char32_t c : row) s += utf8(c);
  return s + "|";
}

// A row's difference: both rows and a caret under every column that differs.
void row_difference(std::string& out, const char* what, std::size_t r, const std::u32string& want,
                    const std::u32string& got) {
  if (want == got) return;
  std::string marks;
  // Runs to the longer row, so columns only one of them has are marked too.
  for (std::size_t c = 0; c < std::max(want.size(), got.size()); ++c) {
    const bool same = c < want.size() && c < got.size() && want[c] == got[c];
    marks += same ? ' ' : '^';
  }
  while (!marks.empty() && marks.back() == ' ') marks.pop_back();
  out += std::string(what) + " row " + std::to_string(r + 1) + ", columns marked:\n";
  out += "  want " + bars(want) + "\n";
  out += "  got  " + bars(got) + "\n";
  // Eight spaces match the seven characters of the label and the opening bar, which puts each
  // caret under its column.
  out += "        " + marks + "\n";
}

std::u32string widened(const std::string& s) { return std::u32string(s.begin(), s.end()); }

}  // namespace

Golden load_golden(const std::string& name) {
  Golden g;
  const std::string path = std::string(GOLDEN_DIR) + "/" + name + ".txt";
  std::ifstream in(path);
  if (!in) {
    g.error = "cannot read " + path;
    return g;
  }
  enum { head, glyphs, attributes } part = head;
  std::string line, row;
  while (std::getline(in, line)) {
    // Skipped in every section; a row starts with a bar, so none is lost here.
    if (line.empty() || line[0] == '#') continue;
    if (line == "glyphs") {
      part = glyphs;
    } else if (line == "attributes") {
      part = attributes;
    } else if (row_of(line, row) && part == glyphs) {
      // A row ahead of both section headings matches neither branch and ends as a bad line.
      g.picture.glyphs.push_back(code_points(row));
    } else if (row_of(line, row) && part == attributes) {
      g.picture.attrs.push_back(row);
    } else if (line.rfind("cursor ", 0) == 0) {
      if (std::sscanf(line.c_str(), "cursor %d %d", &g.picture.cursor_col, &g.picture.cursor_row) != 2)
        g.error = path + ": bad line: " + line;
    } else if (line.rfind("key ", 0) == 0 && line.size() >= 9) {
      // In "key a 1F blue" the letter is at index 4 and the hex digits at 6 and 7, giving 0x1F for
      // 'a'. The length test wants at least one character after the digits.
      g.key[line[4]] = static_cast<uint8_t>(std::strtoul(line.substr(6, 2).c_str(), nullptr, 16));
    } else {
      g.error = path + ": bad line: " + line;
    }
  }
  // An earlier error is kept, as it tells more than the row count.
  if (g.error.empty() && (g.picture.glyphs.empty() || g.picture.glyphs.size() != g.picture.attrs.size()))
    g.error = path + ": as many glyph rows as attribute rows are needed";
  return g;
}

std::string picture_difference(const Picture& want, const Picture& got) {
  std::string out;
  if (want.glyphs.size() != got.glyphs.size() || want.attrs.size() != got.attrs.size())
    out += "rows: want " + std::to_string(want.glyphs.size()) + ", got " + std::to_string(got.glyphs.size()) + "\n";
  // Only rows both pictures have are compared; a differing count has its own line above.
  for (std::size_t r = 0; r < std::min(want.glyphs.size(), got.glyphs.size()); ++r)
    row_difference(out, "glyph", r, want.glyphs[r], got.glyphs[r]);
  out += attribute_difference(want, got);
  if (want.cursor_col != got.cursor_col || want.cursor_row != got.cursor_row)
    out += "cursor: want " + std::to_string(want.cursor_col) + "," + std::to_string(want.cursor_row) + ", got " +
           std::to_string(got.cursor_col) + "," + std::to_string(got.cursor_row) + "\n";
  return out;
}

// Says nothing of rows that only one map has: picture_difference reports the counts.
std::string attribute_difference(const Picture& want, const Picture& got) {
  std::string out;
  for (std::size_t r = 0; r < std::min(want.attrs.size(), got.attrs.size()); ++r)
    row_difference(out, "attribute", r, widened(want.attrs[r]), widened(got.attrs[r]));
  return out;
}

}  // namespace harness
