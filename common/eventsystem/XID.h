// The 32-bit object id: a 16-bit index among the objects of one type and a
// 16-bit registered type number. Files and Qt item data carry it as one
// unsigned 32-bit number, Index | (Type << 16).
//
// Only the value operations live here so far; the type system that resolves
// ids to live objects and names their types builds on them.
#pragma once

#include <cstdint>

struct XID {
  uint16_t Index = 0;  // 0: no object
  uint16_t Type = 0;   // 0: no type

  constexpr XID() = default;
  constexpr XID(uint16_t uType, uint16_t uIndex) : Index(uIndex), Type(uType) {}
  static constexpr XID FromU32(uint32_t uValue) {
    return XID(static_cast<uint16_t>(uValue >> 16), static_cast<uint16_t>(uValue & 0xFFFFu));
  }
  constexpr uint32_t ToU32() const { return static_cast<uint32_t>(Index) | (static_cast<uint32_t>(Type) << 16); }

  constexpr uint16_t GetIndex() const { return Index; }
  constexpr uint16_t GetType() const { return Type; }
  constexpr void SetIndex(uint16_t uIndex) { Index = uIndex; }
  constexpr void SetType(uint16_t uType) { Type = uType; }
  constexpr void Clear() {
    Index = 0;
    Type = 0;
  }

  // Both halves non-zero.
  constexpr bool IsValid() const { return Type != 0 && Index != 0; }
  // Type numbers below 1000 are the old numbering, converted when read.
  static constexpr bool IsLegacyType(uint16_t uType) { return uType < 1000; }

  friend constexpr bool operator==(const XID& a, const XID& b) { return a.ToU32() == b.ToU32(); }
  friend constexpr bool operator!=(const XID& a, const XID& b) { return !(a == b); }
};

// The editor's name for the same id.
using XIDFull = XID;
