/*
 * Fills the options screens' lists and turns the user's picks into changes of the UI cache, the
 * running display or the language. A list handler puts contexts of the settings type into the
 * query's ID store; the matching choice handler later gets one of them back, reads its index and
 * supplies the text, and changes something only on a user action. One constant row per two-way
 * option drives a shared pair of functions. Display changes keep the old settings in the cache
 * first, then ask the application, then start the item's event. A mode context is a position in
 * the mode list, which is fetched afresh on each call, so list and choice must number the modes
 * alike.
 */
#include "game/uicallbacks/nds_game_settings.h"

#include <cstdio>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/nds_system.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xsogl/XOglDisplayMode.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace NDSInterface_game_settings {
namespace {

using NDSInterface_system::kSettingsContextType;

// The item's "ON USER 1" event.
constexpr int32_t kEventOnUser1 = 9;

const std::vector<DisplayMode>* g_pModeSource = nullptr;
const XDisplaySettings* g_pCurrentSource = nullptr;

// The current display settings: the stand-in's, else the render manager's.
const XDisplaySettings* CurrentSettings() {
  if (g_pModeSource != nullptr) return g_pCurrentSource;
  const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  return pRender != nullptr ? pRender->GetCurrentSettings() : nullptr;
}

// Does nothing without an item, an event system or a handler for the event, so callers may pass
// the query's item unchecked.
void StartUserEvent(cVI2_2DP* pItem) {
  if (pItem == nullptr) return;
  if (cVI2_2DEventSys* pEvents = pItem->GetEventSystem())
    if (pEvents->HandlerGet(kEventOnUser1) != nullptr) pEvents->StartEvent(0.0f, kEventOnUser1);
}

// The application takes the new display at its next chance; the settings
// left are kept for a screen that goes back to them.
bool RequestDisplay(const XDisplaySettings& current, int32_t iWidth, int32_t iHeight, uint32_t uRefresh,
                    uint32_t uBits, bool bFullScreen) {
  GameApp* pApp = GameApp::GetInstance();
  // Leaves before the cache is touched: a request that cannot be made must neither replace the
  // kept settings nor let the caller start the confirmation event.
  if (pApp == nullptr) {
    QEB_ASSERT(!"pGameApp != NULL");
    return false;
  }
  // The cache follows the request, so that a later apply of the graphics
  // options does not switch the display back without asking.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->KeepPreviousDisplaySettings(current);
    pCache->GetOptions().m_bFullScreen = bFullScreen;
  }
  // Vertical sync is carried over from the running display, not read from the cached option, so a
  // choice that has not been applied yet does not slip in with a mode change.
  pApp->SetDisplaySettings(iWidth, iHeight, static_cast<int>(uRefresh), static_cast<int>(uBits), bFullScreen,
                           static_cast<int>(current.uVerticalSync));
  return true;
}

// The settings entry of a context; 0 for any other context.
uint16_t SettingsIndex(const cNDS_Query* pQuery) {
  // 0 can serve as the answer for none because the entries of this type are numbered from 1.
  const XID context = pQuery->m_ContextID;
  return context.GetType() == kSettingsContextType ? context.GetIndex() : 0;
}

// How a switch reads and writes its option.
enum class OptionKind { kFlag, kNumber, kNone, kFullScreen };
// The kind decides which member pointer is read: pFlag for kFlag, pNumber for kNumber. The pointer
// not used is null and must not be applied to the options, so kind and pointer have to change
// together in a row.
struct Switch {
  OptionKind eKind;
  bool NUI_Cache::Options::*pFlag;
  uint32_t NUI_Cache::Options::*pNumber;
  uint16_t uFirst;  // the list's first entry; the other follows
  const char* pszOnKey;
  const char* pszOffKey;
  // Decides whether a user's choice asserts when the cache is missing; filling the list stays
  // silent in either case.
  bool bReportsMissingCache;
};

constexpr const char* kOn = "Gui.Common.On";
constexpr const char* kOff = "Gui.Common.Off";
using O = NUI_Cache::Options;
// The two reward switches list their on entry first, as contexts 2 and 1. With the flag set the
// selected index 2 equals uFirst, so position 0 is preselected; with it clear, position 1 is.
const Switch kRewardGrenade{OptionKind::kFlag, &O::m_bRewardGrenade, nullptr, 2, kOn, kOff, false};
const Switch kRewardBazooka{OptionKind::kFlag, &O::m_bRewardBazooka, nullptr, 2, kOn, kOff, false};
const Switch kWaterQuality{OptionKind::kNumber, nullptr, &O::m_WaterDetail, 1, "Gui.VideoSettings.Normal",
                           "Gui.VideoSettings.Simple", true};
