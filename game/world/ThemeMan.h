// The themes' random-landscape templates: for a theme, a land type index and
// a variation, the name of the seed template. Themes register their
// templates as they are loaded; an unknown combination has no template (an
// empty name).
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class ThemeMan {
 public:
  static XString GetSeedTemplateName(const char* pszTheme, uint32_t uLandType, uint32_t uVariation);
  static void AddSeedTemplate(const char* pszTheme, uint32_t uLandType, uint32_t uVariation, const char* pszTemplate);
  static void Clear();
};
