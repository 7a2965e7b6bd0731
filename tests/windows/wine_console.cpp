// wine_console_stage MSGMAKER.EXE WINEPREFIX OUT_DIR
//
// msgmaker.exe in wine's own console window (wineconsole) under Xvfb, with
// real key presses and button clicks from xdotool, which wine turns into
// the console's input records, and a paste of the X clipboard with Ctrl+V.
// Judged by the saved file, byte for byte against the file the same input
// gives the editor in memory, by the exit status and by screenshots kept in
// OUT_DIR. Exit 0: all checks passed; 1: one failed; 77: skipped (no X
// server, wine or xdotool here).
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "stage.h"
#include "wine_console.h"

namespace {

using wc::Act;

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

struct Run {
  std::string display, dir, work, window;
  int wx = 0, wy = 0, ww = 0, wh = 0;
  rt::Env env() const { return rt::Env{{"DISPLAY=" + display}}; }
};

bool xdo(const Run& r, const std::vector<std::string>& args, std::string* out = nullptr) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return rt::run(argv, out, 20000, r.env()) == 0;
}

// The console's window and its size: 80x25 cells, a scroll bar beside.
bool find_window(Run& r) {
  for (int waited = 0; waited < 60000; waited += 250) {
    std::string out, geo;
    if (xdo(r, {"search", "--onlyvisible", "--name", "msgmaker"}, &out) && !out.empty() &&
        xdo(r, {"getwindowgeometry", "--shell", out.substr(0, out.find('\n'))}, &geo)) {
      r.window = out.substr(0, out.find('\n'));
      std::istringstream s(geo);
      std::string line;
      while (std::getline(s, line)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const int v = std::atoi(line.c_str() + eq + 1);
        if (line.compare(0, eq, "X") == 0) r.wx = v;
        if (line.compare(0, eq, "Y") == 0) r.wy = v;
        if (line.compare(0, eq, "WIDTH") == 0) r.ww = v;
        if (line.compare(0, eq, "HEIGHT") == 0) r.wh = v;
      }
      if (r.ww >= 80 && r.wh >= 25) return true;
    }
    rt::sleep_ms(250);
  }
  return false;
}

bool shoot(const Run& r, const std::string& name) {
  return rt::run({"import", "-window", "root", r.dir + "/" + name + ".png"}, nullptr, 30000, r.env()) == 0;
}

// Whether the screenshot shows the PC's blue window exactly in its place:
// its top row in console row 3 and its bottom row in row 22, the rows
// above and below not blue. Column 40, cells of the window's size.
bool window_in_place(const Run& r, const std::string& name, std::string& detail) {
  const std::string ppm = r.dir + "/" + name + ".ppm";
  if (rt::run({"import", "-window", "root", "-depth", "8", "ppm:" + ppm}, nullptr, 30000, r.env()) != 0) return false;
  std::string data;
  rt::read_file(ppm, data);
  unlink(ppm.c_str());
  int w = 0, h = 0, max = 0, used = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255) return false;
  const std::size_t at = static_cast<std::size_t>(used) + 1;
  const int cw = r.ww / 80, ch = r.wh / 25;
  auto blue = [&](int row) {
    const int x = r.wx + 39 * cw + cw / 2, y = r.wy + (row - 1) * ch + ch / 2;
    const std::size_t i = at + (static_cast<std::size_t>(y) * w + x) * 3;
    if (x >= w || y >= h || i + 2 >= data.size()) return false;
    const auto px = [&](std::size_t k) { return static_cast<unsigned char>(data[i + k]); };
    return px(2) >= 0x80 && px(0) < 0x50 && px(1) < 0x50;
  };
  detail = std::string("rows 2, 3, 22, 23 blue: ") + (blue(2) ? "y" : "n") + (blue(3) ? "y" : "n") +
           (blue(22) ? "y" : "n") + (blue(23) ? "y" : "n");
  return !blue(2) && blue(3) && blue(22) && !blue(23);
}

void act(const Run& r, const Act& a) {
  switch (a.kind) {
    case Act::Key:
      xdo(r, {"key", "--clearmodifiers", a.arg});
      rt::sleep_ms(150);
      break;
    case Act::Text:
      xdo(r, {"type", "--delay", "60", a.arg});
      rt::sleep_ms(150);
      break;
    case Act::EscThen:
      xdo(r, {"key", "Escape"});
      rt::sleep_ms(rt::kEscGapMs);
      xdo(r, {"key", "--clearmodifiers", a.arg});
      rt::sleep_ms(200);
      break;
    case Act::Click: {
      // The middle of the cell: 80 columns across the window's width
      // (less its scroll bar), 25 rows down its height.
      const int cw = r.ww / 80, ch = r.wh / 25;
      xdo(r, {"mousemove", std::to_string(r.wx + (a.col - 1) * cw + cw / 2),
              std::to_string(r.wy + (a.row - 1) * ch + ch / 2), "click", "1"});
      rt::sleep_ms(300);
      break;
    }
    case Act::Paste: {
      const std::string file = r.dir + "/clipboard.txt";
      rt::write_file(file, utf8(a.paste));
      rt::run({"xclip", "-selection", "clipboard", "-i", file}, nullptr, 20000, r.env());
      rt::sleep_ms(300);
      xdo(r, {"key", "--clearmodifiers", "ctrl+v"});
      rt::sleep_ms(800);
      break;
    }
    case Act::Shot: break;
  }
}

