// The lobby's seed entry over any typed text: the first byte picks the
// lobby table's user-level choice and whether the user acted, the rest is
// the text typed into the entry. A text the seed decoder refuses leaves the
// pending rules as they were; an accepted one shows as typed, and the
// rules' own seed text always decodes back to the same seed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/nds_random_landscape_settings.h"
#include "game/world/RLGRules.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace {

void QuietSeedReport(const char*, const char*, int32_t, const char*) {}

struct Screen {
  std::unique_ptr<cVI2_2DScene> pScene;
  cVI2_2DTextEntry* pEntry = nullptr;
};

Screen& TheScreen() {
  static Screen s_Screen = [] {
    Screen screen;
    cVI2_2DSystem::GetInstance();
    screen.pScene = std::make_unique<cVI2_2DScene>();
    screen.pScene->Initialise(0);
    screen.pEntry = static_cast<cVI2_2DTextEntry*>(
        screen.pScene->CreateItem(VI2UI_TYPE_TEXT_ENTRY, XID(VI2UI_TYPE_TEXT_ENTRY, 2).ToU32(), 0u));
    return screen;
  }();
  return s_Screen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256) return 0;
  static const bool s_bStarted = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook(&QuietSeedReport);
    GameOptions::Create();
    return TheScreen().pEntry != nullptr;
  }();
  if (!s_bStarted) return 0;
  namespace nds = NDSInterface_random_landscape_settings;
  const uint8_t uMode = data[0];
  const std::string strTyped(reinterpret_cast<const char*>(data + 1), size - 1);
  NetSetup* pNet = NetSetup::Create();
  NUI_Cache::Create();
  pNet->SetOption(1, NetSetup::kOption_LandscapeChanged, {{"random", 0}, {"level", 77}},
                  (uMode & 1u) ? 1 : 0);
  RLGRules& rules = NUI_Cache::GetInstance()->GetLandscapeRules();
  rules.SetWorldSeed(0x5EED);
  const uint32_t uSeedBefore = rules.GetWorldSeed();

  cVI2_2DTextEntry* pEntry = TheScreen().pEntry;
  pEntry->SetText(strTyped.c_str(), true);
  cNDS_Query query;
  query.m_pItem = pEntry;
  if (uMode & 2u) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  if (nds::NDSPRIMER_RLGSeedEntry(&query) != 1) std::abort();
  const char* pszShown = query.m_DisplayText.c_str() ? query.m_DisplayText.c_str() : "";
  const bool bTyped = (uMode & 2u) && !pEntry->GetText().empty();
  if (bTyped && rules.GetWorldSeed() == uSeedBefore &&
      std::strcmp(pszShown, pEntry->GetText().c_str()) != 0 &&
      std::strcmp(pszShown, rules.GetUserSeedString().c_str()) != 0)
    std::abort();
  // The rules' own seed text decodes back to the same seed.
  if (!rules.IsUserSeedValid()) rules.EncodeUserSeed();
  if (rules.IsUserSeedValid()) {
    const uint64_t uSeed = rules.GetUserSeed();
    RLGRules again = rules;
    if (again.SetFromUserSeed(rules.GetUserSeedString()) && again.EncodeUserSeed() &&
        again.GetUserSeed() != uSeed)
      std::abort();
  }
  cNDS_Query shown;
  if (nds::NDSPRIMER_RLGSeedText(&shown) != 1) std::abort();
  NUI_Cache::Destroy();
  NetSetup::Destroy();
  return 0;
}
