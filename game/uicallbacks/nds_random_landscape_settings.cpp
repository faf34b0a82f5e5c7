/*
 * Serves the lobby fields that choose a landscape. List primers fill the query's store with
 * entries of type 13035; choice primers show entry k and, on the user's action, write it into the
 * pending rules held by NUI_Cache. The generate field and the seed entry pass those rules on, as
 * lobby options during an online session and otherwise to the generator. Choosing a user level
 * instead puts its item id into the LandscapeChanged option, where zero means a random landscape.
 * Options are read and written in NetSetup's current list, so a list is selected first.
 */
#include "game/uicallbacks/nds_random_landscape_settings.h"

#include <cstring>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

// Entries of the landscape settings' lists.
constexpr uint16_t kContextLandscape = 13035;
// Lobby options the settings write while an online session is active.
constexpr uint32_t kOptionTheme = 4;
constexpr uint32_t kOptionLandType = 5;
constexpr uint32_t kOptionVariation = 6;
constexpr uint32_t kOptionWorldSeed = 7;
constexpr uint32_t kOptionSize = 8;
constexpr uint32_t kOptionBuildings = 9;
// The answer of the seed entry to a seed text that does not decode.
constexpr int32_t kEventInvalidSeed = 10;

// Entry k shows text k - 1 and stands for world size k - 1, so the order of the texts has to
// follow the order of the sizes.
constexpr const char* kSizeTexts[3] = {"FE.RLG.Size.Setting1", "FE.RLG.Size.Setting2",
                                       "FE.RLG.Size.Setting3"};
// Entry 1 stands for buildings off and entry 2 for buildings on.
constexpr const char* kBuildingsTexts[2] = {"FE.RLG.Buildings.Setting1", "FE.RLG.Buildings.Setting2"};

// The pending rules the settings screen edits.
RLGRules& Pending() { return NUI_Cache::GetInstance()->GetLandscapeRules(); }

// The entry index k of a settings context; 0 for any other context.
uint16_t SettingOf(XID context) { return context.GetType() == kContextLandscape ? context.GetIndex() : 0; }

// The lobby's table for the current lobby; null (reported) without one.
NetSetup* LobbyTable() {
  NetSetup* pNet = NetSetup::GetInstance();
  QEB_ASSERT(pNet != nullptr && "pNetsetup != NULL");
  // List 0 serves an active session and list 1 the time without one. The selection stays in force
  // after the return, so the option reads and writes that follow in the callers act on the right
  // list.
  if (pNet != nullptr) pNet->SetCurrentOptionList(NetSetup::IsSessionActive() ? 0u : 1u);
  return pNet;
}

// A user-made level is chosen instead of a random landscape.
bool UserLevelChosen(const NetSetup* pNet) {
  // The option holds the chosen level's item id, so any value but zero means a user level. The
  // caller selects the option list beforehand, which LobbyTable does.
  return pNet != nullptr && pNet->GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged) != 0;
}

// Fills the query's list with the settings entries first..last; -1
// without a store or a list, else the count.
int FillSettings(cNDS_Query* pQuery, uint16_t uFirst, uint16_t uLast, uint16_t uCapacity) {
  // The id store has to be created before its list is asked for. The failure value is -1 and not
  // 0, so that callers can tell it from an empty list; they turn it into 0 themselves.
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return -1;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return -1;
  pList->Allocate(uCapacity);
  // Entries count from 1 because SettingOf uses index 0 for "no entry".
  for (uint16_t k = uFirst; k <= uLast; ++k) pList->Add(XID(kContextLandscape, k));
  return pList->GetCount();
}

// The id answered, and for a settings entry k a blank text; k (0 for
// another context, which is answered with the id alone).
uint16_t BeginChoice(cNDS_Query* pQuery) {
  // The id and the blank text are set before the entry is looked at, so a caller that finds
  // nothing to show can simply return and leaves a blank field.
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t k = SettingOf(pQuery->m_ContextID);
  if (k == 0) return 0;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return k;
}

