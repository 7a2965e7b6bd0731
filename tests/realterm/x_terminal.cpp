// The session in a terminal emulator under Xvfb. The keys are real X key
// events (xdotool, through the XTEST extension), so the terminal makes the
// bytes as it would for a person; the picture is read from a screenshot of
// the root window.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "x_picture.h"
#include "tests/common/data_file.h"

namespace rt {
namespace {

// xterm and screen-in-xterm as xterm comes (black on white), the others
// dark; xterm at its default 80x24, tmux's pane one row less than its
// 80x25 window.
constexpr Terminal kTerminals[] = {
    {"xterm", 24, "xterm", "xterm 80x24, its own colours (black on white)"},
    {"urxvt", 25, "urxvt", "rxvt-unicode 80x25, its own colours"},
    {"st", 25, "st", "st 80x25, its own colours"},
    {"tmux", 24, "tmux", "tmux with its defaults in a dark xterm of 80x25 (the pane is 80x24)"},
    {"screen", 25, "screen", "screen with its defaults in xterm 80x25, xterm's own colours (black on white)"},
};


std::vector<std::string> terminal_argv(const Run& r, const std::string& inner) {
  const std::string name = r.term->name;
  const std::string face = "DejaVu Sans Mono";
  if (name == "xterm")
    return {"xterm", "-geometry", "80x24+0+0", "-fa", face, "-fs", "10", "-e", "sh", "-c", inner};
  if (name == "xterm-vga" || name == "xterm-theme")  // a Solarized-like palette of its own
    return {"xterm", "-geometry", "80x25+0+0", "-fa", face, "-fs", "10", "-xrm", "*color4: #268bd2", "-xrm",
            "*color9: #cb4b16", "-xrm", "*color12: #839496", "-e", "sh", "-c", inner};
  if (name == "xterm-mouse")
    return {"xterm", "-geometry", "80x25+0+0", "-fa", face, "-fs", "10", "-e", "sh", "-c", inner};
  if (name == "sakura-vga" || name == "sakura-theme") {
    // sakura joins the words after -e and splits them again, so the command
    // goes in a script. The terminal starts without the COLORTERM, TMUX and
    // STY of whoever runs the tests (it sets COLORTERM itself, which the
    // script records first), and keeps its configuration in the run's folder
    // (a home that must exist: sakura gives up without it).
    const std::string script = r.dir + "/sakura.sh";
    mkdir((r.dir + "/home").c_str(), 0700);
    write_file(script, "printf '%s\\n' \"$COLORTERM\" > ../colorterm\n" + inner + "\n");
    return {"env", "-u", "COLORTERM", "-u", "TMUX", "-u", "STY", "HOME=" + r.dir + "/home",
            "XDG_CONFIG_HOME=" + r.dir + "/home/.config", "sakura", "-c", "80", "-r", "25", "-f", face + " 10",
            "-x", "sh '" + script + "'"};
  }
  if (name == "urxvt")
    return {"urxvt", "-geometry", "80x25+0+0", "-fn", "xft:" + face + ":pixelsize=13", "-e", "sh", "-c", inner};
  if (name == "st") return {"st", "-g", "80x25+0+0", "-f", face + ":pixelsize=13", "-e", "sh", "-c", inner};
  if (name == "tmux")
    return {"xterm", "-geometry", "80x25+0+0", "-fa", face, "-fs", "10", "-bg", "black", "-fg", "grey", "-e",
            "tmux", "-S", r.dir + "/tmux.sock", "-f", "/dev/null", "new-session", "sh", "-c", inner};
  // screen
  return {"xterm", "-geometry", "80x25+0+0", "-fa", face, "-fs", "10", "-e", "screen", "-S", "realterm",
          "sh", "-c", inner};
}

bool find_window(Run& r) {
  for (int waited = 0; waited < 30000; waited += 250) {
    std::string out;
    if (xdo(r, {"search", "--onlyvisible", "--name", "."}, &out) && !out.empty()) {
      r.window = out.substr(0, out.find('\n'));
      std::string geo;
      if (xdo(r, {"getwindowgeometry", "--shell", r.window}, &geo)) {
        std::istringstream s(geo);
        std::string line;
        while (std::getline(s, line)) {
          const std::size_t eq = line.find('=');
          if (eq == std::string::npos) continue;
          const std::string k = line.substr(0, eq);
          const int v = std::atoi(line.c_str() + eq + 1);
          if (k == "X") r.wx = v;
          if (k == "Y") r.wy = v;
          if (k == "WIDTH") r.ww = v;
          if (k == "HEIGHT") r.wh = v;
        }
        if (r.ww > 80 && r.wh > 24) {
          r.ox = r.wx + 2;
          r.oy = r.wy + 2;
          r.cw = (r.ww - 4) / 80.0;
          r.ch = (r.wh - 4) / static_cast<double>(r.term->rows);
          return true;
        }
      }
    }
    sleep_ms(250);
  }
  return false;
}

void press(const Run& r, const Step& s) {
  switch (s.kind) {
    case Step::Key:
      xdo(r, {"key", "--clearmodifiers", s.arg});
      sleep_ms(120);
      break;
    case Step::Text:
      xdo(r, {"type", "--delay", "60", s.arg});
      sleep_ms(120);
      break;
    case Step::EscThen:
      xdo(r, {"key", "Escape"});
      sleep_ms(kEscGapMs);
      xdo(r, {"key", "--clearmodifiers", s.arg});
      sleep_ms(200);
      break;
    case Step::Shot:
      break;
  }
}

// A fresh folder for a run's pictures, with the work folder the editor
// starts in.
void make_run_dirs(Run& r, const std::string& out_dir, const std::string& name) {
  r.dir = out_dir + "/" + name;
  r.work = r.dir + "/work";
  run({"rm", "-rf", r.dir});
  mkdir(r.dir.c_str(), 0755);
  mkdir(r.work.c_str(), 0755);
}

// One session in an X terminal: what it starts with, how it is driven and
// the file it must leave.
struct XSession {
  const Terminal* term;
  std::string old_file;   // vorntal2.dat before the start; empty: none
  std::string want_file;  // vorntal2.dat at the end
  const char* file_shot;  // the screenshot named when the file is wrong
  // The keys or clicks, once the terminal shows; grid: the blue window was
  // found. False ends the run before the judgement (a check said why).
  std::function<bool(Book&, Run&, bool grid)> drive;
  // Set for msgmaker inside the terminal (xterm itself drops COLORTERM).
  std::vector<std::string> env = {};
};

// The set-up and the judgement every X session shares: the programs it
// needs, an X server, the terminal with msgmaker in it, its window found;
// then msgmaker's exit status and the file it saved.
int run_x_session(const XSession& x, const std::string& msgmaker, const std::string& out_dir) {
  const std::string name = x.term->name;
  for (const char* prog : {"Xvfb", "xdotool", "import", "xterm", x.term->program}) {
    if (!have_program(prog)) {
      std::printf("realterm %s: skipped: %s is not installed (scripts/install-deps.sh installs it)\n", name.c_str(),
                  prog);
      return kSkip;
    }
  }
  Run r;
  r.term = x.term;
  make_run_dirs(r, out_dir, name);
  if (!x.old_file.empty()) write_file(r.work + "/vorntal2.dat", x.old_file);

  pid_t xpid = -1;
  if (!start_x(xpid, r.display)) {
    std::printf("realterm %s: skipped: no X server can be started here (Xvfb did not come up)\n", name.c_str());
    return kSkip;
  }
  std::printf("realterm %s: %s, on display %s; pictures in %s\n", name.c_str(), x.term->look, r.display.c_str(),
              r.dir.c_str());

  Env env = r.env();
  env.set.push_back("LANG=C.UTF-8");
  env.set.push_back("LC_ALL=C.UTF-8");
  const std::string screens = r.dir + "/screens";
  mkdir(screens.c_str(), 0700);
  env.set.push_back("SCREENDIR=" + screens);
  std::string assign;
  for (const std::string& e : x.env) assign += e + " ";
  const std::string inner = assign + "'" + msgmaker + "'; echo $? > status.tmp; mv status.tmp status";
  const pid_t tpid = spawn(terminal_argv(r, inner), env, r.work);

  Book book(name);
  auto finish = [&]() {
    if (name == "tmux") run({"tmux", "-S", r.dir + "/tmux.sock", "kill-server"}, nullptr, 10000, env);
    if (name == "screen") run({"screen", "-S", "realterm", "-X", "quit"}, nullptr, 10000, env);
    stop(tpid);
    stop(xpid);
    return book.finish();
  };
  if (!find_window(r)) {
    book.check("window", false, "the terminal's window never appeared");
    return finish();
  }
  xdo(r, {"windowfocus", "--sync", r.window});

  // Ready when the blue window shows.
  Picture pic;
  bool grid = false;
  for (int waited = 0; waited < 20000 && !grid; waited += 500) {
    grid = shoot(r, "start", pic) && find_grid(r, pic);
    if (!grid) sleep_ms(500);
  }
  sleep_ms(500);
  if (!x.drive(book, r, grid)) return finish();

  std::string status;
  for (int waited = 0; waited < 30000 && !read_file(r.work + "/status", status); waited += 250) sleep_ms(250);
  Picture last;
  shoot(r, "end", last);
  if (!status.empty() && status.back() == '\n') status.pop_back();
  book.check("status", status == "0",
             status.empty() ? "msgmaker did not end; screenshot " + r.dir + "/end.png" : "exit status " + status);
  std::string saved;
  const bool have = read_file(r.work + "/vorntal2.dat", saved);
  book.check("file", have && saved == x.want_file,
             !have ? "vorntal2.dat is missing"
                   : describe_difference(saved, x.want_file) + "\n      kept: " + r.work + "/vorntal2.dat; screenshot " +
                         r.dir + "/" + x.file_shot);
  return finish();
}

// The key session: each step pressed, the editor and the dialogue judged
// by their screenshots. A terminal that never shows the blue window (a
// check says so) gets the keys all the same.
bool drive_keys(Book& book, Run& r, bool) {
  Picture pic;
  for (const Step& s : session(true)) {
    if (s.kind != Step::Shot) {
      press(r, s);
      continue;
    }
    sleep_ms(1500);
    const std::string shot = r.dir + "/" + s.arg + ".png";
    if (!shoot(r, s.arg, pic)) {
      book.check(s.arg + "-screenshot", false, "import could not take the screenshot");
      continue;
    }
    if (s.arg == "editor") {
      if (!r.grid_from_picture) find_grid(r, pic);
      check_editor(book, r, pic, shot);
    }
    if (s.arg == "dialogue") check_dialogue(book, r, pic, shot);
  }
  return true;
}

// The mouse and the X selection in xterm: chart glyphs, a window cell and
// help lines clicked with real button presses, and a row of the chart
// selected with Shift held (which overrides the mouse reports) and pasted
// with Shift and the middle button, so that it comes as a bracketed paste.
bool drive_pointer(Book& book, Run& r, bool grid) {
  book.check("editor-shown", grid, "no blue window; screenshot " + r.dir + "/start.png");
  if (!grid) return false;

  // A point of a screen cell (its middle by default), in root window pixels.
  auto at = [&](int col, int row, double fx = 0.5) {
    return std::vector<std::string>{"mousemove", std::to_string(static_cast<int>(r.ox + (col - 1 + fx) * r.cw)),
                                    std::to_string(static_cast<int>(r.oy + (row - 0.5) * r.ch))};
  };
  auto click = [&](int col, int row) {
    std::vector<std::string> a = at(col, row);
    a.insert(a.end(), {"click", "1"});
    xdo(r, a);
    sleep_ms(300);
  };
  // The chart: code c at column 65 + c % 16 of row 4 + c / 16.
  auto chart = [&](int code) { click(65 + code % 16, 4 + code / 16); };

  chart(201);    // the top row of a box, into window row 1
  chart(205);
  chart(187);
  click(20, 4);  // window cell (1, 2)
  click(3, 3);   // "ESC = Any char", then a chart glyph: entered literally
  chart(1);
  click(20, 5);  // window cell (1, 3)
  // Chart row 15 (codes 176-191) selected with Shift, from the left edge of
  // its first cell to past the end of the row (xterm leaves out a last cell
  // the pointer stops inside), then pasted with Shift and the middle button
  // over the window.
  std::vector<std::string> drag = at(65, 15, 0.1);
  drag.insert(drag.end(), {"keydown", "shift", "mousedown", "1"});
  const std::vector<std::string> to = at(81, 15);
  drag.insert(drag.end(), to.begin(), to.end());
  drag.push_back("mouseup");
  drag.push_back("1");
  const std::vector<std::string> back = at(40, 12);
  drag.insert(drag.end(), back.begin(), back.end());
  drag.insert(drag.end(), {"click", "2", "keyup", "shift"});
  xdo(r, drag);
  sleep_ms(500);
  Picture edited;
  shoot(r, "edited", edited);
  click(1, 8);  // "F10 = Exit"
  sleep_ms(500);
  for (const char* answer : {"3", "mouse", "x"}) {
    xdo(r, {"type", "--delay", "60", answer});
    xdo(r, {"key", "Return"});
    sleep_ms(300);
  }
  return true;
}

// A run judged by its colours: the window's blue and the chart's light red
// it must show, whether the terminal must have set COLORTERM itself, and
// what msgmaker is started with inside it.
struct PaletteRun {
  Terminal term;
  int blue, red;
  bool own_colorterm;
  std::vector<std::string> env;
};

// The window's blue and the chart's light red as pixels: the VGA values
// where 24-bit colours go, the theme's own where the 16 do. The grid comes
// from the window's size when the blue is not one find_grid knows.
bool drive_palette(Book& book, Run& r, const PaletteRun& run) {
  const int want_blue = run.blue, want_red = run.red;
  if (run.own_colorterm) {
    std::string said;
    read_file(r.dir + "/colorterm", said);
    if (!said.empty() && said.back() == '\n') said.pop_back();
    std::printf("realterm %s: the terminal set COLORTERM=%s\n", r.term->name, said.c_str());
    book.check("colorterm", said == "truecolor" || said == "24bit",
               "the terminal set COLORTERM=" + said + ", want truecolor or 24bit");
  }
  Picture pic;
  sleep_ms(500);
  if (!shoot(r, "palette", pic)) {
    book.check("palette-screenshot", false, "import could not take the screenshot");
    return false;
  }
  auto px = [&](double x, double y) {
    const Rgb c = pic.at(static_cast<int>(x), static_cast<int>(y));
    return c.r << 16 | c.g << 8 | c.b;
  };
  auto hex = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", v);
    return std::string(b);
  };
  const int blue = px(r.ox + 39.5 * r.cw, r.oy + 11.5 * r.ch);  // cell (40, 12), blank
  std::printf("realterm %s: window blue %s\n", r.term->name, hex(blue).c_str());
  book.check("window-blue", blue == want_blue, "cell (40,12) is " + hex(blue) + ", want " + hex(want_blue));
  // Light red glyphs of the chart, columns 65-80 of rows 4-19.
  int red = 0;
  for (double y = r.oy + 3 * r.ch; y < r.oy + 19 * r.ch; y += 1)
    for (double x = r.ox + 64 * r.cw; x < r.ox + 80 * r.cw; x += 1) red += px(x, y) == want_red;
  std::printf("realterm %s: %d chart pixels of %s\n", r.term->name, red, hex(want_red).c_str());
  book.check("light-red", red >= 200, std::to_string(red) + " chart pixels of " + hex(want_red));
  xdo(r, {"key", "F10"});
  sleep_ms(500);
  for (int i = 0; i < 3; ++i) {
    if (i == 0) xdo(r, {"type", "1"});
    xdo(r, {"key", "Return"});
    sleep_ms(300);
  }
  return true;
}

}  // namespace