const Switch kParticles{OptionKind::kNumber, nullptr, &O::m_ParticleDetail, 1, "Gui.VideoSettings.Normal",
                        "Gui.VideoSettings.Reduced", true};
const Switch kTextureFilter{OptionKind::kNone, nullptr, nullptr, 1, "Gui.VideoSettings.Filtered",
                            "Gui.VideoSettings.NotFiltered", false};
const Switch kSkyDetail{OptionKind::kNumber, nullptr, &O::m_SkyAndWindDetail, 1, "Gui.VideoSettings.Normal",
                        "Gui.VideoSettings.Simple", true};
const Switch kAntiAliasing{OptionKind::kNumber, nullptr, &O::m_AntiAliasingMode, 1, kOn, kOff, true};
const Switch kBloom{OptionKind::kFlag, &O::m_bBloom, nullptr, 1, kOn, kOff, true};
const Switch kVSync{OptionKind::kFlag, &O::m_bVSync, nullptr, 1, kOn, kOff, true};
// Has no option to point at: its state is read from the running display, and a choice goes to the
// application instead of the cache.
const Switch kFullScreen{OptionKind::kFullScreen, nullptr, nullptr, 1, "FE.VideoSettings.Fullscreen",
                         "FE.VideoSettings.Windowed", false};

// The entry index (1 or 2) the option's state selects; 0 for none.
uint16_t SelectedIndex(const Switch& sw) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  switch (sw.eKind) {
    case OptionKind::kFlag:
      // The && binds tighter than the ?:, so a missing cache gives entry 1, the same as a cleared
      // flag.
      return pCache != nullptr && pCache->GetOptions().*sw.pFlag ? 2 : 1;
    case OptionKind::kNumber:
      // Just the value 1 counts as on. A stored 0 gives entry 1, and so would a 2; SwitchChoice
      // writes nothing but 0 and 1.
      return pCache != nullptr && pCache->GetOptions().*sw.pNumber == 1 ? 2 : 1;
    case OptionKind::kFullScreen: {
      const XDisplaySettings* pCurrent = CurrentSettings();
      if (pCurrent == nullptr) {
        QEB_ASSERT(!"pCurrentSettings != NULL");
        return 0;
      }
      return pCurrent->bFullscreen != 0 ? 2 : 1;
    }
    case OptionKind::kNone:
      break;
  }
  return 0;
}

// Answers 0 when the store or its list cannot be had, and 1 once the two entries are in.
int SwitchList(cNDS_Query* pQuery, const Switch& sw) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  // The two entries are always 1 and 2, so the second follows from the first.
  const uint16_t uSecond = sw.uFirst == 1 ? 2 : 1;
  pList->Allocate(2);
  pList->Add(XID(kSettingsContextType, sw.uFirst));
  pList->Add(XID(kSettingsContextType, uSecond));
  const uint16_t uSelected = SelectedIndex(sw);
  // The store wants a position in the list, not an entry index. For water quality (uFirst 1) a
  // detail of 1 selects entry 2, which differs from uFirst and so stands at position 1. Index 0
  // means no known state and sets no position.
  if (uSelected != 0) pQuery->m_pStore->SetCurrentIndex(uSelected == sw.uFirst ? 0 : 1);
  return pList->GetCount() > 0 ? 1 : 0;
}

// The display in (or out of) full screen, asked of the application when
// that is not its state already; the item's "ON USER 1" event leads to the
// confirmation. Whether it asked.
bool AskForFullScreen(cNDS_Query* pQuery, bool bFullScreen) {
  const XDisplaySettings* pCurrent = CurrentSettings();
  if (pCurrent == nullptr) {
    QEB_ASSERT(!"pCurrentSettings != NULL");
    return false;
  }
  // A copy, because the request may change the settings behind the pointer while the old values
  // are still needed as arguments.
  const XDisplaySettings current = *pCurrent;
  if (bFullScreen == (current.bFullscreen != 0)) return false;
  // Size, refresh rate and colour depth go back unchanged; just the full-screen flag differs. The
  // event starts after an accepted request, as there is nothing to confirm otherwise.
  if (!RequestDisplay(current, current.iWidth, current.iHeight, current.uRefreshA, current.uPixelValueB, bFullScreen))
    return false;
  StartUserEvent(pQuery != nullptr ? pQuery->m_pItem : nullptr);
  return true;
}

}  // namespace

