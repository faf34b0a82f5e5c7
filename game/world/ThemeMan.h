// The themes' random-landscape templates: for a theme, a land type index and
// a variation, the name of the seed template. Themes register their
// templates as they are loaded; an unknown combination has no template (an
// empty name).
//
// The manager also keeps the record of the current theme. Until a theme is
// chosen it holds an empty name and five name hashes of "" each.
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"

class ThemeMan {
 public:
  static XString GetSeedTemplateName(const char* pszTheme, uint32_t uLandType, uint32_t uVariation);
  static void AddSeedTemplate(const char* pszTheme, uint32_t uLandType, uint32_t uVariation, const char* pszTemplate);
  // The land types of a theme: one more than its highest registered land
  // type index (0 without templates). The variations of a land type likewise.
  static uint32_t GetLandTypeCount(const char* pszTheme);
  static uint32_t GetVariationCount(const char* pszTheme, uint32_t uLandType);
  // The land type and the variation a template of the theme is registered
  // at; 0 when the theme has no such template.
  static uint32_t FindLandTypeIndex(const char* pszTheme, const char* pszTemplate);
  static uint32_t FindVariationIndex(const char* pszTheme, const char* pszTemplate);
  // Forgets every registered template (the current-theme record stays).
  static void Clear();

  // The current theme: its name and five name hashes. The record is built on
  // first use, so it is valid during other units' static initialisation too.
  struct CurrentThemeRecord {
    static constexpr uint32_t kNameHashCount = 5;
    XString Name;
    uint32_t NameHashes[kNameHashCount];
  };
  static const CurrentThemeRecord& GetCurrentTheme();
  static XString GetCurrentThemeName();
};
