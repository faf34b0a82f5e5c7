/*
 * Loads a match in two passes that meet through flags in one global record. OnUpdate walks the
 * cache's loading state: report the start, establish the match set-up, wait for the world, fade
 * out. OnRender waits for the applied set-up, then loads a user-made level or bakes the generated
 * landscape; both ways end in CommitWorld, whose m_bWorldReady lets OnUpdate ask for the in-match
 * state. Fail may be called from either pass: its flag stops OnRender and leaves OnUpdate only the
 * fade off to start.
 */
#include "game/uicallbacks/UICB_Scene_LoadingRandomLandscape.h"

#include <cstdio>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/matchspec/CMatchParameters.h"
#include "game/matchspec/MatchParametersScheme.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"
#include "game/uicallbacks/UICB_Scene_LocalLobby.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_LoadingRandomLandscapeData gUICB_LoadingRandomLandscape_DATA;

namespace {

using namespace UICB_SceneSupport;

UICB_LoadingRandomLandscapeData& RandomLandscapeData() { return gUICB_LoadingRandomLandscape_DATA; }

void RandomLandscapeReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

// The fade event has passed the done position; an element or event the
// scene lacks holds nothing up.
bool RandomLandscapeFadePassed(int32_t iEvent) {
  if (!GetEvent(RandomLandscapeData().m_pFadePoly, iEvent)) return true;
  return GetEventTime(RandomLandscapeData().m_pFadePoly, iEvent) >=
         UICB_Scene_LoadingRandomLandscape::kFadeDone;
}

void RandomLandscapeEvent(const char* pszText, const char* pszCategory, const char* pszLabel) {
  if (GameApp* pApp = GameApp::GetInstance()) pApp->SendAnalyticsEvent(pszText, pszCategory, pszLabel, -1);
}

void RandomLandscapeAnalyticsError(const char* pszText) {
  GameApp::Log(40, "LoadingRandomLandscape", "analytics error: %s", pszText);
  RandomLandscapeEvent(pszText, "error", "");
}

// The game type reported for the match: 0 for a local lobby's, else the
// network game type the online lobby set (1 ranked, 2 matchmaking search,
// 3 matchmaking quick, 4 private lobby). A local lobby's match is local
// whatever an earlier session left as the network game type.
int32_t RandomLandscapeGameType(const NetSetup& net) {
  if (net.GetLobbyKind() == UICB_Scene_LoadingRandomLandscape::kLocalLobbyKind) return 0;
  return static_cast<int32_t>(net.GetNetGameType());
}

// Regenerating from the service's rules, for the cases that do not load a
// user-made level.
bool RandomLandscapeOwnRules(const NetSetup* pNet) {
  // Only lobby kind 3 and the local lobby can bring a user-made level, so any other kind gives
  // true whatever the level id is. Kind 3 with id 0 gives true, with id 42 false. Without a
  // NetSetup the kind counts as 0, which gives true.
  const uint32_t uKind = pNet ? pNet->GetLobbyKind() : 0;
  return (uKind != 3 && uKind != UICB_Scene_LoadingRandomLandscape::kLocalLobbyKind) ||
         RandomLandscapeData().m_uLevelId == 0;
}

}  // namespace

