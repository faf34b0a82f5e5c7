/*
 * Converts GUIDs between the struct, a 16-byte little-endian form and text. The bytes are stored
 * and loaded field by field, so the struct's own memory is never copied as a block. Parsing
 * collects the bytes in a local array first and sets the caller's GUID only once the whole text
 * has matched. Creation fills random bytes, then stamps the version and variant bits over them.
 */
#include "sys/base/SysGuid.h"

#include <cstdio>
#include <random>

#include "sys/base/SysByteOrder.h"

namespace sys {

void GuidToBytes(const GUID& g, uint8_t out[16]) noexcept {
  StoreLE32(out, g.Data1);
  StoreLE16(out + 4, g.Data2);
  StoreLE16(out + 6, g.Data3);
  for (int i = 0; i < 8; ++i) out[8 + i] = g.Data4[i];
}

GUID GuidFromBytes(const uint8_t in[16]) noexcept {
  GUID g;
  g.Data1 = LoadLE32(in);
  g.Data2 = LoadLE16(in + 4);
  g.Data3 = LoadLE16(in + 6);
  for (int i = 0; i < 8; ++i) g.Data4[i] = in[8 + i];
  return g;
}

std::string GuidToString(const GUID& g) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

namespace {
int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool GuidFromString(const char* text, GUID& out) noexcept {
  if (!text) return false;
  const char* p = text;
  bool braced = (*p == '{');
  if (braced) ++p;
  // Group lengths in hex digits: 8-4-4-4-12.
  static const int kGroups[5] = {8, 4, 4, 4, 12};
  uint8_t bytes[16];
  int nb = 0;
  for (int g = 0; g < 5; ++g) {
    if (g > 0) {
      if (*p != '-') return false;
      ++p;
    }
    for (int i = 0; i < kGroups[g]; i += 2) {
      // The digits are checked one at a time: a text that ends early gives NUL, which HexDigit
      // refuses, so p never moves past the terminator.
      int hi = HexDigit(p[0]);
      if (hi < 0) return false;
      int lo = HexDigit(p[1]);
      if (lo < 0) return false;
      bytes[nb++] = static_cast<uint8_t>(hi * 16 + lo);
      p += 2;
    }
  }
  if (braced) {
    if (*p != '}') return false;
    ++p;
  }
  if (*p != '\0') return false;
  // The text shows the three words most significant byte first.
  GUID g;
  // Text starting "00112233" gives the bytes 00 11 22 33 and Data1 0x00112233, which GuidToBytes
  // would store as 33 22 11 00; GuidFromBytes would therefore be wrong here.
  g.Data1 = LoadBE32(bytes);
  g.Data2 = LoadBE16(bytes + 4);
  g.Data3 = LoadBE16(bytes + 6);
  for (int i = 0; i < 8; ++i) g.Data4[i] = bytes[8 + i];
  out = g;
  return true;
}

GUID GuidCreate() noexcept {
  std::random_device rd;
  uint8_t b[16];
  for (int i = 0; i < 16; i += 4) {
    uint32_t r = rd();
    StoreLE32(b + i, r);
  }
  GUID g = GuidFromBytes(b);
  // Only the fixed bits change: Data3 0xABCD becomes 0x4BCD, and a first Data4 byte of 0xFF
  // becomes 0xBF.
  g.Data3 = static_cast<uint16_t>((g.Data3 & 0x0FFF) | 0x4000);          // version 4
  g.Data4[0] = static_cast<uint8_t>((g.Data4[0] & 0x3F) | 0x80);         // RFC 4122 variant
  return g;
}

}  // namespace sys
