#include "stage.h"

namespace rt {
int run_linux_console(const std::string&, const std::string&) { return kSkip; }
}  // namespace rt