namespace UICB_Scene_LoadingRandomLandscape {

void Reset() {
  // The old path is freed as the record is replaced.
  gUICB_LoadingRandomLandscape_DATA = UICB_LoadingRandomLandscapeData{};
  // This flag lives outside the record, so replacing the record does not clear it. Left set, it
  // would keep both passes of the next load from doing their work.
  gUICB_bLoadingScreenError = false;
}

// Undoes nothing and does not stop the caller, which has to return by itself. The flag is read at
// the start of the next update and render pass, and a second call only adds another line to the
// log.
void Fail(const char* pszWhy) {
  GameApp::Log(50, "LoadingRandomLandscape", "the match cannot be loaded: %s", pszWhy);
  gUICB_bLoadingScreenError = true;
}

// Prepares what both passes rely on. The loading-screen flag and the gamer's involvement set here
// are taken back by OnLeave, while the record itself is dropped later, by Reset on exit.
int OnEnter(cVI2_2DP* pCaller) {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->SetInitialLoadingState();
  Platform::SetLoadingScreenUp(true);
  SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_LoadingScreen, true);
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  StoreCaller(data, pCaller);
  data.m_pFadePoly = FindElement(
      data.m_pScene, "Fade_Poly",
      "gUICB_LoadingRandomLandscape_DATA.m_pFadePoly && \"Missing Fade_Poly from Loading Screen\"");
  cVI2_2DP* pTexture = FindElement(data.m_pScene, "TEX_Loading_01",
                                   "gUICB_LoadingRandomLandscape_DATA.m_pLoadingTexture && \"Missing "
                                   "TEX_Loading_01 from Loading Screen\"");
  // The type is checked before the cast. An item of another type leaves the pointer null, and the
  // theme's picture is then not set.
  data.m_pLoadingTexture =
      pTexture && pTexture->GetType() == VI2UI_TYPE_TEXTURE ? static_cast<cVI2_2DTex*>(pTexture) : nullptr;
  // The theme of the landscape about to be played shows its own picture.
  if (const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) {
    // Filled by GetThemeInfo below, so its picture name is read only after that call has
    // succeeded. A theme without a picture name leaves the scene's own texture in place.
    ThemeMan::ThemeInfo info;
    const XString& theme = pGenerator->GetRules().GetThemeName();
    if (data.m_pLoadingTexture && !theme.IsEmpty() &&
        SUCCEEDED(ThemeMan::GetThemeInfo(theme.c_str(), &info)) && info.loadingScreen &&
        info.loadingScreen[0])
      data.m_pLoadingTexture->SetTextureByName(info.loadingScreen);
  }
  // The fade-in covers the screen while the match loads; a scene whose data
  // has not started it yet starts it here.
  if (cVI2_2DEvent* pFadeIn = GetEvent(data.m_pFadePoly, kEvent_User1); pFadeIn && !pFadeIn->IsActive())
    StartEvent(data.m_pFadePoly, kEvent_User1);
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTracks(0);
  NetSetup::MuteAllRemoteVoices();
  // An online lobby's match is entered as its loading begins: the
  // lock-step layer must hold the session before the master's set-up is
  // sent or awaited.
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet && pNet->GetLobbyKind() != kLocalLobbyKind && NetSetup::IsSessionActive() && !pNet->IsInMatch())
    pNet->OnMatchEntered();
  return 1;
}

// After a failure OnUpdate calls this on every update, so the flag is needed to start the event
// just once. It is set even when the scene has no such event.
void StartFadeOff() {
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  if (data.m_bFadeOffStarted) return;
  data.m_bFadeOffStarted = true;
  if (cVI2_2DEvent* pFadeOff = GetEvent(data.m_pFadePoly, kEvent_User2)) {
    if (pFadeOff->IsActive()) RandomLandscapeReport("pFadeOffEvent->IsActive() == false");
    StartEvent(data.m_pFadePoly, kEvent_User2);
  }
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Tested before the loading state, so a failed load goes no further: the state stays where it
  // was and the match is not asked for, even if the world has become ready.
  if (gUICB_bLoadingScreenError) {
    StartFadeOff();
    return 1;
  }
  if (!pCache) return 1;
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  switch (pCache->GetLoadingState()) {
    // ReportMatchStart moves the state on by itself, once the fade in has passed.
    case NUI_Cache::kLoading_Started:
      ReportMatchStart();
      break;
    // Called again on each update until it moves the state on, which can take a while when the
    // set-up has to come from the session.
    case NUI_Cache::kLoading_Match:
      EstablishMatchSpec();
      break;
    case NUI_Cache::kLoading_WaitRound: {
      const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
      // Three things have to be finished: the generator's work, the world (CommitWorld has run)
      // and the set-up (EstablishMatchSpec has reached its end). The first two are brought about
      // by the render pass, so their moment is not tied to this state.
      if ((pGenerator && pGenerator->CheckGeneratorState()) || !data.m_bWorldReady ||
          !data.m_bLoadingAdvanced)
        break;
      // The state stays at kLoading_WaitRound until the round is ready, so this point is passed on
      // many updates; the flag keeps the request to one.
      if (!data.m_bInMatchRequested) {
        data.m_bInMatchRequested = true;
        if (GameState* pState = GameState::GetInstance()) pState->RequestState(kGameState_InMatch);
      }
      // The in-match state has been asked for by now, and the loading picture stays up until the
      // round reports itself ready.
      if (pCache->m_bRoundReady) {
        StartFadeOff();
        pCache->AdvanceLoadingState();
      }
      break;
    }
    case NUI_Cache::kLoading_FadingOut:
      // Without the event there is no fade to wait for, and the state moves on at once.
      if (GetEvent(data.m_pFadePoly, kEvent_User2) == nullptr ||
          GetEventTime(data.m_pFadePoly, kEvent_User2) > kFadeDone)
        pCache->AdvanceLoadingState();
      break;
    default:
      break;
  }
  return 1;
}

