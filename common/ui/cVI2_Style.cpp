/*
 * Finds and creates a style's states by name and copies text into their fixed-size fields. Map
 * nodes do not move when others are added, so a state's pointer stays good while its style lives.
 */
#include "common/ui/cVI2_Style.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

// A 300-byte text keeps its first 255 bytes plus the terminator and answers false; null gives an
// empty text and true.
bool cVI2_StyleState::CopyText(char (&acOut)[kTextSize], const char* pszText) {
  const size_t uLength = pszText ? std::strlen(pszText) : 0;
  const size_t uKept = uLength < kTextSize ? uLength : kTextSize - 1;
  if (uKept) std::memcpy(acOut, pszText, uKept);
  acOut[uKept] = '\0';
  return uKept == uLength;
}

cVI2_Style::cVI2_Style(const char* pszName) : m_Name(pszName) {
  QEB_ASSERT(pszName != nullptr && pszName[0] != 0 && "pName != NULL && pName[0] != 0");
}

cVI2_StyleState* cVI2_Style::FindState(const char* pszName) {
  if (!pszName || !pszName[0]) return nullptr;
  auto it = m_States.find(pszName);
  return it == m_States.end() ? nullptr : &it->second;
}

cVI2_StyleState* cVI2_Style::AddState(const char* pszName) {
  if (!pszName || !pszName[0]) return nullptr;
  auto [it, bNew] = m_States.try_emplace(pszName);
  if (bNew) cVI2_StyleState::CopyText(it->second.m_Name, pszName);
  return &it->second;
}
