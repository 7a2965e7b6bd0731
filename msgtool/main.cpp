// msgtool: the message file outside the editor, its options read as getopt_long reads them.
#include <getopt.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "msgtool/msgtool.h"
#include "vorntal_version.h"

namespace msgtool {

namespace {

// The limits and the default name stand here as text, while the code takes them from constants
// such as kCanvasRows and mm::kFileName: change both together.
constexpr char kUsage[] =
    "Usage: msgtool show [--plain] [FILE]\n"
    "       msgtool export [--ansi] [FILE]\n"
    "       msgtool import [TEXT] -s SIGNATURE -p NAME [-l N] [-o FILE]\n"
    "                      [--ansi] [--cp437 | --utf8] [--crop | --at COL,ROW]\n"
    "       msgtool check FILE...\n"
    "       msgtool textconv FILE\n"
    "Shows, exports, writes and checks the data file of msgmaker (FILE: vorntal2.dat\n"
    "unless given; TEXT: standard input unless given; - is standard input).\n"
    "\n"
    "  show            the fields, then the 20 window rows as PC glyphs\n"
    "  export          the rows as UTF-8 text, a line each (--ansi: as an .ans file)\n"
    "  import          a data file from text, as msgmaker's save dialogue writes it\n"
    "  check           exit status 0 when each FILE is whole and as the save writes it\n"
    "  textconv        show --plain for git's diff; status 0 for any file\n"
    "\n"
    "  --plain             show without colours, also on a terminal\n"
    "  -s, --signature=S   the signature (at most 40 characters)\n"
    "  -p, --program=NAME  the program to execute (at most 38 characters)\n"
    "  -l, --lines=N       the rows to keep, 1-20 (default: to the last not blank)\n"
    "  -o, --output=FILE   the file to write (default: vorntal2.dat)\n"
    "      --ansi          TEXT is ANSI art (the default for a name ending in .ans)\n"
    "      --cp437         TEXT is PC bytes (code page 437)\n"
    "      --utf8          TEXT is UTF-8 (the default, and for ANSI art holding it)\n"
    "      --crop          the top left 40x20 of a larger picture\n"
    "      --at=COL,ROW    the 40x20 from that column and row of a larger picture\n"
    "  -h, --help          this help\n"
    "  -V, --version       the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read, written or is faulty, 2 usage.\n"
    "See msgtool(1).\n";

// The values index kCommandNames: run turns a name's place in that table into its Command, so both
// lists must keep the same order.
enum Command { kNone, kShow, kExport, kImport, kCheck, kTextconv };
constexpr std::string_view kCommandNames[] = {"", "show", "export", "import", "check", "textconv"};
// Counting from 256 keeps these clear of the letters that the short options use as values. kAt
// must stay last, as run sizes given_options by it.
enum LongOnly { kPlain = 256, kCp437, kAnsi, kUtf8, kCrop, kAt };

// The last column is what getopt_long returns, so -s and --signature meet in the same case of
// run's switch.
const option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"plain", no_argument, nullptr, kPlain},
    {"signature", required_argument, nullptr, 's'},
    {"program", required_argument, nullptr, 'p'},
    {"lines", required_argument, nullptr, 'l'},
    {"output", required_argument, nullptr, 'o'},
    {"cp437", no_argument, nullptr, kCp437},
    {"ansi", no_argument, nullptr, kAnsi},
    {"utf8", no_argument, nullptr, kUtf8},
    {"crop", no_argument, nullptr, kCrop},
    {"at", required_argument, nullptr, kAt},
    {nullptr, 0, nullptr, 0},
};

// Whether option `val` belongs to cmd: --help and --version to any, --plain to show, --ansi also to export.
bool belongs(int val, Command cmd) {
  if (val == 'h' || val == 'V') return true;
  if (val == kPlain) return cmd == kShow;
  // What gets this far belongs to import, so a new entry in kOptions counts as import's until a
  // line above says otherwise.
  return cmd == kImport || (val == kAnsi && cmd == kExport);
}

}  // namespace