void ReportMatchStart() {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Until the fade in has passed nothing is changed, so the next update comes here again.
  if (!pCache || !RandomLandscapeFadePassed(kEvent_User1)) return;
  // Moved on before anything is sent, so the reports go out once a load. A missing NetSetup then
  // costs only the reports and does not hold up the loading.
  pCache->AdvanceLoadingState();
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return;
  static const char* const kGameTypes[] = {"LocalMultiplayer Game", "Ranked Game", "MatchmakingSearch Game",
                                           "MatchmakingQuick Game", "PrivateLobby Game"};
  const int32_t iType = RandomLandscapeGameType(*pNet);
  const char* pszGameType = "UNKNOWN";
  // Guards the table's index. A type of 7 would be sent as the screen "UNKNOWN" with an error
  // event, and would then leave at the landscape check below, without landscape events.
  if (iType >= 0 && iType <= 4) {
    pszGameType = kGameTypes[iType];
  } else {
    char szError[96];
    std::snprintf(szError, sizeof(szError), "Loading into unknown game time for a random map! Type is %d",
                  iType);
    RandomLandscapeAnalyticsError(szError);
  }
  char szPlayers[32];
  std::snprintf(szPlayers, sizeof(szPlayers), "%uPlayers", pNet->GetNumLobbyPlayers());
  if (GameApp* pApp = GameApp::GetInstance()) pApp->SendAnalyticsScreen(pszGameType);
  // A ranked match is reported by this one event, without skill, width or landscape.
  if (iType == 1) {
    RandomLandscapeEvent("RankedFound", "MatchmakingSearch", "Online");
    return;
  }
  if (iType == 2 || iType == 3) {
    // What the search asked for: the first skill chosen, and the first
    // player count (the search's width) against the players found.
    const NetSetup::MatchStatus& search = pNet->GetLobbyState();
    const char* pszSkill = search.SchemeBeginner       ? "BeginnerFound"
                           : search.SchemeIntermediate ? "IntermediateFound"
                           : search.SchemePro          ? "ProFound"
                                                       : "matchmakingSchemeMissing";
    RandomLandscapeEvent(pszSkill, "MatchmakingSearch", "Online");
    // The smallest width set wins: a search with the 4 and 6 player flags that found 3 players is
    // sent as "Searched4Found3". A width of 0 means that none of the three flags was set.
    const uint32_t uWidth = search.NumPlayers2 ? 2u : search.NumPlayers4 ? 4u : search.NumPlayers6 ? 6u : 0u;
    char szSearched[48];
    std::snprintf(szSearched, sizeof(szSearched), "Searched%uFound%u", uWidth, pNet->GetNumLobbyPlayers());
    RandomLandscapeEvent(szSearched, "MatchmakingSearch", "Online");
    // The events above are sent by each machine in the match, this one by the session's master
    // alone, so that a started match is reported once.
    if (NetSetup::IsSessionMaster()) {
      char szStarted[32];
      std::snprintf(szStarted, sizeof(szStarted), "%uStarted", pNet->GetNumLobbyPlayers());
      RandomLandscapeEvent(szStarted, "MatchmakingSearch", "Online");
    }
    return;
  }
  // The landscape is reported by whoever made it: a local match, or a
  // private lobby's master.
  if (iType != 0 && (iType != 4 || !NetSetup::IsSessionMaster())) return;
  // A copy, so that default rules can take the place of the service's when there is no service.
  const RLGRules rules = RandomLandscapeGenerator::GetInstance()
                             ? RandomLandscapeGenerator::GetInstance()->GetRules()
                             : RLGRules();
  static const char* const kSizes[] = {"SmallMap", "MeduimMap", "LargeMap"};
  const int32_t iSize = rules.GetWorldSize();
  const char* pszSize = "UnknownMapSize";
  // Guards the table's index. A size outside 0 to 2 is reported as an error, yet the events below
  // are still sent, with "UnknownMapSize" in its place.
  if (iSize >= 0 && iSize <= 2) {
    pszSize = kSizes[iSize];
  } else {
    RandomLandscapeReport("false");
    RandomLandscapeAnalyticsError("Game started with unknown landscape size.");
  }
  static const char* const kLandTypes[] = {"Islands", "Cavern", "MultipleIslands"};
  const uint32_t uLandType = rules.GetLandTypeIndex();
  // The index is unsigned, so one upper bound covers the whole range. Unlike the size, an unknown
  // land type sends no error event of its own.
  const char* pszLandType = uLandType < 3 ? kLandTypes[uLandType] : "UnknownLSType";
  const char* pszBuildings = rules.GetWorldBuildings() ? "BuildingsOn" : "BuildingsOff";
  const char* pszChannel = NetSetup::IsSessionActive() ? "Online" : "Local";
  RandomLandscapeEvent(pszSize, "MPGameStarted", pszChannel);
  RandomLandscapeEvent(pszLandType, "MPGameStarted", pszChannel);
  RandomLandscapeEvent(pszChannel, "MPGameStarted", "");
  RandomLandscapeEvent(pszBuildings, "MPGameStarted", pszChannel);
  RandomLandscapeEvent(szPlayers, "MPGameStarted", pszChannel);
  RandomLandscapeEvent(pszGameType, "MPGameStarted", pszChannel);
}

