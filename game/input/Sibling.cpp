/*
 * Compares, resets and name-checks profile identities; equality demands a set gamer on both sides,
 * while ordering also gives empty ones a place.
 */
#include "game/input/Sibling.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

bool Sibling::operator==(const Sibling& other) const {
  return m_Gamer.IsValid() && other.m_Gamer.IsValid() && m_Gamer.GetCode() == other.m_Gamer.GetCode() &&
         m_nIndex == other.m_nIndex;
}

bool Sibling::operator<(const Sibling& other) const {
  // With equal gamer codes, index 2 sorts before -1, because -1 becomes 0xFFFFFFFF.
  if (GetGamerCode() == other.GetGamerCode())
    return static_cast<uint32_t>(m_nIndex) < static_cast<uint32_t>(other.m_nIndex);
  return GetGamerCode() < other.GetGamerCode();
}

void Sibling::Reset() {
  m_Gamer = QebPlatform::Gamer();
  m_nIndex = -1;
}

void Sibling::Clear(int32_t iValue) {
  if (iValue != 0) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "Val == 0");
    return;
  }
  Reset();
}

bool Sibling::IsValidNameOfLength(const char* pszName, uint32_t uMax) {
  // The empty name must be refused first: uBytes - 1 below would wrap at length 0.
  if (!pszName || !*pszName) return false;
  const size_t uBytes = std::strlen(pszName);
  const auto IsBlank = [](char c) { return c == ' ' || c == '\t'; };
  if (IsBlank(pszName[0]) || IsBlank(pszName[uBytes - 1])) return false;
  uint32_t uCharacters = 0;
  for (size_t i = 0; i < uBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(pszName[i]);
    if (c == '%' || c == '"') return false;
    // The bytes 0xC3 0xA9 add one character, not two, so uMax limits characters rather than bytes.
    if ((c & 0xC0) != 0x80) ++uCharacters;  // continuation bytes belong to the character before
  }
  return uCharacters >= 1 && uCharacters <= uMax;
}