// Reads the options first, since the command may come after them, then finds the command, checks
// the options given against it, and last counts the files and calls the job. A usage error returns
// before a job starts.
int run(int argc, char** argv) {
  bool help = false, version = false, plain = false;
  ImportOptions import;
  // Each option given, by its value, checked against the command.
  bool given_options[kAt + 1] = {};
  // Silences getopt_long's own messages. The colon that opens the short option string makes a
  // missing value come back as ':' instead of '?', so each gets its own message.
  opterr = 0;
  int opt, long_index = -1;
  // Options may stand before or after the command and its files.
  while ((opt = getopt_long(argc, argv, ":hVs:p:l:o:", kOptions, &long_index)) != -1) {
    // The option as the user wrote it, for the messages of '?' and ':'.
    char given[32];
    // A matched long option is named from the table and an unknown letter from optopt. For an
    // unknown long option optopt is 0, so the argument itself is quoted, cut to fit the buffer.
    if (long_index >= 0) std::snprintf(given, sizeof given, "--%s", kOptions[long_index].name);
    else if (opt == '?' && optopt > 0 && optopt < 128) std::snprintf(given, sizeof given, "-%c", optopt);
    else std::snprintf(given, sizeof given, "%.31s", argv[optind - 1]);
    // getopt_long leaves long_index alone for a short option: without this reset, a later -l would
    // be named after the long option before it.
    long_index = -1;
    switch (opt) {
      case 'h': help = true; break;
      case 'V': version = true; break;
      case kPlain: plain = true; break;
      case 's': import.signature = optarg; break;
      case 'p': import.program = optarg; break;
      case 'o': import.output = optarg; break;
      case kAnsi: import.ansi = true; break;
      case kCp437:
      case kUtf8:
        // given_options is set after the switch, so here it holds earlier options only: the second
        // of the pair is refused in either order, while repeating one is accepted.
        if (given_options[opt == kCp437 ? kUtf8 : kCp437]) return usage_error("--cp437 and --utf8 exclude each other");
        import.encoding = opt == kCp437 ? ArtEncoding::kCp437 : ArtEncoding::kUtf8;
        break;
      case kCrop:
      case kAt: {
        int col = 1, row = 1;
        char tail = 0;
        // The %c catches a tail: "3,4" converts two items, "3,4x" three and "3" one, so a count of
        // exactly two is required.
        if (opt == kAt && (std::sscanf(optarg, "%d,%d%c", &col, &row, &tail) != 2 || col < 1 || row < 1 ||
                           col > 9999 || row > 9999))
          return usage_error("--at: '%s' is not COL,ROW (each from 1)", optarg);
        // --crop counts as --at=1,1, so the two pass together when they name the same corner,
        // while --crop with --at=5,1 is refused.
        if (import.crop && (import.left != col || import.top != row))
          return usage_error("--crop and --at name one part each: give one");
        import.crop = true;
        import.left = col, import.top = row;
        break;
      }
      case 'l': {
        char* end = nullptr;
        const long n = std::strtol(optarg, &end, 10);
        // An empty value also leaves *end at 0, hence the test of the first character. "12x" stops
        // at the x, and a number too large for a long comes back as its limit, which is out of
        // range.
        if (*optarg == 0 || *end != 0 || n < 1 || n > kCanvasRows)
          return usage_error("--lines: '%s' is not 1 to 20", optarg);
        import.lines = static_cast<int>(n);
        break;
      }
      case ':': return usage_error("%s: needs a value", given);
      default: return usage_error("%s: no such option", given);
    }
    // ':' and '?' have returned by now, so opt is a value from kOptions and at most kAt, the last
    // index of the array.
    given_options[opt] = true;
  }
  if (help || version) {
    std::fputs(help ? kUsage : "msgtool (vorntal2) " VORNTAL_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
  }
  if (optind >= argc) return usage_error("no command: show, export, import, check or textconv");
  const auto named = std::find(std::begin(kCommandNames) + 1, std::end(kCommandNames), argv[optind]);
  const Command cmd = named == std::end(kCommandNames) ? kNone : static_cast<Command>(named - kCommandNames);
  if (cmd == kNone) return usage_error("'%s' is not a command: show, export, import, check or textconv", argv[optind]);
  // This waits until the command is known. The message gives the long name even for a short
  // option: "show -s X" is told that --signature is not an option of show.
  for (int i = 0; kOptions[i].name != nullptr; ++i)
    if (given_options[kOptions[i].val] && !belongs(kOptions[i].val, cmd)) {
      return usage_error("--%s: not an option of %s", kOptions[i].name, argv[optind]);
    }
  char* const* files = argv + optind + 1;
  const int count = argc - optind - 1;
  switch (cmd) {
    case kShow:
    case kExport:
      if (count > 1) return usage_error("%s takes one FILE at most", argv[optind]);
      return cmd == kShow ? show_command(count ? files[0] : mm::kFileName, plain)
                          : export_command(count ? files[0] : mm::kFileName, import.ansi);
    case kTextconv:
      if (count != 1) return usage_error("textconv takes one FILE");
      return textconv_command(files[0]);
    case kImport:
      if (count > 1) return usage_error("%s takes one TEXT at most", argv[optind]);
      // The file is written beside itself and renamed: it cannot be a stream.
      if (std::strcmp(import.output, "-") == 0) return usage_error("--output: '-' is not a file");
      return import_command(count ? files[0] : "-", import);
    case kCheck:
      if (count == 0) return usage_error("check needs a FILE");
      return check_command(count, files);
    case kNone: break;
  }
  return kExitUsage;
}

}  // namespace msgtool

#ifdef _WIN32
#include <windows.h>

// The command line as UTF-8, whatever the console's code page.
int wmain(int argc, wchar_t** wargv) {
  static char pool[1 << 17];
  static char* argv[1 << 12];
  std::size_t used = 0;
  int n = 0;
  for (; n < argc && n + 1 < static_cast<int>(sizeof argv / sizeof argv[0]); ++n) {
    const int room = static_cast<int>(sizeof pool - used);
    // A length of -1 converts the terminating null too and counts it in len, so the next argument
    // starts right after it.
    const int len = WideCharToMultiByte(CP_UTF8, 0, wargv[n], -1, pool + used, room, nullptr, nullptr);
    if (len <= 0) {
      std::fputs("msgtool: the command line is too long\n", stderr);
      return msgtool::kExitUsage;
    }
    argv[n] = pool + used;
    used += static_cast<std::size_t>(len);
  }
  // The n + 1 in the loop's bound keeps a slot for this null, which ends argv as it does in main.
  argv[n] = nullptr;
  return msgtool::run(n, argv);
}
#else
#include <csignal>

int main(int argc, char** argv) {
  // A reader that went away is an output error like any other (status 1), not a silent death.
  std::signal(SIGPIPE, SIG_IGN);
  // With SIGPIPE ignored, writing to a closed pipe fails with EPIPE, which out_close hands back as
  // the error.
  return msgtool::run(argc, argv);
}
#endif