// Every check comes before the first write, so on false rRules is as the caller passed it and rWhy
// holds the reason. The theme is checked first because the template is looked up among that
// theme's land types.
bool ReadMatchSpecRules(RLGRules& rRules, XString& rWhy) {
  const XString theme = MatchSpec::GetWorldTheme();
  const XString themeTemplate = MatchSpec::GetWorldThemeTemplate();
  const uint32_t uSize = MatchSpec::GetWorldSize();
  if (theme.IsEmpty() || ThemeMan::GetLandTypeCount(theme.c_str()) == 0) {
    rWhy.Format("the match set-up's theme \"%s\" is not a theme with land types", theme.c_str());
    return false;
  }
  // The template must be one of the theme's land types' variations.
  bool bKnownTemplate = false;
  // Goes through each variation of each land type and stops at the first match. With 3 land types
  // of 4 variations each, at most 12 names are compared. An empty template matches none of them.
  const uint32_t uLandTypes = ThemeMan::GetLandTypeCount(theme.c_str());
  for (uint32_t uType = 0; uType < uLandTypes && !bKnownTemplate; ++uType)
    for (uint32_t uVariation = 0;
         uVariation < ThemeMan::GetVariationCount(theme.c_str(), uType) && !bKnownTemplate; ++uVariation)
      bKnownTemplate = !themeTemplate.IsEmpty() &&
                       ThemeMan::GetSeedTemplateName(theme.c_str(), uType, uVariation) == themeTemplate;
  if (!bKnownTemplate) {
    rWhy.Format("the match set-up's template \"%s\" is none of the land types of the theme \"%s\"",
                themeTemplate.c_str(), theme.c_str());
    return false;
  }
  // Held as unsigned, so a negative number would fail here too, and the cast to a signed size
  // below keeps the value.
  if (uSize > 2) {
    rWhy.Format("the match set-up's world size %u is not 0 to 2", uSize);
    return false;
  }
  rRules.SetTheme(theme);
  rRules.SetThemeTemplate(themeTemplate);
  rRules.SetWorldSeed(MatchSpec::GetWorldSeed());
  rRules.SetWorldOptions(MatchSpec::GetWorldBuildings(), static_cast<int32_t>(uSize));
  return true;
}

