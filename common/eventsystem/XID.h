// The 32-bit object id: a 16-bit index among the objects of one type and a
// 16-bit registered type number. Files and Qt item data carry it as one
// unsigned 32-bit number, Index | (Type << 16).
//
// The value operations are plain; the operations that name, classify or
// resolve an id go through the type system (XID_TypeIDSystem), which is
// created on first use. Looking up a type that was never registered is
// reported ("m_UID.Exists( t )") and answers as an empty record does.
#pragma once

#include <cstdint>

class XString;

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

  // Through the primary (or secondary) resolver of the override type when it
  // is non-zero, else of the id's own type; null for type 0 and for a type
  // whose resolver was never set.
  void* Resolve(uint16_t uTypeOverride = 0) const;
  void* ResolveSecondary(uint16_t uTypeOverride = 0) const;
  // The registered domain (1-14) of the id's type.
  uint32_t GetTypeDomain() const;
  // The registered enum name ("GAME_ZARN"), also copied with "%s" into a
  // caller's buffer of uSize bytes (nothing written for a null buffer) or
  // into a string.
  const char* GetTypeName() const;
  void GetTypeName(char* pszOut, uint32_t uSize) const;
  void GetTypeName(XString& strOut) const;
  // The registered display name ("GAME --> IN-GAME ZARN"), in the same forms.
  const char* GetTypeDescription() const;
  void GetTypeDescription(char* pszOut, uint32_t uSize) const;
  void GetTypeDescription(XString& strOut) const;
  // The index with "%d".
  void IndexToText(char* pszOut, uint32_t uSize) const;
  void IndexToText(XString& strOut) const;
  // Every world-resource type except the texture and the end marker.
  bool IsPrefabResource() const;

  friend constexpr bool operator==(const XID& a, const XID& b) { return a.ToU32() == b.ToU32(); }
  friend constexpr bool operator!=(const XID& a, const XID& b) { return !(a == b); }
};

// The editor's name for the same id.
using XIDFull = XID;
