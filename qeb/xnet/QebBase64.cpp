/*
 * Converts bytes to base64 text and back, keeping no state between calls. Both directions pass
 * through a 24-bit group, packed high byte first: three bytes on one side, four six-bit characters
 * on the other. Whatever does not fill a group is handled after the main loop.
 */
#include "qeb/xnet/QebBase64.h"

#include <cstdint>

namespace QebBase64Detail {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of a character, or -1 outside the alphabet.
int ValueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace QebBase64Detail

// The bytes of "Man" pack to 0x4D616E and split into 19, 22, 5 and 46, which gives "TWFu". A
// length of 0 reads nothing and gives an empty string.
std::string QebBase64Encode(const void* pBytes, size_t uLength) {
  using QebBase64Detail::kAlphabet;
  const auto* p = static_cast<const uint8_t*>(pBytes);
  std::string out;
  out.reserve((uLength + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= uLength; i += 3) {
    const uint32_t v = (uint32_t{p[i]} << 16) | (uint32_t{p[i + 1]} << 8) | p[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const size_t uRest = uLength - i;
  if (uRest > 0) {
    // The absent bytes count as zero bits: "M" alone gives "TQ==", "Ma" gives "TWE=".
    uint32_t v = uint32_t{p[i]} << 16;
    if (uRest == 2) v |= uint32_t{p[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += uRest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string QebBase64Decode(const char* pszText, size_t uLength) {
  std::string out;
  if (!pszText) return out;
  out.reserve(uLength / 4 * 3 + 2);
  uint32_t uBits = 0;
  int nChars = 0;
  for (size_t i = 0; i < uLength; ++i) {
    const int v = QebBase64Detail::ValueOf(static_cast<unsigned char>(pszText[i]));
    if (v < 0) break;  // "=", white space, a zero byte or anything else ends the value
    uBits = (uBits << 6) | static_cast<uint32_t>(v);
    if (++nChars == 4) {
      out += static_cast<char>((uBits >> 16) & 0xFF);
      out += static_cast<char>((uBits >> 8) & 0xFF);
      out += static_cast<char>(uBits & 0xFF);
      uBits = 0;
      nChars = 0;
    }
  }
  // Two characters hold 12 bits, so the low 4 are dropped: "TQ" is 1232, and 1232 >> 4 is 77, "M".
  // Three hold 18 bits, of which the low 2 are dropped.
  if (nChars == 2) {
    out += static_cast<char>((uBits >> 4) & 0xFF);
  } else if (nChars == 3) {
    out += static_cast<char>((uBits >> 10) & 0xFF);
    out += static_cast<char>((uBits >> 2) & 0xFF);
  }
  return out;
}
