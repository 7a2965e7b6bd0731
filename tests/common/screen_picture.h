// A screen as a picture: its glyphs row by row, its attributes as a map of
// one letter a cell, and the cursor; golden pictures read from
// tests/golden/*.txt, and the row-by-row difference of two pictures. The
// unit tests take the picture from the in-memory console, the end-to-end
// tests from the terminal, and both compare it with the same golden file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// UTF-8 encoding of one code point, and a UTF-8 text's code points.
std::string utf8(char32_t c);
std::u32string code_points(std::string_view text);

struct Picture {
  std::vector<std::u32string> glyphs;  // a row per screen row, a code point per cell
  std::vector<std::string> attrs;      // a row per screen row, a key letter per cell
  int cursor_col = 0, cursor_row = 0;  // 1-based
};

// Which letter of an attribute map stands for which PC attribute byte.
using AttrKey = std::map<char, uint8_t>;

// A cell's letter by the key; '?' for an attribute it lacks.
char letter_of(const AttrKey& key, int attr);

struct Golden {
  Picture picture;
  AttrKey key;
  std::string error;  // why the file could not be read; empty when it was
};

// tests/golden/<name>.txt:
//   # comment lines
//   cursor COL ROW
//   key LETTER HEX description      (one per attribute)
//   glyphs                          then one |row| per screen row
//   attributes                      then one |row| of letters per screen row
Golden load_golden(const std::string& name);

// Empty when the pictures are the same; otherwise each row that differs,
// wanted over got, with the columns that differ marked beneath.
std::string picture_difference(const Picture& want, const Picture& got);
// The same for the attribute maps alone.
std::string attribute_difference(const Picture& want, const Picture& got);

}  // namespace harness