// Runs on each update of kLoading_Match and returns early, without moving the state on, while the
// set-up is awaited or after a failure. The order matters: receive the set-up, apply it, compare
// its landscape with the local one, look for a user-made level, then advance.
void EstablishMatchSpec() {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  // The game logic is expected to be off until it is switched on further down. Once the set-up has
  // been applied an active logic is normal, hence the second condition.
  if (pCache && pCache->IsGameLogicActive() && !data.m_bMatchSpecApplied)
    RandomLandscapeReport("NUI_Cache::GetInstance()->IsGameLogicActive() == false");
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) {
    RandomLandscapeReport("0 && \"NetSetup Shouldn't Be NULL!\"");
    return;
  }
  const uint32_t uKind = pNet->GetLobbyKind();
  // Kinds run from 1 to kLocalLobbyKind. Another value is reported, but the load goes on.
  if (uKind < 1 || uKind > kLocalLobbyKind)
    RandomLandscapeReport(
        "gameType > NetSetup::eNetGameType::kNetGame_None && gameType < "
        "NetSetup::eNetGameType::kNetGame_Invalid");
  // A local lobby has no set-up to receive and goes straight on. For the others the result leaves
  // kMatchSpec_Waiting once an answer is in, so the session is not asked again.
  if (uKind != kLocalLobbyKind &&
      data.m_iMatchSpecResult == UICB_LoadingRandomLandscapeData::kMatchSpec_Waiting) {
    const int32_t iResult = NetGame::ReceiveMatchSpec();
    // 0 means that nothing has arrived yet: the result stays at waiting and the next update asks
    // again. 2 is a failure, and any other value counts as received.
    if (iResult == 0) return;
    if (iResult == 2) {
      data.m_iMatchSpecResult = UICB_LoadingRandomLandscapeData::kMatchSpec_Failed;
      QebPrintf("Failed to recieve the matchspec!\n");
      Fail("the match set-up could not be received");
      return;
    }
    data.m_iMatchSpecResult = UICB_LoadingRandomLandscapeData::kMatchSpec_Received;
  }
  if (data.m_bMatchSpecApplied) return;
  if (pCache) pCache->m_bGameLogicActive = true;
  // Has to come before the landscape is compared, since ReadMatchSpecRules reads its fields from
  // the match set-up.
  ApplyMatchSpec();
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (!pGenerator) RandomLandscapeReport("pLandGenerator != NULL");
  // Selects the option list before an option is read from it: list 0 with a session, list 1
  // without.
  pNet->SetCurrentOptionList(NetSetup::IsSessionActive() ? 0 : 1);
  // In spite of the option's name its value is used as the id of a user-made level. 0 means that
  // the match is played on a generated landscape.
  const uint64_t uLevel = pNet->GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged);
  // A local lobby's user-made level is on this machine already (its list
  // shows the subscribed levels); an online lobby's is checked below.
  if (uKind == kLocalLobbyKind) data.m_uLevelId = uLevel;
  // A recording of the match keeps the level it is played on.
  if (ReplayFileMan* pReplay = ReplayFileMan::GetInstance()) pReplay->SetMatchUserLevel(data.m_uLevelId);
  RLGRules matchRules;
  XString strWhy;
  // The set-up's landscape fields may come from another machine: a field
  // out of range fails the load instead of steering the generator.
  if (uLevel == 0 && !ReadMatchSpecRules(matchRules, strWhy)) {
    Fail(strWhy.c_str());
    return;
  }
  if (uLevel == 0 && pGenerator) {
    const RLGRules& local = pGenerator->GetRules();
    // All five fields have to agree, because each of them is part of what the generator grows
    // from. The same theme, template, size and buildings with seed 5 against seed 6 is already
    // another landscape.
    const bool bSame = matchRules.GetThemeName() == local.GetThemeName() &&
                       matchRules.GetThemeTemplate() == local.GetThemeTemplate() &&
                       matchRules.GetWorldSeed() == local.GetWorldSeed() &&
                       matchRules.GetWorldSize() == local.GetWorldSize() &&
                       matchRules.GetWorldBuildings() == local.GetWorldBuildings();
    if (!bSame) {
      RandomLandscapeReport(
          "false && \"My landscape rules are not the same as the MatchSpec, re-generating my landscape!!\"");
      XString strText;
      strText.Format("MS:t(%s)tT(%s)ws(%u)Size(%d)b(%d):Local:t(%s)tT(%s)ws(%u)Size(%d)b(%d)",
                     matchRules.GetThemeName().c_str(), matchRules.GetThemeTemplate().c_str(),
                     matchRules.GetWorldSeed(), matchRules.GetWorldSize(),
                     matchRules.GetWorldBuildings() ? 1 : 0, local.GetThemeName().c_str(),
                     local.GetThemeTemplate().c_str(), local.GetWorldSeed(), local.GetWorldSize(),
                     local.GetWorldBuildings() ? 1 : 0);
      GameApp::Log(30, "LoadingRandomLandscape", "re-generating the landscape: %s", strText.c_str());
      RandomLandscapeAnalyticsError(strText.c_str());
      // Grown from the set-up's rules, so that this machine plays the agreed landscape. The bake
      // waits for it: OnRender returns while CheckGeneratorState is true or the generator is not
      // idle.
      pGenerator->StartFromSharedRules(matchRules);
    }
  }
  // OnRender starts no world load before this flag is set, so it must not be raised on the early
  // returns above.
  data.m_bMatchSpecApplied = true;
  CheckUserLevel();
  if (pCache) pCache->AdvanceLoadingState();
  data.m_bLoadingAdvanced = true;
}

// Takes the set-up from the first source that applies. One received from the session is kept as it
// is; otherwise an active session builds it by lobby kind, and a match without a session builds it
// from the local options.
void ApplyMatchSpec() {
  const NetSetup* pNet = NetSetup::GetInstance();
  const uint32_t uKind = pNet ? pNet->GetLobbyKind() : 0;
  if (NetGame::IsMatchSpecReceived()) {
    // The session's match object has read the set-up it received.
    GameApp::Log(20, "LoadingRandomLandscape", "the match set-up was received from the session");
  } else if (NetSetup::IsSessionActive()) {
    // A ranked or matchmaking lobby's match takes its rules from the
    // match's scheme and the landscape its devices grew; the other online
    // lobbies build from their options.
    if (uKind == 1 || uKind == 2 || uKind == 4) {
      MatchParametersScheme::Build(true);
    } else {
      CMatchParameters::Build(true);
    }
  } else {
    const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
    // With a recording waiting to be played nothing is built, so the set-up stays as it stands.
    if (pReplay == nullptr || !pReplay->IsPlaybackPending()) CMatchParameters::Build(false);
  }
  if (uKind == kLocalLobbyKind) UICB_Scene_LocalLobby::LogLobbyMatch();
  // Comes last, as the set-up has to be complete before it is sent.
  NetGame::SendMatchSpec();
}

