// export --ansi as a renderer no one here wrote draws it: ansilove's PNG
// of an exported message, judged cell by cell. A stage test: ansilove and
// ImageMagick's convert come with the project's set-up.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/common/data_file.h"
#include "tests/common/process.h"
#include "tests/common/temp_dir.h"

namespace {

constexpr int kCellW = 8, kCellH = 16;  // ansilove's default PC font
constexpr uint32_t kLightRed = 0xFF5555, kBlue = 0x0000AA;

proc::Result run(const TempDir& dir, const std::vector<std::string>& argv) {
  proc::Launch l;
  l.argv = argv;
  l.dir = dir.path();
  l.read_err = true;
  return proc::run(l, 60000);
}

struct Image {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<uint8_t>(rgb[i]) << 16 | static_cast<uint8_t>(rgb[i + 1]) << 8 | static_cast<uint8_t>(rgb[i + 2]);
  }
  // The pixels of window cell (col, row), from 0, as a string of colours.
  std::string cell(int col, int row) const {
    std::string s;
    for (int y = 0; y < kCellH; ++y)
      for (int x = 0; x < kCellW; ++x) s += at(col * kCellW + x, row * kCellH + y) == kLightRed ? '#' : '.';
    return s;
  }
};

TEST(AnsiloveStage, ExportedMessageCellByCell) {
  ScopedTempDir dir;
  // Rows 1-7: the 256 codes in order; row 8: the same again from code 0,
  // so each glyph stands in two cells; rows 9-20 blank but for full blocks.
  std::string text;
  for (int c = 0; c < 256; ++c) text += static_cast<char>(c);
  text += std::string(280 - 256, ' ');
  for (int c = 0; c < 40; ++c) text += static_cast<char>(c);
  for (int y = 9; y <= 20; ++y) text += std::string(y, ' ') + "\xdb" + std::string(39 - y, ' ');
  while (text.back() == ' ') text.pop_back();
  dir.write("vorntal2.dat", data_file("Cells", "EXECTEST", text));

  const proc::Result art = run(dir, {MSGTOOL_BIN, "export", "--ansi"});
  ASSERT_EQ(art.exit_code, 0) << art.err;
  dir.write("msg.ans", art.out);
  const proc::Result drawn = run(dir, {"ansilove", "msg.ans", "-o", "msg.png"});
  ASSERT_EQ(drawn.exit_code, 0) << "ansilove (Debian package ansilove, installed by scripts/install-deps.sh): "
                                << drawn.err;
  const proc::Result size = run(dir, {"identify", "-format", "%w %h", "msg.png"});
  ASSERT_EQ(size.exit_code, 0) << size.err;
  Image img;
  ASSERT_EQ(std::sscanf(size.out.c_str(), "%d %d", &img.width, &img.height), 2);
  ASSERT_GE(img.width, 40 * kCellW);
  ASSERT_EQ(img.height, 20 * kCellH);
  ASSERT_EQ(run(dir, {"convert", "msg.png", "rgb:msg.rgb"}).exit_code, 0);
  img.rgb = dir.read("msg.rgb");
  ASSERT_EQ(img.rgb.size(), static_cast<std::size_t>(img.width) * img.height * 3);

  const std::string blank(kCellW * kCellH, '.'), full(kCellW * kCellH, '#');
  std::map<int, std::string> seen;  // each code's pixels where first drawn
  for (int row = 0; row < 20; ++row) {
    for (int col = 0; col < 40; ++col) {
      SCOPED_TRACE("row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1));
      const std::size_t i = static_cast<std::size_t>(row) * 40 + col;
      const int code = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
      for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x) {
          const uint32_t p = img.at(col * kCellW + x, row * kCellH + y);
          ASSERT_TRUE(p == kLightRed || p == kBlue) << std::hex << "pixel 0x" << p;
        }
      const std::string pixels = img.cell(col, row);
      // The codes drawn blank: 0, 32, 255, and those viewers take as
      // controls (BEL, BS, tab, LF, CR, SUB, ESC), which export writes as
      // blanks.
      const bool blank_code =
          code == 0 || code == 32 || code == 255 || (code >= 7 && code <= 10) || code == 13 || code == 26 || code == 27;
      if (blank_code) {
        EXPECT_EQ(pixels, blank) << "code " << code;
      } else if (code == 0xDB) {
        EXPECT_EQ(pixels, full);
      } else {
        EXPECT_TRUE(pixels != blank && pixels != full) << "code " << code;
      }
      const auto [first, fresh] = seen.emplace(code, pixels);
      if (!fresh) {
        EXPECT_EQ(pixels, first->second) << "code " << code << " drawn twice, not alike";
      }
    }
  }
}

}  // namespace