// A choice field over a fixed table of texts: the text key of entry k, and
// on the user's action the rules take entry k.
int SettingChoice(cNDS_Query* pQuery, const char* const* ppTexts, uint16_t uCount,
                  void (*pfnTake)(uint16_t k)) {
  // A query without an entry still counts as answered and returns 1. Because both uses of k test
  // it against uCount, pfnTake only sees 1 to uCount and can use k - 1 without a check of its own.
  if (pQuery == nullptr) return 0;
  const uint16_t k = BeginChoice(pQuery);
  if (k == 0) return 1;
  if (k <= uCount) pQuery->m_TitleToken = ppTexts[k - 1];
  if (NDS_IsUserAction(pQuery) && k <= uCount) pfnTake(k);
  return 1;
}

// The seed text shown: the user seed of the rules, encoded when stale.
XString SeedText(RLGRules& rules) {
  // Encoding writes the seed text into the rules, which is why they are taken by non-const
  // reference even for a field that only displays.
  if (!rules.IsUserSeedValid()) rules.EncodeUserSeed();
  return rules.GetUserSeedString();
}

// The rules written into the online lobby's options, which drive the
// generation there.
// Two names equal when their letters are folded to lower case (ASCII only).
bool SameNameAnyCase(const char* pszA, const char* pszB) {
  const auto Lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *pszA != '\0' && *pszB != '\0'; ++pszA, ++pszB)
    if (Lower(*pszA) != Lower(*pszB)) return false;
  // The loop stops at the end of the shorter name, so the names are equal only if both end there:
  // "ice" against "iceland" compares '\0' with 'l' and fails.
  return *pszA == *pszB;
}

// Copies the rules into list 0, the one used while a session is active; callers check for the
// session first. The list is selected before the first write because each write goes to the
// current list.
void WriteLobbyLandscape(NetSetup& net, const RLGRules& rules) {
  net.SetCurrentOptionList(0);
  net.SetSelectedOptionValue(kOptionWorldSeed, rules.GetWorldSeed());
  net.SetSelectedOptionValue(kOptionLandType, rules.GetLandTypeIndex());
  net.SetSelectedOptionValue(kOptionVariation, rules.GetVariation());
  if (const WSRM_System* pSystem = WSRM_System::GetInstance()) {
    const WSRM_ThemeManager& themes = pSystem->GetThemeManager();
    // The theme option takes the zero-based position f, while GetThemeName counts from 1: the
    // third theme is asked for as 3 and stored as 2. If no name matches, the theme option keeps
    // its former value.
    for (uint32_t f = 0; f < themes.GetThemeCount(); ++f) {
      const char* pszName = themes.GetThemeName(f + 1);
      // The rules hold the name in lower case; the table as the data names
      // it: compared without case, as the table's own look-up does.
      if (pszName != nullptr && SameNameAnyCase(rules.GetThemeName().c_str(), pszName))
        net.SelectOption(kOptionTheme, f);
    }
  }
  net.SetSelectedOptionValue(kOptionSize, static_cast<uint64_t>(static_cast<int64_t>(rules.GetWorldSize())));
  net.SetSelectedOptionValue(kOptionBuildings, rules.GetWorldBuildings() ? 1u : 0u);
  QebPrintf("Landscape settings: the session's landscape is now theme %s, land type %u, variation %u, world seed %llu, "
            "size %d, buildings %s\n",
            rules.GetThemeName().c_str(), static_cast<unsigned>(rules.GetLandTypeIndex()),
            static_cast<unsigned>(rules.GetVariation()), static_cast<unsigned long long>(rules.GetWorldSeed()),
            static_cast<int>(rules.GetWorldSize()), rules.GetWorldBuildings() ? "on" : "off");
}

// Starts local generation from the given rules; without a generator the request is dropped
// silently.
void Generate(const RLGRules& rules) {
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance())
    pGenerator->StartFromChosenRules(rules);
}

