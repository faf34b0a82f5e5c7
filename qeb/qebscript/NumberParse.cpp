#include "qeb/qebscript/NumberParse.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdio.h>
#include <stdlib.h>

namespace QebScript {

namespace {

bool IsSpaceC(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

int DigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

// Parses the magnitude; returns false when no digit was read. bOverflow is
// set when the magnitude exceeds uLimit.
bool ParseMagnitude(const char* pszText, const char** ppEnd, int nBase, bool& bNegative, uint64_t uLimit,
                    uint64_t& uValue, bool& bOverflow) noexcept {
  const char* p = pszText;
  while (IsSpaceC(*p)) ++p;
  bNegative = false;
  if (*p == '+' || *p == '-') {
    bNegative = (*p == '-');
    ++p;
  }
  if (nBase < 0 || nBase == 1 || nBase > 36) {
    if (ppEnd) *ppEnd = pszText;
    return false;
  }
  if ((nBase == 0 || nBase == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16) {
    p += 2;
    nBase = 16;
  } else if (nBase == 0) {
    nBase = (p[0] == '0') ? 8 : 10;
  }
  uValue = 0;
  bOverflow = false;
  bool any = false;
  for (;; ++p) {
    int d = DigitValue(*p);
    if (d >= nBase) break;
    any = true;
    if (!bOverflow) {
      uValue = uValue * uint64_t(nBase) + uint64_t(d);
      if (uValue > uLimit) bOverflow = true;
    }
  }
  if (ppEnd) *ppEnd = any ? p : pszText;
  return any;
}

locale_t CLocale() noexcept {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return loc;
}

}  // namespace

int32_t Strtol32(const char* pszText, const char** ppEnd, int nBase) noexcept {
  bool neg = false, overflow = false;
  uint64_t v = 0;
  if (!ParseMagnitude(pszText, ppEnd, nBase, neg, 0x80000000ull, v, overflow)) return 0;
  if (neg) return (overflow || v > 0x80000000ull) ? INT32_MIN : int32_t(-int64_t(v));
  return (overflow || v > 0x7FFFFFFFull) ? INT32_MAX : int32_t(v);
}

uint32_t Strtoul32(const char* pszText, const char** ppEnd, int nBase) noexcept {
  bool neg = false, overflow = false;
  uint64_t v = 0;
  if (!ParseMagnitude(pszText, ppEnd, nBase, neg, 0xFFFFFFFFull, v, overflow)) return 0;
  if (overflow) return 0xFFFFFFFFu;
  uint32_t r = uint32_t(v);
  return neg ? uint32_t(0u - r) : r;
}

double StrtodC(const char* pszText, const char** ppEnd) noexcept {
  char* end = nullptr;
  double d = strtod_l(pszText, &end, CLocale());
  if (ppEnd) *ppEnd = end;
  return d;
}

}  // namespace QebScript

namespace QebScript {

int FormatFixedC(char* pszOut, size_t uSize, double dValue) noexcept {
  if (pszOut == nullptr || uSize == 0) return 0;
  // The conversion never reads the locale; the largest double takes 316
  // characters in this form.
  char szText[400];
  const std::to_chars_result res = std::to_chars(szText, szText + sizeof(szText), dValue, std::chars_format::fixed, 6);
  const size_t uLength = res.ec == std::errc() ? static_cast<size_t>(res.ptr - szText) : 0;
  const size_t uCopied = std::min(uLength, uSize - 1);
  std::memcpy(pszOut, szText, uCopied);
  pszOut[uCopied] = '\0';
  return static_cast<int>(uLength);
}

}  // namespace QebScript
