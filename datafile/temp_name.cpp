/*
 * Judges by the name alone whether a file can be a save's temporary one.
 */
#include "datafile/temp_name.h"

#include <cstring>

namespace mm {

bool is_temp_name(const char* name) {
  const size_t prefix = sizeof kTempPrefix - 1;
  if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + 6) return false;
  // Spelled-out ranges do not depend on the locale, and a negative char simply fails them.
  for (const char* p = name + prefix; *p; ++p)
    if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))) return false;
  return true;
}

}  // namespace mm