int finish(rt::Book& book, pid_t console, pid_t x_server) {
  rt::stop(console);
  rt::stop(x_server);
  return book.finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s MSGMAKER.EXE WINEPREFIX OUT_DIR\n", argv[0]);
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  mkdir(argv[3], 0755);
  char exe[PATH_MAX], prefix[PATH_MAX], out[PATH_MAX];
  if (!realpath(argv[1], exe) || !realpath(argv[2], prefix) || !realpath(argv[3], out)) {
    std::printf("wine-console: skipped: no %s or no wine prefix %s (make windows-test makes both)\n", argv[1],
                argv[2]);
    return rt::kSkip;
  }
  for (const char* prog : {"Xvfb", "xdotool", "import", "xclip", "wineconsole"}) {
    if (!rt::have_program(prog)) {
      std::printf("wine-console: skipped: %s is not installed (scripts/install-deps.sh installs it)\n", prog);
      return rt::kSkip;
    }
  }
  Run r;
  r.dir = std::string(out) + "/wine-console";
  r.work = r.dir + "/work";
  const std::string memory = r.dir + "/in-memory";
  rt::run({"rm", "-rf", r.dir});
  mkdir(r.dir.c_str(), 0755);
  mkdir(r.work.c_str(), 0755);
  mkdir(memory.c_str(), 0755);
  rt::write_file(r.work + "/vorntal2.dat", rt::old_file());
  rt::write_file(memory + "/vorntal2.dat", rt::old_file());
  const std::vector<Act> acts = wc::session();
  const std::string want = wc::expected_file(acts, memory);
  if (want.empty()) {
    std::printf("wine-console: the session's input did not give the editor in memory a file\n");
    return 1;
  }

  pid_t xpid = -1;
  if (!rt::start_x(xpid, r.display)) {
    std::printf("wine-console: skipped: no X server can be started here (Xvfb did not come up)\n");
    return rt::kSkip;
  }
  std::printf("wine-console: wineconsole 80x25 on display %s; pictures in %s\n", r.display.c_str(), r.dir.c_str());
  rt::Env env = r.env();
  env.set.push_back("WINEPREFIX=" + std::string(prefix));
  env.set.push_back("WINEDEBUG=-all");
  const std::string inner = "wineconsole '" + std::string(exe) + "'; echo $? > status.tmp; mv status.tmp status";
  const pid_t cpid = rt::spawn({"sh", "-c", inner}, env, r.work);

  rt::Book book("wine-console");
  if (!find_window(r)) {
    book.check("window", false, "wine's console window never appeared");
    return finish(book, cpid, xpid);
  }
  xdo(r, {"windowfocus", "--sync", r.window});
  rt::sleep_ms(2000);  // the editor's first picture
  // wine's console keeps a buffer far taller than its window: wheel
  // notches over the window must leave the picture where it is.
  xdo(r, {"mousemove", std::to_string(r.wx + r.ww / 2), std::to_string(r.wy + r.wh / 2)});
  for (int notch = 0; notch < 3; ++notch) {
    xdo(r, {"click", "5"});
    rt::sleep_ms(200);
  }
  rt::sleep_ms(500);
  std::string where;
  const bool in_place = window_in_place(r, "wheel", where);
  book.check("wheel-leaves-picture", in_place, where + "; see " + r.dir + "/wheel.png");
  shoot(r, "wheel");
  for (const Act& a : acts) {
    if (a.kind != Act::Shot) {
      act(r, a);
      continue;
    }
    rt::sleep_ms(1500);
    book.check(a.arg + "-screenshot", shoot(r, a.arg), "import could not take it");
  }
  // The window is the program's alone: it asks for a key before closing.
  std::string status;
  rt::sleep_ms(1000);
  book.check("window-stays", !rt::read_file(r.work + "/status", status),
             "the window closed without waiting for a key; see " + r.dir + "/end.png");
  xdo(r, {"key", "space"});
  for (int waited = 0; waited < 30000 && !rt::read_file(r.work + "/status", status); waited += 250)
    rt::sleep_ms(250);
  if (!status.empty() && status.back() == '\n') status.pop_back();
  book.check("status", status == "0", status.empty() ? "msgmaker did not end" : "exit status " + status);
  std::string saved;
  const bool have = rt::read_file(r.work + "/vorntal2.dat", saved);
  book.check("file", have && saved == want,
             !have ? "vorntal2.dat is missing"
                   : rt::describe_difference(saved, want) + "\n      kept: " + r.work + "/vorntal2.dat; the one " +
                         "from memory: " + memory + "/vorntal2.dat; screenshot " + r.dir + "/editor.png");
  return finish(book, cpid, xpid);
}