// The event is started only if the item has a handler for it, so an item that defines no such
// event is left alone.
void StartItemEvent(cVI2_2DP* pItem, int32_t iEvent) {
  if (pItem == nullptr) return;
  if (cVI2_2DEventSys* pEvents = pItem->GetEventSystem())
    if (pEvents->HandlerGet(iEvent) != nullptr) pEvents->StartEvent(0.0f, iEvent);
}

// The returned manager belongs to WSRM_System and is not to be freed; it is null while there is no
// such system.
const WSRM_ThemeManager* Themes() {
  const WSRM_System* pSystem = WSRM_System::GetInstance();
  return pSystem != nullptr ? &pSystem->GetThemeManager() : nullptr;
}

// The pending rules move to a new theme and keep their land type where the
// new theme has one of the same title (else its first), with a random
// variation.
void MoveToTheme(RLGRules& rules, const XString& strNew) {
  // The old land type is found from the old theme together with the old template, so both have to
  // be read before the rules are changed below.
  const XString strOld = rules.GetThemeName();
  const int32_t iOld = ThemeMan::FindLandTypeIndex(strOld.c_str(), rules.GetThemeTemplate().c_str());
  const XString strTitle =
      iOld >= 0 ? ThemeMan::GetLandTypeTitle(strOld.c_str(), static_cast<uint32_t>(iOld)) : XString();
  // j stays 0, the first land type, when the old type is unknown, has no title or has no
  // counterpart. If the old type is titled "Hills" and the new theme offers "Plains" and "Hills",
  // j becomes 1.
  uint32_t j = 0;
  const uint32_t uTypes = ThemeMan::GetLandTypeCount(strNew.c_str());
  for (uint32_t t = 0; t < uTypes; ++t)
    if (!strTitle.IsEmpty() && ThemeMan::GetLandTypeTitle(strNew.c_str(), t) == strTitle) {
      j = t;
      break;
    }
  const uint32_t uVariations = ThemeMan::GetVariationCount(strNew.c_str(), j);
  // A land type without variations gives 0, so no random index is drawn from an empty range.
  const uint32_t v = uVariations != 0 ? QebLogicalRandomIndex(uVariations) : 0u;
  // Theme and template are replaced together: the land type list finds its current entry by
  // looking for the template among the theme's own, and would find none if only one of them
  // changed.
  rules.SetTheme(strNew);
  rules.SetThemeTemplate(ThemeMan::GetSeedTemplateName(strNew.c_str(), j, v));
}

}  // namespace

namespace NDSInterface_random_landscape_settings {

// Lists the themes by their number in the theme manager and marks the pending one as current. A
// missing store, list or theme manager gives 0, the same answer as no themes.
int NDSPRIMER_RLGThemeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const WSRM_ThemeManager* pThemes = Themes();
  const uint32_t n = pThemes != nullptr ? pThemes->GetThemeCount() : 0u;
  pList->Allocate(static_cast<int32_t>(n));
  const XString& strTheme = Pending().GetThemeName();
  // Entry j is the manager's theme number, counted from 1, whereas the store's current index
  // counts from 0: the second theme is entry 2 at index 1. Without a match the current index is
  // not touched.
  for (uint32_t j = 1; j <= n; ++j) {
    pList->Add(XID(kContextLandscape, static_cast<uint16_t>(j)));
    const WSRM_Theme* pTheme = pThemes->GetTheme(j);
    const char* pszName = pTheme != nullptr ? pThemes->GetThemeName(j) : nullptr;
    if (pszName != nullptr && QebStricmp(pszName, strTheme.c_str()) == 0)
      pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(j - 1));
  }
  return pList->GetCount();
}

int NDSPRIMER_RLGTheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const uint16_t k = BeginChoice(pQuery);
  if (k == 0) return 1;
  const WSRM_ThemeManager* pThemes = Themes();
  const char* pszNew =
      pThemes != nullptr && pThemes->GetTheme(k) != nullptr ? pThemes->GetThemeName(k) : nullptr;
  // An entry that no longer names a theme is answered with the blank text from BeginChoice, and
  // the rules stay as they are.
  if (pszNew == nullptr) return 1;
  pQuery->m_TitleToken = ThemeMan::GetThemeTitle(pszNew).c_str();
  // Only the pending rules change here; the landscape itself follows when the generate field is
  // used.
  if (NDS_IsUserAction(pQuery)) MoveToTheme(Pending(), XString(pszNew));
  return 1;
}

