// The data file written at a path of the user's choice, through msgmaker's
// own safe save.
#pragma once

#include "datafile/message_file.h"

namespace msgtool {

// Writes the file at `path` as the save dialogue writes vorntal2.dat;
// 0 or the error number.
int save_message_to(const char* path, const mm::Signature& signature, const mm::ExecName& exec_name,
                    const mm::LineTable& lines, int kept_lines);

}  // namespace msgtool
