// The random landscape rules of the landscape manager: the theme and its
// template, the world seed, the world size option and the buildings option
// chosen for the next random world.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class RLGRules {
 public:
  static RLGRules* GetInstance();

  const XString& GetThemeName() const { return m_ThemeName; }
  const XString& GetThemeTemplate() const { return m_ThemeTemplate; }
  uint32_t GetWorldSeed() const { return m_uWorldSeed; }
  // The three-valued option (world size).
  uint32_t GetLevelOption() const { return m_uLevelOption; }
  // The yes/no option (buildings).
  bool GetBoolOption() const { return m_bBoolOption; }

  void Set(const XString& themeName, const XString& themeTemplate, uint32_t uWorldSeed, uint32_t uLevelOption,
           bool bBoolOption);

 private:
  XString m_ThemeName;
  XString m_ThemeTemplate;
  uint32_t m_uWorldSeed = 0;
  uint32_t m_uLevelOption = 2;
  bool m_bBoolOption = true;
};