int NDSPRIMER_RLGLandTypeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const RLGRules& rules = Pending();
  const char* pszTheme = rules.GetThemeName().c_str();
  const uint32_t n = ThemeMan::GetLandTypeCount(pszTheme);
  pList->Allocate(static_cast<int32_t>(n));
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextLandscape, static_cast<uint16_t>(i + 1)));
  // The pending land type is the one that has the pending template among its variations. If the
  // template is variation 2 of land type 1, index 1 becomes current, which is entry 2. The search
  // runs to the end, so a template shared by two land types would mark the later one.
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t d = 0; d < ThemeMan::GetVariationCount(pszTheme, j); ++d)
      if (ThemeMan::GetSeedTemplateName(pszTheme, j, d) == rules.GetThemeTemplate())
        pQuery->m_pStore->SetCurrentIndex(static_cast<int32_t>(j));
  return pList->GetCount();
}

int NDSPRIMER_RLGLandType(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const uint16_t c = BeginChoice(pQuery);
  if (c == 0) return 1;
  RLGRules& rules = Pending();
  const XString strTheme = rules.GetThemeName();
  // Entries count from 1 and ThemeMan's land types from 0, hence c - 1; c cannot be 0 after the
  // return above.
  pQuery->m_TitleToken = ThemeMan::GetLandTypeTitle(strTheme.c_str(), c - 1u).c_str();
  if (NDS_IsUserAction(pQuery)) {
    // Choosing a land type also draws one of its variations, since a template names both. A draw
    // of 17 with 5 variations gives 17 % 5 = 2; a count of 0 gives 0 and avoids a division by
    // zero.
    const uint32_t uCount = ThemeMan::GetVariationCount(strTheme.c_str(), c - 1u);
    const uint32_t v = uCount != 0 ? QebLogicalRandom() % uCount : 0u;
    rules.SetThemeTemplate(ThemeMan::GetSeedTemplateName(strTheme.c_str(), c - 1u, v));
  }
  return 1;
}

// Besides filling the list this can change the rules: for a cavern template it sets the world
// size, without any user action.
int NDSPRIMER_RLGSizeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  RLGRules& rules = Pending();
  // The template is copied because it is lowered for the search below; the name in the rules keeps
  // its case.
  XString strTemplate = rules.GetThemeTemplate();
  strTemplate.MakeLower();
  // Cavern landscapes always have the largest size.
  if (std::strstr(strTemplate.c_str(), "cavern") != nullptr) {
    // Only entry 3 is offered, which stands for size 3 - 1 = 2. The rules take that size at once,
    // so a smaller one chosen under an earlier template does not survive. They are left alone if
    // the list could not be filled.
    const int iCount = FillSettings(pQuery, 3, 3, 3);
    if (iCount < 0) return 0;
    rules.SetWorldSize(2);
    return iCount;
  }
  const int iCount = FillSettings(pQuery, 1, 3, 3);
  if (iCount < 0) return 0;
  // With all three entries listed, entry k sits at index k - 1, which is also its size, so the
  // size serves directly as the index.
  pQuery->m_pStore->SetCurrentIndex(rules.GetWorldSize());
  return iCount;
}

int NDSPRIMER_RLGSize(cNDS_Query* pQuery) {
  return SettingChoice(pQuery, kSizeTexts, 3, [](uint16_t k) { Pending().SetWorldSize(k - 1); });
}

int NDSPRIMER_RLGBuildingsList(cNDS_Query* pQuery) {
  const int iCount = FillSettings(pQuery, 1, 2, 2);
  if (iCount < 0) return 0;
  // Index 1 is entry 2, "on"; this has to agree with the k != 1 test in NDSPRIMER_RLGBuildings.
  pQuery->m_pStore->SetCurrentIndex(Pending().GetWorldBuildings() ? 1 : 0);
  return iCount;
}

