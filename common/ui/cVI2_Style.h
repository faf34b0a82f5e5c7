// One named look of the style guide: its select and highlight sounds and
// its states by name.
#pragma once

#include <map>
#include <string>

#include "common/ui/cVI2_StyleState.h"
#include "common/ui/cVUZ_String.h"

class cVI2_Style {
 public:
  explicit cVI2_Style(const char* pszName);

  const char* GetName() const { return m_Name.c_str(); }
  void SetName(const char* pszName) { m_Name = pszName; }
  const char* GetSelectSound() const { return m_SelectSound.c_str(); }
  const char* GetHighlightSound() const { return m_HighlightSound.c_str(); }
  void SetSelectSound(const char* pszName) { m_SelectSound = pszName; }
  void SetHighlightSound(const char* pszName) { m_HighlightSound = pszName; }

  // Null for a null or empty name.
  cVI2_StyleState* FindState(const char* pszName);
  // The state of that name, made with the defaults when new; null for a
  // null or empty name.
  cVI2_StyleState* AddState(const char* pszName);
  size_t GetStateCount() const { return m_States.size(); }

 private:
  cVUZ_String m_Name;
  std::map<std::string, cVI2_StyleState> m_States;
  cVUZ_String m_SelectSound;
  cVUZ_String m_HighlightSound;
};