// Makes the same comparison as AskForFullScreen but sends no request. It has to run before the
// caller's switch takes effect: afterwards the running state equals bFullScreen, so nothing is
// kept and no event starts.
bool NoteFullScreenSwitch(cNDS_Query* pQuery, bool bFullScreen) {
  // Without a display there is nothing to switch (the apply reports it).
  const XDisplaySettings* pCurrent = CurrentSettings();
  if (pCurrent == nullptr) return false;
  if (bFullScreen == (pCurrent->bFullscreen != 0)) return false;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->KeepPreviousDisplaySettings(*pCurrent);
  StartUserEvent(pQuery != nullptr ? pQuery->m_pItem : nullptr);
  return true;
}

namespace {

// Serves both drawing and choosing: each call with a valid entry sets that entry's text, and a
// user action also stores the value. It answers 1 on every path, and a context of another type
// leaves the title untouched.
int SwitchChoice(cNDS_Query* pQuery, const Switch& sw) {
  if (pQuery == nullptr) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t uIndex = SettingsIndex(pQuery);
  if (uIndex == 0) return 1;
  if (NDS_IsUserAction(pQuery)) {
    // Index 2 is on and any other non-zero index is off; the title below follows the same test, so
    // text and stored value agree.
    const bool bOn = uIndex == 2;
    NUI_Cache* pCache = NUI_Cache::GetInstance();
    if (pCache == nullptr && sw.bReportsMissingCache) QEB_ASSERT(!"pCache != NULL");
    // The result is not used: the title names the entry in the context, whether or not a switch
    // was asked for.
    if (sw.eKind == OptionKind::kFullScreen) {
      AskForFullScreen(pQuery, bOn);
    } else if (pCache != nullptr && sw.eKind != OptionKind::kNone) {
      if (sw.eKind == OptionKind::kFlag)
        pCache->GetOptions().*sw.pFlag = bOn;
      else
        pCache->GetOptions().*sw.pNumber = bOn ? 1 : 0;
    }
    // Full screen is left out because it goes to the application at once, while the other switches
    // wait for the options screen to apply them.
    if (sw.eKind != OptionKind::kFullScreen) NDS_NoteModifiedLockGroup(pQuery);
  }
  // The text belongs to the entry, not to the option's present state: entry 1 of water quality
  // reads Simple even while the option stands at 1.
  pQuery->m_TitleToken = uIndex == 2 ? sw.pszOnKey : sw.pszOffKey;
  return 1;
}

int SelectLanguage(cNDS_Query* pQuery, int32_t iLanguage) {
  if (!NDS_IsUserAction(pQuery)) return 1;
  GameApp* pApp = GameApp::GetInstance();
  // Without an application the static overload still supplies a path, so the texts and the saved
  // option can change; just the SetLanguage call below is skipped.
  const XString strPath = pApp != nullptr ? pApp->GetLanguageFile(iLanguage) : GameApp::GetLanguageFile(iLanguage, 0);
  // The texts change first: a file that cannot be used leaves the language
  // as it was, in the options too.
  if (!GuiTextLib::ChangeLanguage(iLanguage, strPath.c_str())) {
    QebPrintf("Options: the language file %s cannot be used; the language stays\n", strPath.c_str());
    return 1;
  }
  // Reached after the texts have changed, so the saved number does not name a language whose file
  // was refused.
  GameOptions::SetInt("GameLanguage", iLanguage);
  if (pApp != nullptr) pApp->SetLanguage(iLanguage);
  return 1;
}

}  // namespace

// One large side is enough: at 32 bits, 1280x720 passes by its width and 960x768 by its height,
// while 800x600 fails both. A depth of 16 bits is refused at any size.
bool IsListedDisplayMode(const DisplayMode& mode) {
  return mode.uBits >= 17 && (mode.iWidth >= 1024 || mode.iHeight >= 768);
}

