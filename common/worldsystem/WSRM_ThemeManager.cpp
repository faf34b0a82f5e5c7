#include "common/worldsystem/WSRM_ThemeManager.h"

namespace WSRM_ThemeManagerLocal {
bool EqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char ca = a[i], cb = b[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return i == a.size() && b[i] == '\0';
}
}  // namespace WSRM_ThemeManagerLocal

WSRM_ThemeManager* WSRM_ThemeManager::GetInstance() {
  static WSRM_ThemeManager s_Instance;
  return &s_Instance;
}

const char* WSRM_ThemeManager::GetLeastFormNote() {
  return "WSRM_ThemeManager: least form, registers theme names only and loads no theme resources";
}

uint32_t WSRM_ThemeManager::AddTheme(const char* pszName) {
  if (!pszName || !*pszName) return 0;
  const uint32_t uFound = FindThemeIndex(pszName);
  if (uFound) return uFound;
  m_Names.emplace_back(pszName);
  return GetThemeCount();
}

const char* WSRM_ThemeManager::GetThemeName(uint32_t uIndex) const {
  if (uIndex == 0 || uIndex > m_Names.size()) return nullptr;
  return m_Names[uIndex - 1].c_str();
}

uint32_t WSRM_ThemeManager::FindThemeIndex(const char* pszName) const {
  if (!pszName) return 0;
  for (size_t i = 0; i < m_Names.size(); ++i)
    if (WSRM_ThemeManagerLocal::EqualNoCase(m_Names[i], pszName)) return static_cast<uint32_t>(i + 1);
  return 0;
}