// Concerns only a session's lobby of kind 3. It notes the level id in the record and, when the
// level is not here, adds a download whose handler OnRender then follows through
// UserLevelDownloadDecides. An empty handler means that there is nothing to wait for.
void CheckUserLevel() {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) {
    RandomLandscapeReport("pNetSetup != NULL");
    return;
  }
  if (!NetSetup::IsSessionActive() || pNet->GetLobbyKind() != 3) return;
  pNet->SetCurrentOptionList(0);
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  data.m_uLevelId = pNet->GetSelectedOptionValue(NetSetup::kOption_LandscapeChanged);
  if (data.m_uLevelId == 0) return;
  // An item with the right id that is not finished does not count as installed, so a download is
  // added for it as well.
  for (const UGCDownloadHandler* pItem : UGCManager::GetInstance().GetItems())
    if (pItem->GetId() == data.m_uLevelId && pItem->GetState() == UGCDownloadHandler::kState_Finished) return;
  GameApp::Log(20, "LoadingRandomLandscape",
               "the user-made level %llu is not installed here: it is downloaded",
               static_cast<unsigned long long>(data.m_uLevelId));
  data.m_pDownloadHandler = UGCManager::GetInstance().AddDownload(data.m_uLevelId);
}

// Tells OnRender whether the download still has the say. True ends that render pass, either
// because the level is on its way or because it has just failed; false lets the load go on, with
// the level finished or with no download needed.
bool UserLevelDownloadDecides(const NetSetup* pNet) {
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  const uint32_t uKind = pNet ? pNet->GetLobbyKind() : 0;
  if ((uKind != 3 && uKind != kLocalLobbyKind) || data.m_pDownloadHandler == nullptr) return false;
  switch (data.m_pDownloadHandler->GetState()) {
    case UGCDownloadHandler::kState_NeedsDownload:
    case UGCDownloadHandler::kState_PreviewOnly:
      // Asked for again on each render pass for as long as the handler stays in one of these two
      // states.
      data.m_pDownloadHandler->StartDownload();
      return true;
    case UGCDownloadHandler::kState_Finished:
      return false;
    case UGCDownloadHandler::kState_Failed: {
      XString strWhy;
      strWhy.Format("the user-made level %llu could not be downloaded",
                    static_cast<unsigned long long>(data.m_uLevelId));
      data.m_pDownloadHandler = nullptr;
      Fail(strWhy.c_str());
      return true;
    }
    // The remaining states count as under way, so the wait goes on.
    default:
      return true;
  }
}

// Finds the level's file by its id and then reads it; the first step that fails ends the test, so
// strWhy holds that step's reason. On false the world is not committed and m_bWorldReady is not
// set. The world passed in serves only the log lines.
bool LoadUserLevel(WS_System& rWorld) {
  const uint64_t uId = RandomLandscapeData().m_uLevelId;
  std::string strPath, strWhy;
  if (!UICB_Scene_LoadingScreen::FindUserLevelFile(uId, strPath, strWhy) ||
      !UICB_Scene_LoadingScreen::ReadBakedWorldFile(strPath.c_str(), strWhy)) {
    Fail(strWhy.c_str());
    return false;
  }
  // The level's runtime scene graph is the one its baked file brought (its
  // triggers, texts, emitters and sounds): a baked file holds no scene
  // graph to build one from, and the world's scene graph is still the one
  // the generator grew for the lobby, so building the runtime graph from
  // it, as a grown landscape's set-up does, would put the lobby's landscape
  // in the level's place and leave the level without them (and the match
  // unlike its own recording's playback, which loads the same file).
  CommitWorld();
  GameApp::Log(20, "LoadingRandomLandscape",
               "the user-made level UGC_%llu is loaded from %s (%u land pixels)",
               static_cast<unsigned long long>(uId), strPath.c_str(),
               rWorld.GetCollisionManager().GetSolidPixelCount());
  if (const WS_RunTimeSceneGraph* pRuntime = rWorld.GetRunTimeSceneGraph())
    GameApp::Log(20, "LoadingRandomLandscape", "runtime scene graph: %s", pRuntime->DescribeNodes().c_str());
  return true;
}