// All four values must match, so the same size and depth at 75 Hz instead of 60 Hz is another
// mode, and choosing it sends a request.
bool IsCurrentDisplayMode(const DisplayMode& mode, const XDisplaySettings& current) {
  return mode.iWidth == current.iWidth && mode.iHeight == current.iHeight && mode.uBits == current.uPixelValueB &&
         mode.uRefresh == current.uRefreshA;
}

bool GetDisplayModes(std::vector<DisplayMode>& modes) {
  // Cleared first, so that a failure leaves the caller an empty list and not old entries.
  modes.clear();
  if (g_pModeSource != nullptr) {
    modes = *g_pModeSource;
    return true;
  }
  XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (pRender == nullptr) {
    QEB_ASSERT(!"renderManager");
    return false;
  }
  uint32_t uCount = 0;
  QebPtr<XOglDisplayMode>* pModes = pRender->GetDisplayModes(&uCount);
  for (uint32_t i = 0; pModes != nullptr && i < uCount; ++i) {
    // Null entries are dropped here, so later positions count the modes kept and not the render
    // manager's slots. List and choice both use this function and therefore agree on the numbers.
    if (!pModes[i]) continue;
    DisplayMode mode;
    pModes[i]->GetSize(&mode.iWidth, &mode.iHeight);
    mode.uBits = pModes[i]->GetBitsPerPixel();
    mode.uRefresh = pModes[i]->GetRefreshRate();
    modes.push_back(mode);
  }
  // True means that there was a source, not that it had modes: a null or empty list also ends
  // here, which is why the callers test for an empty vector as well.
  return true;
}

void SetDisplayModeSource(const std::vector<DisplayMode>* pModes, const XDisplaySettings* pCurrent) {
  g_pModeSource = pModes;
  g_pCurrentSource = pCurrent;
}

int NDSPRIMER_DisplayModeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  std::vector<DisplayMode> modes;
  if (!GetDisplayModes(modes) || modes.empty()) return 0;
  // Room for every mode is an upper bound; the filter below may add fewer.
  pList->Allocate(static_cast<int32_t>(modes.size()));
  const XDisplaySettings* pCurrent = CurrentSettings();
  // Missing settings cost the preselection but not the list.
  if (pCurrent == nullptr) QEB_ASSERT(!"pCurrentSettings != NULL");
  for (size_t i = 0; i < modes.size(); ++i) {
    if (!IsListedDisplayMode(modes[i])) continue;
    // The count before the Add is the position this mode is about to get. Should two equal modes
    // match the current settings, the later one stays selected.
    if (pCurrent != nullptr && IsCurrentDisplayMode(modes[i], *pCurrent))
      pQuery->m_pStore->SetCurrentIndex(pList->GetCount());
    // The index counts all modes, including those not listed, so that the choice can look it up
    // directly. If mode 0 is 800x600 and mode 1 is 1024x768 at 32 bits, the latter gets index 2
    // but list position 0.
    pList->Add(XID(kSettingsContextType, static_cast<uint16_t>(i + 1)));
  }
  return pList->GetCount() > 0 ? 1 : 0;
}

int NDSPRIMER_DisplayModeChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // A blank is set in advance so that the early returns below show an empty entry.
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const uint16_t uIndex = SettingsIndex(pQuery);
  if (uIndex == 0) return 1;
  std::vector<DisplayMode> modes;
  if (!GetDisplayModes(modes) || modes.empty()) return 0;
  // The modes were fetched anew, so an index from an earlier list can lie past the end; its entry
  // stays blank.
  if (uIndex - 1u >= modes.size()) return 1;
  const DisplayMode& mode = modes[uIndex - 1u];
  // Large enough for any values: three numbers of at most 11 characters, the x, the space, Hz and
  // the end mark make 38.
  char szText[48];
  std::snprintf(szText, sizeof(szText), "%dx%d %dHz", mode.iWidth, mode.iHeight, static_cast<int>(mode.uRefresh));
  pQuery->m_DisplayText = szText;
  if (!NDS_IsUserAction(pQuery)) return 1;
  const XDisplaySettings* pCurrent = CurrentSettings();
  if (pCurrent == nullptr) {
    QEB_ASSERT(!"pCurrentSettings != NULL");
    return 1;
  }
  if (IsCurrentDisplayMode(mode, *pCurrent)) return 1;
  const XDisplaySettings current = *pCurrent;
  // The new mode keeps the display's present full-screen or windowed state. The event starts only
  // if the request was made.
  if (RequestDisplay(current, mode.iWidth, mode.iHeight, mode.uRefresh, mode.uBits, current.bFullscreen != 0))
    StartUserEvent(pQuery->m_pItem);
  return 1;
}

