// Gui::Hash: the 32-bit key of GUI names, texts, type ids and chat topics.
//
// h = 5381, then h = (h * 33) XOR byte for every byte, each byte taken as a
// signed 8-bit value and sign-extended, in 32-bit wrap-around arithmetic.
// Bytes above 0x7F therefore enter sign-extended whatever the signedness of
// the platform's char. 5381 (the hash of "") and 0 are both "empty".
#pragma once

#include <cstdint>

namespace Gui {

class Hash {
 public:
  static constexpr uint32_t kEmpty = 5381u;

  constexpr Hash() = default;
  // The hash of a zero-terminated name; null hashes as "".
  constexpr Hash(const char* pszName) : m_Value(Of(pszName)) {}  // NOLINT: names convert implicitly
  // The hash of a byte range of the given length.
  constexpr Hash(const char* pBytes, uint32_t uLength) : m_Value(Of(pBytes, uLength)) {}

  // A stored key (from a data file or a table), taken as it is.
  static constexpr Hash FromValue(uint32_t uValue) {
    Hash h;
    h.m_Value = uValue;
    return h;
  }

  // The hash of a printf-formatted name, formatted into 256 bytes: a longer
  // result hashes its first 255 characters (and never reads past them).
  static Hash Format(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

  constexpr uint32_t Value() const { return m_Value; }
  constexpr bool IsEmpty() const { return m_Value == kEmpty || m_Value == 0; }

  constexpr bool operator==(const Hash& o) const { return m_Value == o.m_Value; }
  constexpr bool operator!=(const Hash& o) const { return m_Value != o.m_Value; }
  constexpr bool operator<(const Hash& o) const { return m_Value < o.m_Value; }

  static constexpr uint32_t Step(uint32_t h, char c) {
    // Sign-extend through int8_t so that the result is the same for a
    // signed and an unsigned char.
    return (h * 33u) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c)));
  }
  static constexpr uint32_t Of(const char* pszName) {
    uint32_t h = kEmpty;
    if (pszName)
      for (const char* p = pszName; *p; ++p) h = Step(h, *p);
    return h;
  }
  static constexpr uint32_t Of(const char* pBytes, uint32_t uLength) {
    uint32_t h = kEmpty;
    if (pBytes)
      for (uint32_t i = 0; i < uLength; ++i) h = Step(h, pBytes[i]);
    return h;
  }

 private:
  uint32_t m_Value = kEmpty;
};

}  // namespace Gui