// xterm with a Solarized-like palette: with COLORTERM=truecolor the PC's
// own colours show all the same; without it, the theme's. sakura (Tango
// colours of its own) sets COLORTERM=truecolor itself: the PC's colours
// without help, the theme's with the 16 forced.
int run_x_palette(const std::string& name, const std::string& msgmaker, const std::string& out_dir) {
  static const PaletteRun kRuns[] = {
      {{"xterm-vga", 25, "xterm", "xterm 80x25, a Solarized-like palette, COLORTERM=truecolor"}, 0x0000AA, 0xFF5555,
       false, {"COLORTERM=truecolor"}},
      {{"xterm-theme", 25, "xterm", "xterm 80x25, a Solarized-like palette, TERM=xterm"}, 0x268BD2, 0xCB4B16, false,
       {"COLORTERM="}},
      {{"sakura-vga", 25, "sakura", "sakura 80x25, its own (Tango) colours, COLORTERM as it sets it"}, 0x0000AA,
       0xFF5555, true, {}},
      {{"sakura-theme", 25, "sakura", "sakura 80x25, its own (Tango) colours, COLORTERM= TERM=xterm"}, 0x3465A4,
       0xEF2929, false, {"COLORTERM=", "TERM=xterm"}},
  };
  for (const PaletteRun& p : kRuns) {
    if (name != p.term.name) continue;
    auto drive = [&p](Book& book, Run& r, bool) { return drive_palette(book, r, p); };
    return run_x_session({&p.term, "", data_file("", "", ""), "palette.png", drive, p.env}, msgmaker, out_dir);
  }
  std::fprintf(stderr, "unknown terminal %s\n", name.c_str());
  return 2;
}

int run_x_terminal(const std::string& name, const std::string& msgmaker, const std::string& out_dir) {
  const Terminal* term = nullptr;
  for (const Terminal& t : kTerminals)
    if (name == t.name) term = &t;
  if (!term) {
    std::fprintf(stderr, "unknown terminal %s\n", name.c_str());
    return 2;
  }
  return run_x_session({term, old_file(), expected_file(true), "editor.png", drive_keys}, msgmaker, out_dir);
}

// Judged by the saved file: the box's top row, the glyph entered literally
// on row 2 and the pasted chart row on row 3.
int run_x_pointer(const std::string& msgmaker, const std::string& out_dir) {
  static constexpr Terminal kXtermPointer = {"xterm-mouse", 25, "xterm", "xterm 80x25, clicks and a paste"};
  std::string text = std::string("\xc9\xcd\xbb") + std::string(37, ' ') + "\x01" + std::string(39, ' ');
  for (int c = 176; c <= 191; ++c) text.push_back(static_cast<char>(c));
  return run_x_session({&kXtermPointer, "", data_file("mouse", "X", text), "edited.png", drive_pointer}, msgmaker,
                       out_dir);
}

}  // namespace rt
