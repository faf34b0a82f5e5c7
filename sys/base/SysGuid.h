// The 16-byte identifier of classes, interfaces, units and types, in the
// Windows layout: a 32-bit word, two 16-bit words and eight bytes. In files
// and on the wire it is little-endian, written field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
static_assert(offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 && offsetof(GUID, Data4) == 8,
              "GUID has the Windows layout");

namespace sys {

constexpr bool GuidEqual(const GUID& a, const GUID& b) noexcept {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// 16 bytes, little-endian fields.
void GuidToBytes(const GUID& g, uint8_t out[16]) noexcept;
GUID GuidFromBytes(const uint8_t in[16]) noexcept;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& g);
// Accepts the braced or bare form, either letter case. False on anything else.
bool GuidFromString(const char* text, GUID& out) noexcept;

// A new random GUID (version 4) from the operating system's random source.
GUID GuidCreate() noexcept;

}  // namespace sys

inline bool operator==(const GUID& a, const GUID& b) noexcept { return sys::GuidEqual(a, b); }
