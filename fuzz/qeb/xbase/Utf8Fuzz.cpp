// Text from files and peers goes through the string's UTF-8 and UTF-16
// conversions: they must never read or write outside their buffers, and
// what they decode must encode and decode back to the same units.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/xbase/XString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  XString text;
  if (size) text.Assign(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));

  // Units through the string's own conversion, into a buffer of exact size.
  const uint32_t uLength = text.GetLength();
  std::vector<char16_t> units(uLength + 1);
  text.GetWide(units.data(), static_cast<uint32_t>(units.size()));
  size_t uUnits = 0;
  while (uUnits < units.size() && units[uUnits]) ++uUnits;
  if (uUnits == units.size()) std::abort();  // always terminated
  if (text.GetUTF8Length() > uLength) std::abort();

  // The same text as a C string, decoded unit by unit: the walk stops at the
  // NUL and each step consumes at least one byte.
  std::vector<char> cstr(data, data + size);
  cstr.push_back('\0');
  const char* p = cstr.data();
  while (*p) {
    uint32_t uCount = 0;
    QebUtf8Decode(p, &uCount);
    if (uCount == 0 || uCount > 3 + std::strlen(p)) std::abort();
    p += uCount;
  }
  char16_t* pWide = QebUtf8ToWide(cstr.data(), nullptr);
  if (!pWide) std::abort();

  // Decoded units encode and decode back to themselves.
  XString again;
  again.AssignWide(pWide);
  std::vector<char16_t> back(again.GetLength() + 1);
  again.GetWide(back.data(), static_cast<uint32_t>(back.size()));
  for (size_t i = 0; pWide[i]; ++i)
    if (back[i] != pWide[i]) std::abort();
  std::free(pWide);

  // Character-counted cuts stay within the text.
  const uint32_t uChars = text.GetUTF8Length();
  if (uChars) {
    const uint32_t uStart = data[0] % uChars;
    XString mid = text.MidUTF8(uStart, size > 1 ? data[1] : 1);
    if (mid.GetLength() > uLength) std::abort();
    XString right;
    right.AssignRightUTF8(text, uStart);
    if (right.GetLength() > uLength) std::abort();
  }
  std::vector<XString> pieces;
  text.Split(',', pieces);
  return 0;
}
