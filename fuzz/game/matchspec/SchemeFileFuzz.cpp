// Scheme files and the scheme option file: any text builds value maps that
// stay within their table and a scheme whose every option reads and writes.
#include <cstdint>
#include <cstdlib>

#include "game/matchspec/CMatchParameters.h"
#include "game/matchspec/MatchParameters.h"
#include "game/matchspec/MatchParametersScheme.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/matchspec/Scheme.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebscript/Datum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
  }
  const char* pText = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("fuzz", pText, pText + size);
  if (!pTree) return 0;

  // As the option file: every map's entries are readable through the base.
  SchemeValueMapping::Shutdown();
  SchemeValueMapping::InitialiseFromDatum(pTree.Get());
  for (uint32_t id = 0; id < kNumMappings; ++id) {
    const ValueMapBase* pMap = SchemeValueMapping::GetMapping(id);
    if (!pMap) continue;
    for (uint32_t i = 0; i <= pMap->GetNumEntries(); ++i) {
      const char* pszKey = pMap->GetEntryKey(i);
      if ((i < pMap->GetNumEntries()) != (pszKey != nullptr)) std::abort();
    }
  }
  // The option screens look each value up again: the entry found holds it,
  // and an unknown value gives the first entry.
  auto checkFind = [](const auto* pMap) {
    if (!pMap) return;
    for (uint32_t i = 0; i < pMap->GetCount(); ++i) {
      const uint32_t uFound = pMap->FindEntry(pMap->GetValue(i));
      if (uFound > i || !(pMap->GetValue(uFound) == pMap->GetValue(i))) std::abort();
    }
  };
  checkFind(SchemeValueMapping::GetMapping_TurnTime());
  checkFind(SchemeValueMapping::GetMapping_RoundTimer());
  checkFind(SchemeValueMapping::GetMapping_ZarnHealth());
  checkFind(SchemeValueMapping::GetMapping_TeleportIn());
  checkFind(SchemeValueMapping::GetMapping_Ammo());
  checkFind(SchemeValueMapping::GetMapping_Delay());
  checkFind(SchemeValueMapping::GetMapping_CanDrop());

  // As a scheme file, a working copy that may be edited.
  Scheme::Description d;
  d.Data = pTree->Clone(true);
  d.Origin = Scheme::kOrigin_Working;
  Scheme scheme(d);
  (void)scheme.IsDefault();
  (void)scheme.IsHidden();
#define FUZZ_OPTION(Key, Map, T) scheme.Set##Key(scheme.Get##Key());
  SCHEME_OPTIONS(FUZZ_OPTION)
#undef FUZZ_OPTION
  scheme.SetHotseatTime(scheme.GetHotseatTime());

  // As the lobby's scheme, gathered into match rules.
  NetSetup* pLobby = NetSetup::GetInstance() ? NetSetup::GetInstance() : NetSetup::Create();
  pLobby->SetSchemeData(pTree.Get());
  MatchRules rules;
  MatchParametersScheme::GatherRules(rules);
  pLobby->SetSchemeData(nullptr);
  SchemeValueMapping::Shutdown();
  return 0;
}
