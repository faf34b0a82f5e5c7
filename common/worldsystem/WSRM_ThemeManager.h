// The world system's theme registry: the themes known to the world
// resource manager, numbered from 1 in the order they were added. Names are
// kept as given; lookups compare them by ASCII letters without case.
//
// Least form: themes are added by name only; no theme resources (textures,
// meshes, world templates) are loaded with them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WSRM_ThemeManager {
 public:
  static WSRM_ThemeManager* GetInstance();
  // The start-up log's line for this least form.
  static const char* GetLeastFormNote();

  // Adds a theme at the end (a name already present is not added again).
  // Returns its 1-based index.
  uint32_t AddTheme(const char* pszName);
  void Clear() { m_Names.clear(); }

  uint32_t GetThemeCount() const { return static_cast<uint32_t>(m_Names.size()); }
  // Theme uIndex (1-based); null when there is none.
  const char* GetThemeName(uint32_t uIndex) const;
  // 1-based index of the theme, 0 when it is not registered.
  uint32_t FindThemeIndex(const char* pszName) const;

 private:
  std::vector<std::string> m_Names;
};
