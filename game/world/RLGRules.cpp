#include "game/world/RLGRules.h"

RLGRules* RLGRules::GetInstance() {
  static RLGRules s_Instance;
  return &s_Instance;
}

void RLGRules::Set(const XString& themeName, const XString& themeTemplate, uint32_t uWorldSeed, uint32_t uLevelOption,
                   bool bBoolOption) {
  m_ThemeName = themeName;
  m_ThemeTemplate = themeTemplate;
  m_uWorldSeed = uWorldSeed;
  m_uLevelOption = uLevelOption;
  m_bBoolOption = bBoolOption;
}
