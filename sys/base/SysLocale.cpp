/*
 * Sets the process-wide LC_NUMERIC category to "C" and checks it through setlocale with null,
 * which only queries.
 */
#include "sys/base/SysLocale.h"

#include <clocale>
#include <cstring>

namespace sys {

void ForceNumericCLocale() noexcept { std::setlocale(LC_NUMERIC, "C"); }

bool IsNumericCLocale() noexcept {
  const char* name = std::setlocale(LC_NUMERIC, nullptr);
  return name && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0);
}

}  // namespace sys