// True means that the generator has taken up a pending world and the caller has to come back once
// it is idle. False means that the level can be loaded now, either because nothing was pending or
// because the pending world could not be grown.
bool GrowPendingWorldBeforeUserLevel(WS_System& rWorld) {
  WS_RandomGenerator& generator = rWorld.GetRandomGenerator();
  if (!generator.IsRegenerateRequested()) return false;
  generator.RequestGeneration(&rWorld.GetLevelSceneGraph(), generator.GetSettings(), false);
  // A request still pending after the call was not taken up by the generator.
  if (generator.IsRegenerateRequested()) {
    // Dropped by hand, since a request left standing would stay pending behind the level that is
    // about to be loaded.
    generator.SetRegenerateRequested(false);
    GameApp::Log(20, "LoadingRandomLandscape",
                 "the random generator cannot grow the world it was asked for (state %u, theme '%s'): the "
                 "user-made level is loaded without it",
                 static_cast<unsigned>(generator.GetState()), generator.GetCurrentTheme().c_str());
    return false;
  }
  GameApp::Log(20, "LoadingRandomLandscape",
               "the random generator grows its pending world (%s) before the user-made level is loaded",
               generator.GetCurrentTheme().c_str());
  return true;
}

// Works in steps over many render passes: user-made level's download, fade in, idle generator,
// first landscape, water, world load. A step that is not finished returns, and the flags in the
// record tell later passes what has been done. Each return value is 1, so failures travel only
// through Fail.
int OnRender(cVI2_2DP* /*pCaller*/) {
  UICB_LoadingRandomLandscapeData& data = RandomLandscapeData();
  if (gUICB_bLoadingScreenError) return 1;
  // A user-made level still on its way holds everything else back.
  if (UserLevelDownloadDecides(NetSetup::GetInstance())) return 1;
  if (!RandomLandscapeFadePassed(kEvent_User1)) return 1;
  WS_System* pWorld = WS_System::PeekInstance();
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (!pWorld) return 1;
  const uint8_t uState = pWorld->GetRandomGenerator().GetState();
  // In any state but these two the generator may still be growing the world, and a load would meet
  // it half made.
  if (uState != WS_RandomGenerator::WS_RG_IDLE && uState != WS_RandomGenerator::WS_RG_UNINITIALISED) return 1;
  if (pGenerator && pGenerator->CheckGeneratorState()) return 1;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!data.m_bGenerationKicked) {
    // Set before the test, so the question is asked once a visit, also when a landscape is there
    // already.
    data.m_bGenerationKicked = true;
    // No landscape was generated yet: the service's own rules give one.
    if (pGenerator && !pGenerator->HasGeneratedWorld() && pGenerator->GetPendingGeneration() == 0 &&
        RandomLandscapeOwnRules(pNet)) {
      // Ending the pass here sends the next one through the generator checks above, so the load
      // waits for this landscape.
      pGenerator->StartFromRules(pGenerator->GetRules());
      return 1;
    }
  }
  // Done once and in a pass of its own, before the world load is tried.
  if (!data.m_bWaterReleased) {
    pWorld->GetWaterGeomManager().ReleaseResources();
    pWorld->GetWaterGeomManager().SetBackgroundVisible(false);
    data.m_bWaterReleased = true;
    return 1;
  }
  WS_Baker* pBaker = pWorld->GetBaker();
  // The load is started once. A set-up not yet applied by the update pass, or a baker that is not
  // ready, only puts it off to a later pass.
  if (data.m_bWorldLoadStarted || !data.m_bMatchSpecApplied || !pBaker || !pBaker->IsReady()) return 1;
  UICB_SceneSupport::ClearPendingWorldForLoad();
  data.m_bWorldLoadStarted = true;
  if (data.m_uLevelId != 0 && !RandomLandscapeOwnRules(pNet)) {
    // The generator's own work comes first; its world is handed over at the
    // next try, once it is idle again.
    if (GrowPendingWorldBeforeUserLevel(*pWorld)) {
      // Without this the check above would turn every later pass away and the level would never be
      // loaded.
      data.m_bWorldLoadStarted = false;
      return 1;
    }
    if (LoadUserLevel(*pWorld)) {
      float fFadeSpeed = 0.1f;
      GameOptions::GetFloat("?BuildingFadeSpeed", fFadeSpeed);
      pWorld->SetBuildingFadeSpeed(fFadeSpeed);
    }
    // The level comes from a file that is already baked, so the bake below is not for it. After a
    // failed load the error flag ends the matter at the next pass.
    return 1;
  }
  const XString theme = pGenerator ? pGenerator->GetRules().GetThemeName() : XString();
  // Set before the bake starts, so the world carries the theme of the rules its landscape was
  // grown from. Without the service the name is empty.
  pWorld->GetWorldInfo().SetThemeName(theme, true);
  // The first callback passes false as the last argument, so OnBakeProgress ignores the running
  // progress. The end of the bake is handled by the second callback alone, and a failed bake never
  // reaches CommitWorld.
  const bool bStarted = UICB_Scene_LoadingScreen::StartLevelBake(
      *pWorld, *pBaker, [](float fFraction, bool bGood, bool) { OnBakeProgress(fFraction, bGood, false); },
      [](bool bGood) {
        if (!bGood) {
          Fail("the generated landscape could not be baked");
          return;
        }
        // Marks the world as ready before the land is counted. Should the count then fail the
        // load, OnUpdate still does not ask for the match, because it tests the error flag first.
        OnBakeStage(bGood);
        OnBakeProgress(1.0f, bGood, true);
      });
  if (!bStarted) {
    // m_bWorldLoadStarted stays set, so the bake is not tried a second time.
    Fail("the world baker could not start baking the generated landscape");
    return 1;
  }
  float fFadeSpeed = 0.1f;
  GameOptions::GetFloat("?BuildingFadeSpeed", fFadeSpeed);
  pWorld->SetBuildingFadeSpeed(fFadeSpeed);
  GameApp::Log(20, "LoadingRandomLandscape", "baking the generated landscape (%s)",
               pGenerator ? pGenerator->GetRules().GetDescription().c_str() : "no rules");
  return 1;
}