int NDSPRIMER_SelectLanguageEnglish(cNDS_Query* pQuery) { return SelectLanguage(pQuery, GameApp::kLanguage_English); }
int NDSPRIMER_SelectLanguageGerman(cNDS_Query* pQuery) { return SelectLanguage(pQuery, GameApp::kLanguage_German); }

int NDSPRIMER_RewardGrenadeChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kRewardGrenade); }
int NDSPRIMER_RewardGrenadeChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kRewardGrenade); }
int NDSPRIMER_RewardBazookaChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kRewardBazooka); }
int NDSPRIMER_RewardBazookaChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kRewardBazooka); }
int NDSPRIMER_WaterQualityChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kWaterQuality); }
int NDSPRIMER_WaterQualityChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kWaterQuality); }
int NDSPRIMER_ParticlesChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kParticles); }
int NDSPRIMER_ParticlesChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kParticles); }
int NDSPRIMER_TextureFilterChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kTextureFilter); }
int NDSPRIMER_TextureFilterChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kTextureFilter); }
int NDSPRIMER_SkyDetailChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kSkyDetail); }
int NDSPRIMER_SkyDetailChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kSkyDetail); }
int NDSPRIMER_AntiAliasingChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kAntiAliasing); }
int NDSPRIMER_AntiAliasingChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kAntiAliasing); }
int NDSPRIMER_BloomChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kBloom); }
int NDSPRIMER_BloomChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kBloom); }
int NDSPRIMER_FullScreenChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kFullScreen); }
int NDSPRIMER_FullScreenChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kFullScreen); }
int NDSPRIMER_VSyncChoices(cNDS_Query* pQuery) { return SwitchList(pQuery, kVSync); }
int NDSPRIMER_VSyncChoice(cNDS_Query* pQuery) { return SwitchChoice(pQuery, kVSync); }

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // All handlers share one signature, so a row that pairs a handler with the wrong field still
  // compiles; check both columns when adding one.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_SelectLanguageEnglish, kFieldSelectLanguageEnglish},
      {&NDSPRIMER_SelectLanguageGerman, kFieldSelectLanguageGerman},
      {&NDSPRIMER_RewardGrenadeChoice, kFieldRewardGrenadeChoice},
      {&NDSPRIMER_RewardBazookaChoice, kFieldRewardBazookaChoice},
      {&NDSPRIMER_RewardGrenadeChoices, kFieldRewardGrenadeChoices},
      {&NDSPRIMER_RewardBazookaChoices, kFieldRewardBazookaChoices},
      {&NDSPRIMER_WaterQualityChoices, kFieldWaterQualityChoices},
      {&NDSPRIMER_WaterQualityChoice, kFieldWaterQualityChoice},
      {&NDSPRIMER_ParticlesChoices, kFieldParticlesChoices},
      {&NDSPRIMER_ParticlesChoice, kFieldParticlesChoice},
      {&NDSPRIMER_TextureFilterChoices, kFieldTextureFilterChoices},
      {&NDSPRIMER_TextureFilterChoice, kFieldTextureFilterChoice},
      {&NDSPRIMER_SkyDetailChoices, kFieldSkyDetailChoices},
      {&NDSPRIMER_SkyDetailChoice, kFieldSkyDetailChoice},
      {&NDSPRIMER_AntiAliasingChoices, kFieldAntiAliasingChoices},
      {&NDSPRIMER_AntiAliasingChoice, kFieldAntiAliasingChoice},
      {&NDSPRIMER_DisplayModeList, kFieldDisplayModeList},
      {&NDSPRIMER_DisplayModeChoice, kFieldDisplayModeChoice},
      {&NDSPRIMER_BloomChoices, kFieldBloomChoices},
      {&NDSPRIMER_BloomChoice, kFieldBloomChoice},
      {&NDSPRIMER_FullScreenChoices, kFieldFullScreenChoices},
      {&NDSPRIMER_FullScreenChoice, kFieldFullScreenChoice},
      {&NDSPRIMER_VSyncChoices, kFieldVSyncChoices},
      {&NDSPRIMER_VSyncChoice, kFieldVSyncChoice},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_game_settings
