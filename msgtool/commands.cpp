#include "msgtool/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "datafile/check.h"
#include "datafile/message_codec.h"
#include "datafile/message_file.h"
#include "msgtool/output.h"
#include "msgtool/render.h"
#include "textutil/textutil.h"

namespace msgtool {

namespace {

// One file at a time: the buffers are large and needed once.
mm::FileBytes file_bytes;
mm::Contents contents;

const char* display_name(const char* name) {
  return name[0] == '-' && name[1] == 0 ? "standard input" : name;
}

// A text names the line and column; an option's value, one line, the column.
void report_input(const char* name, const InputError& err, bool lines = true) {
  char reason[160];
  if (lines) std::snprintf(reason, sizeof reason, "line %d, column %d: %s", err.line, err.column, err.reason);
  else std::snprintf(reason, sizeof reason, "column %d: %s", err.column, err.reason);
  report(name, reason);
}

// Reads and decodes a data file; false (reported) when it cannot be read.
bool load(const char* file) {
  // Only a regular file is opened, as F5 opens one: a FIFO with no writer
  // would wait for ever.
  const int err = mm::read_file_bytes(file, file_bytes, true);
  if (err != 0) {
    report(file, mm::error_text(err));
    return false;
  }
  mm::decode_contents(file_bytes, contents);
  return true;
}

int finish_output(int status) {
  const int err = out_close();
  if (err != 0) {
    report("standard output", std::strerror(err));
    return kExitFailed;
  }
  return status;
}

// Shown or exported as far as it goes; a file F5 would refuse or cut is
// named with what is wrong.
int after_render(const char* file) {
  mm::Fault fault;
  const bool faulty = mm::load_fault(file_bytes, contents, fault);
  const int status = finish_output(faulty ? kExitFailed : kExitOk);
  if (faulty) report(file, fault.reason);
  return status;
}

bool ends_with_ans(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n < 4) return false;
  const char* s = name + n - 4;
  return s[0] == '.' && (s[1] | 0x20) == 'a' && (s[2] | 0x20) == 'n' && (s[3] | 0x20) == 's';
}

}  // namespace

void report(const char* name, const char* reason) {
  std::fprintf(stderr, "msgtool: %s: %s\n", display_name(name), reason);
}

int show_command(const char* file, bool plain) {
  if (!load(file)) return kExitFailed;
  out_open(!plain && out_is_terminal());
  render_show(contents);
  return after_render(file);
}

int export_command(const char* file) {
  if (!load(file)) return kExitFailed;
  out_open(false);
  render_export(contents);
  return after_render(file);
}

int import_command(const char* text, const ImportOptions& opt) {
  // The answers first, as the dialogue has them before it writes.
  textutil::Str255 signature, program;
  InputError err;
  if (!field_codes(opt.signature, mm::kSignatureSize, signature, err)) {
    report_input("--signature", err, false);
    return kExitFailed;
  }
  if (!field_codes(opt.program, mm::kExecNameSize, program, err)) {
    report_input("--program", err, false);
    return kExitFailed;
  }

  const int read_err = mm::read_file_bytes(text, file_bytes);
  if (read_err != 0) {
    report(text, mm::error_text(read_err));
    return kExitFailed;
  }
  if (file_bytes.more) {
    report(text, "larger than any message could be");
    return kExitFailed;
  }
  const InputKind kind = opt.kind_given ? opt.kind : ends_with_ans(text) ? InputKind::kAnsi : InputKind::kUtf8;
  static Canvas canvas;
  if (!read_text(kind, file_bytes.data, file_bytes.size, canvas, err)) {
    report_input(text, err);
    return kExitFailed;
  }

  // The rows and answers as the dialogue takes them: the last kept row
  // trimmed, the name upper-cased and trimmed.
  mm::LineTable lines;
  for (int y = 1; y <= kRows; ++y) lines[y].assign(canvas.cells[y - 1], kCols);
  int kept = mm::keep_lines(lines, opt.lines);
  if (kept == 0) kept = mm::keep_lines(lines, 1);
  const mm::Signature sig(signature);
  const mm::ExecName exec(textutil::trim(textutil::str_upper(program)));

  const int save_err = mm::write_message_file(sig, exec, lines, kept, opt.output).error;
  if (save_err != 0) {
    report(opt.output, mm::error_text(save_err));
    return kExitFailed;
  }
  return kExitOk;
}

int check_command(int count, char* const* files) {
  int status = kExitOk;
  for (int i = 0; i < count; ++i) {
    if (!load(files[i])) {
      status = kExitFailed;
      continue;
    }
    mm::Fault fault;
    if (mm::check_fault(file_bytes, contents, fault)) {
      report(files[i], fault.reason);
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace msgtool
