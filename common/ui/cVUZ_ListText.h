// The line reader and value scanners of the UI's bracket-keyed text lists
// (the resource list, the style guide): one "[key] value" directive a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class cVUZ_ListText {
 public:
  // Bytes kept of one line; the rest of a longer line is dropped.
  static constexpr size_t kMaxLine = 2047;

  // The next line from uPos: bytes up to the first letter, digit, TAB, '#',
  // '.', '/', ':', '<', '>', '[', '\\' or ']' are skipped, then the line
  // runs to the next CR or LF (NUL bytes dropped). False once the data is
  // used up. rbCut says whether the line was longer than kMaxLine.
  static bool NextLine(const char* pData, uint32_t uSize, uint32_t& uPos, std::string& rLine, bool& rbCut);
  static bool IsLineByte(unsigned char c);
  // TAB, LF, CR and space off both ends.
  static void Trim(std::string& s);
  static void ToLower(std::string& s);
  // The line's "[...]" keyword in lower case, brackets included, and the
  // text after it; false without a complete keyword.
  static bool SplitKeyword(const std::string& strLine, std::string& rKeyword, std::string& rValue);

  // scanf's "%d": optional blanks, a sign, digits (saturating). False
  // without digits.
  static bool ScanInt(const char*& p, int32_t& rOut);
  // scanf's "%i": as ScanInt, and "0x" hex or a leading 0 octal.
  static bool ScanIntAnyBase(const char*& p, int32_t& rOut);
  // scanf's "%f"; false without a number.
  static bool ScanFloat(const char*& p, float& rOut);
  // scanf's " %s" of at most uMax bytes.
  static bool ScanWord(const char*& p, std::string& rOut, size_t uMax);
  // The text between the first two double quotes (blanks before the first
  // allowed), at most uMax bytes of it; false without both quotes. rbCut
  // says whether it was longer.
  static bool ScanQuoted(const char* p, std::string& rOut, size_t uMax, bool& rbCut);
};