int NDSPRIMER_RLGBuildings(cNDS_Query* pQuery) {
  return SettingChoice(pQuery, kBuildingsTexts, 2, [](uint16_t k) { Pending().SetWorldBuildings(k != 1); });
}

int NDSPRIMER_RLGSeedText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // LobbyTable also selects the option list that UserLevelChosen reads next. With a user level
  // chosen the field shows the custom text, because the pending rules' seed does not describe that
  // level.
  const NetSetup* pNet = LobbyTable();
  pQuery->m_DisplayText =
      UserLevelChosen(pNet) ? GuiTextLib::GetText("Gui.Custom").c_str() : SeedText(Pending()).c_str();
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_RLGGenerate(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // Merely drawing the field must not start anything, so a query without a user action is answered
  // with 1 and has no effect.
  if (!NDS_IsUserAction(pQuery)) return 1;
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  // While CheckGeneratorState returns true the press is ignored, and this comes before the rules
  // are touched, so the pending variation stays as it was.
  if (pGenerator != nullptr && pGenerator->CheckGeneratorState()) return 1;
  RLGRules& rules = Pending();
  // The variation is drawn before the paths split, so the lobby options and the local generator
  // both receive the new one.
  rules.RandomiseVariation();
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) {
    Generate(rules);
  } else if (NetSetup::IsSessionActive()) {
    // In a session only the options are written and no local generation is started from here.
    // Clearing LandscapeChanged drops a user level that was chosen before; otherwise the lobby
    // would still count as using it.
    pNet->SetCurrentOptionList(0);
    pNet->SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, 0);
    WriteLobbyLandscape(*pNet, rules);
  } else {
    // Without a session the same option is cleared in list 1, the list LobbyTable selects in that
    // case, and the generator is started directly.
    pNet->SetCurrentOptionList(1);
    pNet->SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, 0);
    Generate(rules);
  }
  return 1;
}

int NDSPRIMER_RLGThemePicture(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Blank is set first, so each early return below leaves an empty picture and not one from an
  // earlier query.
  pQuery->SetBlankTexture();
  // The picture is the generator's current theme's, not the pending one's.
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  const RLGRules rules = pGenerator != nullptr ? pGenerator->GetRules() : RLGRules();
  ThemeMan::ThemeInfo info;
  // The order of the tests matters: info is read only after GetThemeInfo has succeeded, and the
  // name's first character only once the pointer is known not to be null.
  if (FAILED(ThemeMan::GetThemeInfo(rules.GetThemeName().c_str(), &info)) || info.frontendBackground == nullptr ||
      info.frontendBackground[0] == '\0')
    return 1;
  if (cRM_System* pResources = cRM_System::GetInstance())
    if (const cRM_Resource* pPicture = pResources->FindResource(info.frontendBackground, cRM_System::kTypeTexture))
      pQuery->SetTexture(pPicture->GetID());
  return 1;
}

