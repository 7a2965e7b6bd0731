#include "msgtool/msgtool.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "textutil/textutil.h"

namespace msgtool {

namespace {

// One file at a time: the buffers are large and needed once.
mm::FileBytes file_bytes;
mm::Contents contents;

// "msgtool: NAME: " and the text of fmt on standard error ("-" is standard input); returns kExitFailed.
[[gnu::format(printf, 2, 3)]] int report(const char* name, const char* fmt, ...) {
  char reason[400];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(reason, sizeof reason, fmt, args);
  va_end(args);
  std::fprintf(stderr, "msgtool: %s: %s\n", std::strcmp(name, "-") == 0 ? "standard input" : name, reason);
  return kExitFailed;
}

// An option's value, when given, as codes; false (reported) when it is no field's.
bool option_codes(const char* option, const char* value, std::size_t max, textutil::Str255& out) {
  InputError err;
  if (value == nullptr || field_codes(value, max, out, err)) return true;
  report(option, "column %d: %s", err.column, err.reason);
  return false;
}

// Reads and decodes a regular data file only, as F5 (a FIFO with no writer would wait for ever); 0 or errno.
int load(const char* file) {
  const int err = mm::read_file_bytes(file, file_bytes, true);
  if (err == 0) mm::decode_contents(file_bytes, contents);
  return err;
}

int finish_output(int status) {
  const int err = out_close();
  return err != 0 ? report("standard output", "%s", std::strerror(err)) : status;
}

// Shown or exported as far as it goes; a file F5 would refuse or cut is named with what is wrong.
int after_render(const char* file) {
  mm::Fault fault;
  const bool faulty = mm::load_fault(file_bytes, contents, fault);
  const int status = finish_output(faulty ? kExitFailed : kExitOk);
  if (faulty) report(file, "%s", fault.reason);
  return status;
}

bool ends_with_ans(std::string_view name) {
  const std::string_view s = name.substr(name.size() < 4 ? 0 : name.size() - 4);
  return s.size() == 4 && s[0] == '.' && (s[1] | 0x20) == 'a' && (s[2] | 0x20) == 'n' && (s[3] | 0x20) == 's';
}

// ESC [ in a text read as plain text.
bool looks_like_art(const mm::FileBytes& f) {
  return std::string_view(reinterpret_cast<const char*>(f.data), f.size).find("\x1b[") != std::string_view::npos;
}

}  // namespace

int usage_error(const char* fmt, ...) {
  std::fputs("msgtool: ", stderr);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fputs("\nTry 'msgtool --help' for more information.\n", stderr);
  return kExitUsage;
}

int show_command(const char* file, bool plain) {
  if (const int err = load(file)) return report(file, "%s", mm::error_text(err));
  render_show(contents, out_open(!plain));
  return after_render(file);
}

int export_command(const char* file, bool ansi) {
  if (const int err = load(file)) return report(file, "%s", mm::error_text(err));
  out_open(false);
  if (ansi) render_export_ansi(contents);
  else render_export(contents);
  return after_render(file);
}

int textconv_command(const char* file) {
  out_open(false);
  const int err = load(file);
  if (err == 0) render_show(contents, false);
  mm::Fault fault;
  const char* why = err != 0 ? mm::error_text(err) : nullptr;
  if (err == 0 && mm::load_fault(file_bytes, contents, fault)) why = fault.reason;
  if (why != nullptr) {
    out_text(err != 0 ? "(not read: " : "(not a whole message: ");
    out_text(why);
    out_text(")\n");
  }
  return finish_output(kExitOk);
}

int import_command(const char* text, const ImportOptions& opt) {
  // The answers first, as the dialogue has them before it writes.
  SauceNote a{.has_signature = opt.signature != nullptr, .has_program = opt.program != nullptr};
  if (!option_codes("--signature", opt.signature, mm::kSignatureSize, a.signature) ||
      !option_codes("--program", opt.program, mm::kExecNameSize, a.program))
    return kExitFailed;

  if (const int err = mm::read_file_bytes(text, file_bytes)) return report(text, "%s", mm::error_text(err));
  if (file_bytes.more) return report(text, "larger than any message could be");
  const bool art = opt.ansi || ends_with_ans(text);
  Canvas canvas{.left = opt.left, .top = opt.top, .crop = opt.crop};
  static Sauce sauce;
  InputError err;
  const InputKind kind = opt.encoding == ArtEncoding::kCp437 ? InputKind::kCp437 : InputKind::kUtf8;
  const bool read = art ? read_ansi_art(file_bytes.data, file_bytes.size, opt.encoding, canvas, err, sauce)
                        : read_text(kind, file_bytes.data, file_bytes.size, canvas, err);
  if (!read) {
    report(text, "line %d, column %d: %s", err.line, err.column, err.reason);
    if (!art && looks_like_art(file_bytes)) report(text, "this looks like ANSI art: --ansi reads it");
    return kExitFailed;
  }
  if (opt.crop && canvas.width > 0 && (opt.left > canvas.width || opt.top > canvas.height))
    return report(text, "--at %d,%d lies outside the picture (%d wide and %d tall)", opt.left, opt.top, canvas.width,
                  canvas.height);
  if (art) sauce_read_note(sauce, a);
  if (!a.has_signature) return usage_error("import needs --signature");
  if (!a.has_program) return usage_error("import needs --program");

  // As the dialogue takes them: the last kept row trimmed, the name upper-cased and trimmed.
  mm::LineTable lines;
  for (int y = 1; y <= kCanvasRows; ++y) lines[y].assign(canvas.cells[y - 1], kCanvasCols);
  int kept = mm::keep_lines(lines, opt.lines != 0 ? opt.lines : a.lines);
  if (kept == 0) kept = mm::keep_lines(lines, 1);
  const mm::ExecName exec(textutil::trim(textutil::str_upper(a.program)));

  const int save_err = mm::write_message_file(mm::Signature(a.signature), exec, lines, kept, opt.output).error;
  return save_err != 0 ? report(opt.output, "%s", mm::error_text(save_err)) : kExitOk;
}

int check_command(int count, char* const* files) {
  int status = kExitOk;
  for (int i = 0; i < count; ++i) {
    mm::Fault fault;
    if (const int err = load(files[i])) status = report(files[i], "%s", mm::error_text(err));
    else if (mm::check_fault(file_bytes, contents, fault)) status = report(files[i], "%s", fault.reason);
  }
  return status;
}

}  // namespace msgtool
