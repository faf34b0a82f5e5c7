// The landscape fields of a match set-up from a peer, as the random
// landscape loading scene checks them before they steer the generator: any
// bytes that read as a MatchSpec give rules only when the theme is one
// with land types, the template one of that theme's and the size 0 to 2;
// anything else is refused with a reason, never used.
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/MatchSpecFromBytes.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/uicallbacks/UICB_Scene_LoadingRandomLandscape.h"
#include "game/world/RLGRules.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/support/ThemeGroups.h"

namespace {

void MatchSpecLandscapeQuiet(const char*) {}
void MatchSpecLandscapeQuietReport(const char*, const char*, int32_t, const char*) {}

bool MatchSpecLandscapeIsThemeTemplate(const char* pszTheme, const XString& name) {
  for (uint32_t uType = 0; uType < ThemeMan::GetLandTypeCount(pszTheme); ++uType)
    for (uint32_t uVariation = 0; uVariation < ThemeMan::GetVariationCount(pszTheme, uType); ++uVariation)
      if (ThemeMan::GetSeedTemplateName(pszTheme, uType, uVariation) == name) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static theme_test::ThemeGroups* s_pThemes = nullptr;
  if (s_pThemes == nullptr) {
    QebScript::Datum::InitSystem();
    MatchSpecDebug::SetFailureHook(&MatchSpecLandscapeQuiet);
    QebSetAssertHook(&MatchSpecLandscapeQuietReport);
    s_pThemes = new theme_test::ThemeGroups();
    s_pThemes->Add("jungle", {{"jungle_isle_a", "jungle_isle_b"}, {"jungle_cave_a"}});
    s_pThemes->Add("farm", {{"RLGTemplates:FarmSeed.wld"}});
  }
  MatchSpec::Kill();
  MatchSpec::Initialise();
  if (FAILED(fuzzsupport::ReadMatchSpecFromBytes(data, size))) return 0;
  RLGRules rules;
  XString strWhy;
  if (!UICB_Scene_LoadingRandomLandscape::ReadMatchSpecRules(rules, strWhy)) {
    if (strWhy.IsEmpty()) std::abort();  // a refusal gives its reason
    return 0;
  }
  const XString theme = MatchSpec::GetWorldTheme();
  if (ThemeMan::GetLandTypeCount(theme.c_str()) == 0) std::abort();
  if (!MatchSpecLandscapeIsThemeTemplate(theme.c_str(), rules.GetThemeTemplate())) std::abort();
  if (rules.GetWorldSize() < 0 || rules.GetWorldSize() > 2) std::abort();
  if (rules.GetWorldSeed() != MatchSpec::GetWorldSeed()) std::abort();
  return 0;
}