// Handles display and commit in one pass. strSeed stays empty unless the user has committed text
// from a text entry, and an empty strSeed later means "show the seed of the rules".
int NDSPRIMER_RLGSeedEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  RLGRules& rules = Pending();
  XString strSeed;
  if (!NDS_IsUserAction(pQuery)) {
    if (UserLevelChosen(LobbyTable())) {
      const XString strCustom = GuiTextLib::GetText("Gui.Custom");
      pQuery->m_DisplayText = strCustom.c_str();
      pQuery->m_bDisplayTextLiteral = true;
      pQuery->m_Text2 = strCustom.c_str();
      return 1;
    }
  } else if (pQuery->m_pItem != nullptr) {
    // The user level is dropped before the text is examined, so a commit of an empty or
    // undecodable text ends that choice too.
    NetSetup* pNet = LobbyTable();
    if (pNet != nullptr) pNet->SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, 0);
    if (pQuery->m_pItem->GetType() == VI2UI_TYPE_TEXT_ENTRY)
      strSeed = static_cast<const cVI2_2DTextEntry*>(pQuery->m_pItem)->GetText().c_str();
  }
  if (!strSeed.IsEmpty()) {
    // A seed that does not decode leaves the rules as they were.
    if (!rules.SetFromUserSeed(strSeed)) {
      // The item is told through its event, and the refused text is replaced by the seed of the
      // unchanged rules, so the field does not go on showing a seed that is not in force.
      StartItemEvent(pQuery->m_pItem, kEventInvalidSeed);
      strSeed = SeedText(rules);
    } else if (NetSetup* pNet = NetSetup::GetInstance(); pNet != nullptr && NetSetup::IsSessionActive()) {
      // An accepted seed takes effect at once, without the generate field: in a session through
      // the lobby options, otherwise through the generator. The field then shows the text as it
      // was typed.
      WriteLobbyLandscape(*pNet, rules);
    } else {
      Generate(rules);
    }
  } else {
    strSeed = SeedText(rules);
  }
  pQuery->m_DisplayText = strSeed.c_str();
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_Text2 = strSeed.c_str();
  return 1;
}

// Answers 1 without writing to the query, so its result id and texts stay as the caller set them.
int NDSPRIMER_RLGAlwaysOn(cNDS_Query* pQuery) { return pQuery != nullptr ? 1 : 0; }

// The user level of entry k (1-based position among the subscribed
// items), null when k names none.
const UGCDownloadHandler* UserLevelOf(const std::vector<const UGCDownloadHandler*>& items, uint32_t k) {
  // The test for 0 has to come first, because k is unsigned and 0 - 1 would wrap to a huge
  // position. With five items, entry 3 gives items[2] and entry 6 gives null.
  return k != 0 && k - 1 < items.size() ? items[k - 1] : nullptr;
}

// The host's choice of a user level: the lobby's option 55 takes its
// workshop id, and the cache's preview picture is replaced by the level's
// own, loaded from "userLevels:/<id>.png".
void ChooseUserLevel(const UGCDownloadHandler& item) {
  NetSetup* pNet = LobbyTable();
  // Without the lobby's table nothing is chosen, so the old preview is kept as well.
  if (pNet == nullptr) return;
  pNet->SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, item.GetId());
  // The title is the workshop's text: printed as data, never as a format.
  QebPrintf("Landscape settings: the user level \"%s\" (item %llu) is the lobby's landscape\n", item.GetTitle().c_str(),
            static_cast<unsigned long long>(item.GetId()));
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return;
  cRM_System* pResources = cRM_System::GetInstance();
  // The cached id may be 0 or name a resource that is gone or is no texture. In each of these
  // cases ReplacePreviewAsset gets null as the old picture; the type test has to precede the cast.
  cRM_Resource* pOld = pResources != nullptr && pCache->m_uUserLevelPreviewID != 0
                           ? pResources->GetResource(XID::FromU32(pCache->m_uUserLevelPreviewID))
                           : nullptr;
  cRM_Texture* pNew = UICB_OnlineLobbySupport::ReplacePreviewAsset(
      pOld != nullptr && pOld->GetType() == cRM_System::kTypeTexture ? static_cast<cRM_Texture*>(pOld) : nullptr,
      item.GetId(), nullptr, "false && \"The user level's preview picture could not be made\"");
  // A failed load stores 0, which NDSPRIMER_RLGUserLevelPicture takes as "no preview" and shows
  // blank.
  pCache->m_uUserLevelPreviewID = pNew != nullptr ? pNew->GetID().ToU32() : 0u;
}