// Does its work only in the final call, with bFinished true; the fraction and the middle flag are
// not used.
void OnBakeProgress(float /*fFraction*/, bool /*bFlag*/, bool bFinished) {
  if (!bFinished) return;
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld) return;
  // Has to come before the land pixels are counted, as that count decides below whether the match
  // can be played.
  pWorld->GetCollisionManager().Initialise();
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  const uint32_t uLand = pWorld->GetCollisionManager().GetSolidPixelCount();
  GameApp::Log(20, "LoadingRandomLandscape",
               "the generated landscape is baked (%u pieces placed, tree checksum %08X, %u land pixels)",
               pGenerator ? pGenerator->GetPiecesPlaced() : 0u,
               pGenerator ? pGenerator->GetTreeChecksum() : 0u, uLand);
  // A landscape without land (its template could not be read, say) holds
  // no match: the load fails before the match is asked for.
  if (uLand == 0) {
    XString strWhy;
    strWhy.Format("the generated landscape (%s) has no land",
                  pGenerator ? pGenerator->GetRules().GetDescription().c_str() : "no rules");
    Fail(strWhy.c_str());
  }
}

void OnBakeStage(bool /*bFlag*/) { SetUpGeneratedWorld(); }

// The last step for a generated landscape only; a user-made level brings its own runtime graph and
// goes to CommitWorld directly. The graph is built first, because the triggers registered after it
// are the ones it has just received.
void SetUpGeneratedWorld() {
  WS_System* pWorld = WS_System::PeekInstance();
  if (!pWorld) RandomLandscapeReport("pWorldSystem");
  if (WS_RunTimeSceneGraph* pRuntime = pWorld ? pWorld->GetRunTimeSceneGraph() : nullptr) {
    pRuntime->BuildFromSceneGraph(&pWorld->GetLevelSceneGraph());
    pRuntime->RegisterTriggersWithEventSystem();
  }
  CommitWorld();
}

// The common end of both ways to a world. The flag set last is what OnUpdate waits for in
// kLoading_WaitRound, so this may run only when the world is complete.
void CommitWorld() {
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance())
    pGenerator->RequestCommit();
  RandomLandscapeData().m_bWorldReady = true;
}

// Sets the loading state outright instead of advancing it, so it ends at kLoading_Loaded even
// after a failure that stopped it earlier. The record is left alone here and goes with Reset on
// exit.
int OnLeave(cVI2_2DP* /*pCaller*/) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache) pCache->SetLoadingState(NUI_Cache::kLoading_Loaded);
  // OnEnter muted all remote voices for the loading; this call brings back the lobby's own mutes.
  if (const NetSetup* pNet = NetSetup::GetInstance()) pNet->RestoreLobbyVoiceMutes();
  if (pCache) pCache->m_bMuteAllVoices = false;
  Platform::SetLoadingScreenUp(false);
  SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_LoadingScreen, false);
  return 1;
}

}  // namespace UICB_Scene_LoadingRandomLandscape

namespace UICBInterface_ALL_SCENE {
int UICallback_LoadingRandomLandscape(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  // Leave and exit have separate handlers: leaving restores the shared state, exiting drops the
  // record. The exit is wrapped in a lambda because Reset takes no caller and returns nothing,
  // while a handler has to return an int.
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &UICB_Scene_LoadingRandomLandscape::OnEnter,
      .pfnUpdate = &UICB_Scene_LoadingRandomLandscape::OnUpdate,
      .pfnExit =
          [](cVI2_2DP*) {
            UICB_Scene_LoadingRandomLandscape::Reset();
            return 1;
          },
      .pfnRender = &UICB_Scene_LoadingRandomLandscape::OnRender,
      .pfnLeave = &UICB_Scene_LoadingRandomLandscape::OnLeave};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
