// The field keys of the store target's data pages: the DJB2-xor hash of each
// field name (h = 5381; for every byte c: h = h * 33 xor c; 32-bit). A
// handler recognises a field of an incoming data page by comparing the
// field's hash with the keys of its table. The tables are constants.
#pragma once

#include <cstdint>
#include <span>

namespace QebPlatform {

// The key of a field name (bytes taken unsigned; case-sensitive). It is
// also the code of every form and page name. A null name keys as "" (5381).
constexpr uint32_t FieldKey(const char* pszName) {
  uint32_t h = 5381u;
  if (pszName == nullptr) return h;
  for (const char* p = pszName; *p != '\0'; ++p) h = (h * 33u) ^ static_cast<uint8_t>(*p);
  return h;
}

// The fields a hosted match announces to the finder (10 keys).
std::span<const uint32_t> GetAnnounceFieldKeys();
// The fields the finder's search turns into lobby filters (12 keys).
std::span<const uint32_t> GetSearchFieldKeys();
// The fields of the match owner's lobby data (6 keys).
std::span<const uint32_t> GetOwnerFieldKeys();

}  // namespace QebPlatform
