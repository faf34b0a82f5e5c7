/*
 * Cuts a block of text into lines and picks values out of them. NextLine moves the caller's
 * position through a sized buffer, SplitKeyword divides a line at its brackets, and the scanners
 * then read numbers, words or quoted text from what follows. The scanners take no length and stop
 * at a NUL, so they need terminated strings. Those that take the pointer by reference move it past
 * the value on success; on failure it has moved over leading blanks at most.
 */
#include "common/ui/cVUZ_ListText.h"

#include <cerrno>
#include <cstdlib>

namespace cVUZ_ListTextDetail {

bool IsScanBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace cVUZ_ListTextDetail

using cVUZ_ListTextDetail::IsScanBlank;

bool cVUZ_ListText::IsLineByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\t' ||
         c == '#' || c == '.' || c == '/' || c == ':' || c == '<' || c == '>' || c == '[' || c == '\\' ||
         c == ']';
}

bool cVUZ_ListText::NextLine(const char* pData, uint32_t uSize, uint32_t& uPos, std::string& rLine,
                             bool& rbCut) {
  rLine.clear();
  rbCut = false;
  if (!pData || uPos >= uSize) return false;
  while (uPos < uSize && !IsLineByte(static_cast<unsigned char>(pData[uPos]))) ++uPos;
  // Filler at the end of the data ends the reading here, so it does not come back as one more
  // empty line.
  if (uPos >= uSize) return false;
  while (uPos < uSize && pData[uPos] != '\r' && pData[uPos] != '\n') {
    if (pData[uPos] != '\0') {
      // A line of exactly 2047 bytes is whole; the next byte sets rbCut. The position still runs
      // on to the line end, so the dropped tail is not taken for a new line.
      if (rLine.size() < kMaxLine)
        rLine += pData[uPos];
      else
        rbCut = true;
    }
    ++uPos;
  }
  // Steps over one end byte only. In a CR LF pair the LF is left, and the next call skips it as
  // filler.
  if (uPos < uSize) ++uPos;
  return true;
}

void cVUZ_ListText::Trim(std::string& s) {
  const char* kBlanks = "\t\n\r ";
  const size_t uFirst = s.find_first_not_of(kBlanks);
  // A string of blanks alone must leave here, since substr throws when its start lies beyond the
  // end.
  if (uFirst == std::string::npos) {
    s.clear();
    return;
  }
  s = s.substr(uFirst, s.find_last_not_of(kBlanks) - uFirst + 1);
}

void cVUZ_ListText::ToLower(std::string& s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

bool cVUZ_ListText::SplitKeyword(const std::string& strLine, std::string& rKeyword, std::string& rValue) {
  const size_t uOpen = strLine.find('[');
  const size_t uClose = strLine.find(']');
  // Only the first '[' and the first ']' count: "x[Key] 5" gives "[key]" and " 5", while "]a[b]"
  // fails because its first ']' comes before the '['.
  if (uOpen == std::string::npos || uClose == std::string::npos || uOpen > uClose) return false;
  rKeyword = strLine.substr(uOpen, uClose - uOpen + 1);
  ToLower(rKeyword);
  rValue = strLine.substr(uClose + 1);
  return true;
}

bool cVUZ_ListText::ScanInt(const char*& p, int32_t& rOut) {
  while (IsScanBlank(*p)) ++p;
  const char* q = p;
  bool bNeg = false;
  if (*q == '+' || *q == '-') bNeg = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  int64_t iValue = 0;
  while (*q >= '0' && *q <= '9') {
    // Saturate far outside every valid value rather than overflow.
    if (iValue < 0x7fffffff) iValue = iValue * 10 + (*q - '0');
    ++q;
  }
  // For "2147483648" the value before the last digit is 214748364, so that digit is still added,
  // and the 64-bit result is brought down to 2147483647 here.
  if (iValue > 0x7fffffff) iValue = 0x7fffffff;
  rOut = static_cast<int32_t>(bNeg ? -iValue : iValue);
  p = q;
  return true;
}

bool cVUZ_ListText::ScanIntAnyBase(const char*& p, int32_t& rOut) {
  while (IsScanBlank(*p)) ++p;
  const char* q = p;
  bool bNeg = false;
  if (*q == '+' || *q == '-') bNeg = *q++ == '-';
  int iBase = 10;
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X')) {
    const char c = q[2];
    // The prefix counts only with a hex digit behind it: "0x1F" gives 31, but "0xg" stays decimal,
    // gives 0 and leaves the pointer at the 'x'.
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      iBase = 16;
      q += 2;
    }
  } else if (q[0] == '0') {
    // The leading 0 is itself an octal digit, so a lone "0" still scans as 0. "017" gives 15, and
    // "08" gives 0 and stops at the '8'.
    iBase = 8;
  }
  auto digit = [iBase](char c) -> int {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < iBase ? d : -1;
  };
  if (digit(*q) < 0) return false;
  int64_t iValue = 0;
  for (int d; (d = digit(*q)) >= 0; ++q)
    if (iValue < 0x7fffffff) iValue = iValue * iBase + d;
  if (iValue > 0x7fffffff) iValue = 0x7fffffff;
  rOut = static_cast<int32_t>(bNeg ? -iValue : iValue);
  p = q;
  return true;
}

bool cVUZ_ListText::ScanFloat(const char*& p, float& rOut) {
  while (IsScanBlank(*p)) ++p;
  char* pEnd = nullptr;
  errno = 0;
  const float f = std::strtof(p, &pEnd);
  // strtof sets the end pointer to its start when it finds no number, which is the only failure
  // tested here.
  if (pEnd == p) return false;
  rOut = f;
  p = pEnd;
  return true;
}

bool cVUZ_ListText::ScanWord(const char*& p, std::string& rOut, size_t uMax) {
  while (IsScanBlank(*p)) ++p;
  const char* q = p;
  while (*q && !IsScanBlank(*q) && static_cast<size_t>(q - p) < uMax) ++q;
  // Also fails when uMax is 0. A word longer than uMax is split: the pointer stops after uMax
  // bytes and the next call goes on with the rest.
  if (q == p) return false;
  rOut.assign(p, q);
  p = q;
  return true;
}

// The pointer is passed by value, so the caller's position does not move. An empty pair of quotes
// succeeds with empty text.
bool cVUZ_ListText::ScanQuoted(const char* p, std::string& rOut, size_t uMax, bool& rbCut) {
  rbCut = false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '"') return false;
  const char* q = ++p;
  while (*q && *q != '"') ++q;
  if (*q != '"') return false;
  const size_t uLength = static_cast<size_t>(q - p);
  rbCut = uLength > uMax;
  rOut.assign(p, rbCut ? uMax : uLength);
  return true;
}
