// Sibling: a peep's profile identity, a platform gamer plus the index of one
// of that gamer's profiles in the save data (-1 = none).
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformGamer.h"

class Sibling {
 public:
  static constexpr uint32_t kMaxNameLength = 16;

  Sibling() = default;
  Sibling(const QebPlatform::Gamer& gamer, int32_t nIndex) : m_Gamer(gamer), m_nIndex(nIndex) {}

  // Both gamers set with equal codes and equal indices; two empty siblings
  // are not equal.
  bool operator==(const Sibling& other) const;
  bool operator!=(const Sibling& other) const { return !(*this == other); }
  // Same gamer: the indices as unsigned numbers (-1 sorts last); otherwise
  // the gamer codes.
  bool operator<(const Sibling& other) const;
  bool operator>(const Sibling& other) const { return other < *this; }

  const QebPlatform::Gamer& GetGamer() const { return m_Gamer; }
  // 0 without a gamer.
  uint64_t GetGamerCode() const { return m_Gamer.GetCode(); }
  int32_t GetIndex() const { return m_nIndex; }
  // The handle is set and the index is not -1.
  bool IsValid() const { return m_Gamer.IsValid() && m_nIndex != -1; }
  void Reset();
  // Assignment from the number 0 (anything else reports "Val == 0" and
  // changes nothing).
  void Clear(int32_t iValue);

  static uint32_t GetMaxNameLength() { return kMaxNameLength; }
  static bool IsValidName(const char* pszName) { return IsValidNameOfLength(pszName, kMaxNameLength); }
  // 1 to uMax characters (UTF-8 characters), no tab or blank at either end,
  // no '%' and no '"'.
  static bool IsValidNameOfLength(const char* pszName, uint32_t uMax);

 private:
  QebPlatform::Gamer m_Gamer;
  int32_t m_nIndex = -1;
};