int NDSPRIMER_RLGUserLevelList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  // The items are fetched anew by the list, the title and the choice primers, so an entry number
  // means the same level only as long as the manager returns the items in the same order. The
  // vector holds pointers and does not own the items.
  const std::vector<const UGCDownloadHandler*> items = UGCManager::GetInstance().GetItems();
  pList->Allocate(static_cast<uint32_t>(items.size()));
  // An item of another kind leaves a gap: entries keep the items' places.
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->GetKind() == UGCDownloadHandler::kKind_Level)
      pList->Add(XID(kContextLandscape, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_RLGUserLevel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The blank text is set before the look-up, so an entry that names no item shows as empty.
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const std::vector<const UGCDownloadHandler*> items = UGCManager::GetInstance().GetItems();
  const UGCDownloadHandler* pItem = UserLevelOf(items, SettingOf(pQuery->m_ContextID));
  if (pItem == nullptr) return 1;
  pQuery->m_DisplayText = pItem->GetTitle().c_str();
  if (NDS_IsUserAction(pQuery)) ChooseUserLevel(*pItem);
  return 1;
}

int NDSPRIMER_RLGUserLevelPicture(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->SetBlankTexture();
  // The option decides here, not the cached id: going back to a random landscape clears the option
  // but leaves the preview id in the cache, so the id alone would show an outdated picture.
  if (!UserLevelChosen(LobbyTable())) return 1;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache != nullptr && pCache->m_uUserLevelPreviewID != 0) {
    cRM_System* pResources = cRM_System::GetInstance();
    const XID preview = XID::FromU32(pCache->m_uUserLevelPreviewID);
    // A picture the resource system has let go is shown blank.
    if (pResources != nullptr && pResources->GetResource(preview) != nullptr) pQuery->SetTexture(preview);
  }
  return 1;
}

int NDSPRIMER_RLGUserLevelChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (pQuery->m_pItem == nullptr) return 1;
  // The entry comes from the user data of the item acted on, not from the query's context as in
  // NDSPRIMER_RLGUserLevel. Empty user data, with type or index 0, chooses nothing.
  const XID entry = pQuery->m_pItem->GetUserData();
  if (entry.GetType() == 0 || entry.GetIndex() == 0) return 1;
  const std::vector<const UGCDownloadHandler*> items = UGCManager::GetInstance().GetItems();
  const UGCDownloadHandler* pItem = UserLevelOf(items, entry.GetIndex());
  if (pItem != nullptr && NDS_IsUserAction(pQuery)) ChooseUserLevel(*pItem);
  return 1;
}

// Each row ties a primer to the field number it answers. The count is repeated in the header's
// declaration, so a new row needs both changed; a count larger than the number of rows would leave
// null primers at the end.
const NDS_PrimerRow kPrimers[17] = {
    {&NDSPRIMER_RLGThemeList, kFieldRLGThemeList},
    {&NDSPRIMER_RLGTheme, kFieldRLGTheme},
    {&NDSPRIMER_RLGLandTypeList, kFieldRLGLandTypeList},
    {&NDSPRIMER_RLGLandType, kFieldRLGLandType},
    {&NDSPRIMER_RLGSizeList, kFieldRLGSizeList},
    {&NDSPRIMER_RLGSize, kFieldRLGSize},
    {&NDSPRIMER_RLGBuildingsList, kFieldRLGBuildingsList},
    {&NDSPRIMER_RLGBuildings, kFieldRLGBuildings},
    {&NDSPRIMER_RLGSeedText, kFieldRLGSeedText},
    {&NDSPRIMER_RLGGenerate, kFieldRLGGenerate},
    {&NDSPRIMER_RLGThemePicture, kFieldRLGThemePicture},
    {&NDSPRIMER_RLGSeedEntry, kFieldRLGSeedEntry},
    {&NDSPRIMER_RLGAlwaysOn, kFieldRLGAlwaysOn},
    {&NDSPRIMER_RLGUserLevelList, kFieldRLGUserLevelList},
    {&NDSPRIMER_RLGUserLevel, kFieldRLGUserLevel},
    {&NDSPRIMER_RLGUserLevelPicture, kFieldRLGUserLevelPicture},
    {&NDSPRIMER_RLGUserLevelChoice, kFieldRLGUserLevelChoice},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_random_landscape_settings
