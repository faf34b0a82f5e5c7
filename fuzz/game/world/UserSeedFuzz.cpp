// Seed texts are typed by players or shared between them: any text must
// decode (or be refused) without a crash, and a decoded seed must encode and
// decode back to the same rules.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/world/RLGRules.h"
#include "tests/support/ThemeGroups.h"

namespace {
bool UserSeedFuzzSetUp() {
  for (const char* pszTheme : {"Jungle", "Beach", "Arctic"}) (&WSRM_System::GetInstance()->GetThemeManager())->AddTheme(pszTheme);
  static theme_test::ThemeGroups s_Themes;
  s_Themes.Add("jungle", {{"jungle_cavern"}, {"jungle_hills_0", "jungle_hills_1", "jungle_hills_2", "jungle_hills_3"}});
  s_Themes.Add("beach", {{"beach_a"}});
  s_Themes.Add("arctic", {});
  // "arctic" has no template: decoding into it is refused.
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static const bool s_bReady = UserSeedFuzzSetUp();
  (void)s_bReady;
  const std::string strText(reinterpret_cast<const char*>(pData), uSize);
  RLGRules rules;
  if (!rules.SetFromUserSeed(XString(strText.c_str()))) return 0;
  if (rules.GetThemeIndex() == 0 || rules.GetThemeIndex() > 3) std::abort();
  if (rules.GetWorldSize() < 0 || rules.GetWorldSize() > 2) std::abort();
  RLGRules again(rules);
  if (!again.EncodeUserSeed()) std::abort();
  RLGRules decoded;
  if (!decoded.SetFromUserSeed(again.GetUserSeedString())) std::abort();
  if (decoded.GetThemeTemplate() != rules.GetThemeTemplate() || decoded.GetWorldSeed() != rules.GetWorldSeed() ||
      decoded.GetWorldSize() != rules.GetWorldSize() || decoded.GetWorldBuildings() != rules.GetWorldBuildings())
    std::abort();
  return 0;
}
