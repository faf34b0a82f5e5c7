#include "qeb/xs/QebUrl.h"

#include <cstdlib>
#include <string>

namespace {

bool QebUrlIsPlain(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

XString QebUrlEncode(const char* pszText) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText ? pszText : ""); *p; ++p) {
    if (QebUrlIsPlain(*p)) {
      out += static_cast<char>(*p);
    } else {
      out += '%';
      out += kDigits[*p >> 4];
      out += kDigits[*p & 15];
    }
  }
  return XString(out.c_str(), static_cast<uint32_t>(out.size()));
}

XString QebUrlDecode(const char* pszText) {
  std::string out;
  const char* p = pszText ? pszText : "";
  while (*p) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    // Up to two characters after the sign; strtol stops at the first one
    // that is not a hexadecimal digit, so "%4g" gives 4 and "%zz" gives 0.
    char digits[3] = {0, 0, 0};
    int n = 0;
    while (n < 2 && p[1 + n] != '\0') {
      digits[n] = p[1 + n];
      ++n;
    }
    if (n == 0) break;  // a lone sign at the end spells nothing
    out += static_cast<char>(std::strtol(digits, nullptr, 16));
    p += 1 + n;
  }
  // Assigned by count: a decoded zero byte must not cut the text short.
  XString strOut;
  if (!out.empty()) strOut.Assign(out.data(), static_cast<uint32_t>(out.size()));
  return strOut;
}
