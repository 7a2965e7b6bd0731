// The console's colour table: the VGA one asked for at start, the user's
// given back once on the way out, through the two calls the backend hands
// in (the console's own under Windows; here a recording stand-in).
#include "console/windows/win32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A console's table as wine and Windows start it, and what was done to it.
struct FakeConsole {
  uint32_t table[16];
  bool readable = true, settable = true;
  std::string log;
};
FakeConsole g;

std::string name(const uint32_t t[16]) {
  uint32_t vga[16];
  con::palette_vga(vga);
  bool is_vga = true;
  for (int i = 0; i < 16; ++i) is_vga = is_vga && t[i] == vga[i];
  if (is_vga) return "vga";
  return t[1] == 0x800000 ? "user" : "other";
}

bool get(uint32_t t[16]) {
  g.log += "get ";
  if (!g.readable) return false;
  for (int i = 0; i < 16; ++i) t[i] = g.table[i];
  return true;
}

bool set(const uint32_t t[16]) {
  g.log += "set " + name(t) + " ";
  if (!g.settable) return false;
  for (int i = 0; i < 16; ++i) g.table[i] = t[i];
  return true;
}

constexpr con::PaletteOps kOps = {get, set};

void reset() {
  // wine's own table: blue 0x000080 (as 0x00BBGGRR: 0x800000).
  for (int i = 0; i < 16; ++i) g.table[i] = 0x010101u * static_cast<uint32_t>(i * 8);
  g.table[1] = 0x800000;
  g.readable = g.settable = true;
  g.log.clear();
}

TEST(ConsolePalette, VgaValuesInConsoleOrder) {
  uint32_t t[16];
  con::palette_vga(t);
  EXPECT_EQ(t[0], 0x000000u);
  EXPECT_EQ(t[1], 0xAA0000u);   // blue #0000aa, as 0x00BBGGRR
  EXPECT_EQ(t[6], 0x0055AAu);   // brown #aa5500
  EXPECT_EQ(t[7], 0xAAAAAAu);
  EXPECT_EQ(t[12], 0x5555FFu);  // light red #ff5555
  EXPECT_EQ(t[15], 0xFFFFFFu);
}

// Every way out of the program comes to the give-back, some twice (the
// control handler's thread and the main one): the user's table goes back
// once, and only where the VGA one was set.
TEST(ConsolePalette, VgaAtStartUsersTableBackOnceOnTheWayOut) {
  const struct {
    const char* name;
    bool readable, settable;
    int give_backs;
    const char* log;
  } cases[] = {
      {"one way out", true, true, 1, "get set vga set user "},
      {"two ways out at once", true, true, 2, "get set vga set user "},
      {"a table that cannot be read: nothing set", false, true, 2, "get "},
      {"a table that cannot be set: none given back", true, false, 1, "get set vga "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    g.readable = c.readable;
    g.settable = c.settable;
    con::PaletteKeep keep;
    con::palette_take(keep, kOps);
    if (c.readable && c.settable) {
      EXPECT_EQ(name(g.table), "vga");
    }
    con::palette_take(keep, kOps);  // asked again: nothing more
    for (int i = 0; i < c.give_backs; ++i) con::palette_give_back(keep, kOps);
    EXPECT_EQ(g.log, c.log);
    EXPECT_EQ(name(g.table), "user");
    EXPECT_EQ(g.table[1], 0x800000u);
  }
}

}  // namespace
