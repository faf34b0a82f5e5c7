#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_String.h"
#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "game/app/BakedFile.h"
#include "game/app/BakedWorldLoader.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_LoadingScreenData gUICB_LoadingScreen_DATA;

namespace {

using namespace UICB_SceneSupport;

constexpr uint16_t kLoadingScreenMissionType = 13004;  // GAME_MISSION
// A world file is a few megabytes at most.
constexpr uint32_t kLoadingScreenMaxWorldFile = 64u << 20;

UICB_LoadingScreenData& Data() { return gUICB_LoadingScreen_DATA; }

void LoadingScreenReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }

bool LoadingScreenOption(const char* pszPath) {
  bool bValue = false;
  return GameOptions::GetBool(pszPath, bValue) >= 0 && bValue;
}

// The flow item's context id given the mission type.
XID LoadingScreenMissionID() {
  const XID context = Data().m_pFlowScene ? Data().m_pFlowScene->m_CameFrom : XID();
  return XID(kLoadingScreenMissionType, context.GetIndex());
}

// The mission group of a mission id (its index is the group's 1-based
// position in the missions table); null for index 0 or an unknown one.
QebScript::Datum* LoadingScreenMissionGroup(XID mission) {
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  if (!pGroups || mission.GetType() != kLoadingScreenMissionType || mission.GetIndex() == 0) return nullptr;
  const uint32_t uIndex = mission.GetIndex() - 1u;
  if (uIndex >= pGroups->GetResourceGroupCount(kResourceType_Missions)) return nullptr;
  return pGroups->GetResourceGroupDatum(kResourceType_Missions, uIndex);
}

// A mission group's record: its "Mission" block, as the missions table
// holds it (a group written without one is its own record).
const QebScript::Datum* LoadingScreenRecord(const QebScript::Datum* pGroup) {
  if (pGroup == nullptr) return nullptr;
  const QebScript::Datum* pBlock = pGroup->FindChild("Mission");
  return pBlock != nullptr ? pBlock : pGroup;
}

// The mission record of a mission id, or null.
const QebScript::Datum* LoadingScreenMission(XID mission) { return LoadingScreenRecord(LoadingScreenMissionGroup(mission)); }

// The mission group the match set-up names (a level started without a
// mission screen, as the developer start loads one), or null.
const QebScript::Datum* LoadingScreenMatchMissionGroup() {
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  if (!pGroups || !MatchSpec::IsAlive()) return nullptr;
  const XString strName = MatchSpec::GetMissionName();
  if (strName.IsEmpty()) return nullptr;
  const uint32_t uCount = pGroups->GetResourceGroupCount(kResourceType_Missions);
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pGroup = pGroups->GetResourceGroupDatum(kResourceType_Missions, i);
    if (pGroup != nullptr && pGroup->GetNameText() != nullptr && strName.Compare(pGroup->GetNameText()) == 0)
      return pGroup;
  }
  return nullptr;
}

// Where the level the loading screen loads is named.
enum class LevelNameSource { kNone, kOverride, kMission, kAutoLoad };

// The level's name: the landscape override, else the mission's "?Name"
// (a mission without one names none), else the automatic load's level.
LevelNameSource LoadingScreenLevelName(XID mission, XString& rName) {
  if (GameOptions::GetText("?LoadLandscapeOverride", rName) >= 0 && rName.c_str() && rName.c_str()[0])
    return LevelNameSource::kOverride;
  if (const QebScript::Datum* pMission = LoadingScreenMission(mission))
    return SUCCEEDED(QebScript::ToString(pMission, "?Name", rName)) ? LevelNameSource::kMission
                                                                    : LevelNameSource::kNone;
  if (GameOptions::GetText("?AutoLoadLevel", rName) >= 0 && rName.c_str() && rName.c_str()[0])
    return LevelNameSource::kAutoLoad;
  return LevelNameSource::kNone;
}

// The level's name, through the game's text table, over the plate (a scene
// without the text item shows none).
void ShowLevelName(const char* pszName) {
  cVI2_2DP* pName = Data().m_pScene ? Data().m_pScene->FindItemByName("TXT_LevelName") : nullptr;
  if (!pName) return;
  pName->SetTitleText(pszName, false);
  pName->SetTitleToken(pszName);
}

// The mission's theme shows its own loading picture when it names one; the
// scene's picture stays otherwise.
void LoadingScreenThemeTexture(const QebScript::Datum* pMission) {
  XString strTheme;
  if (FAILED(QebScript::ToString(pMission, "?Theme", strTheme)) || !strTheme.c_str() || !strTheme.c_str()[0])
    return;
  ThemeMan::ThemeInfo info;
  if (FAILED(ThemeMan::GetThemeInfo(strTheme.c_str(), &info)) || !info.loadingScreen ||
      !info.loadingScreen[0])
    return;
  cVI2_2DP* pItem = Data().m_pLoadingTexture;
  if (pItem && pItem->GetType() == VI2UI_TYPE_TEXTURE)
    static_cast<cVI2_2DTex*>(pItem)->SetTextureByName(info.loadingScreen);
}

// Plays the abort animation: "ON USER 3" restarted on every direct child of
// Fade_Poly and passed down each child's whole subtree.
void LoadingScreenAbortSubtree(cVI2_2DP* pItem) {
  for (cVI2_2DP* pChild = pItem ? pItem->GetFirstChild() : nullptr; pChild; pChild = pChild->GetNext()) {
    StartEvent(pChild, kEvent_User3);
    pChild->StartEventScoped(0.0f, kEvent_User3, 3, XID(IPE2D_TYPE_GLOBAL, 0));
  }
}

void LoadingScreenRegisterAlias(const char* pszAlias, const char* pszPath) {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (!pStorage || FAILED(pStorage->AddAlias(pszAlias, pszPath, nullptr)))
    LoadingScreenReport("XSUCCEEDED(Result)");
}

// The fade event has covered the screen; an element or event the scene
// lacks holds nothing up.
bool LoadingScreenFadeDone(int32_t iEvent, bool bStrictlyAbove) {
  if (!GetEvent(Data().m_pFadePoly, iEvent)) return true;
  const float fTime = GetEventTime(Data().m_pFadePoly, iEvent);
  return bStrictlyAbove ? fTime > UICB_Scene_LoadingScreen::kFadeDone
                        : fTime >= UICB_Scene_LoadingScreen::kFadeDone;
}

// The user-made level a playback's recording was made on, 0 for any other.
uint64_t PlaybackUserLevel() {
  const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  return pReplay != nullptr && pReplay->IsPlaybackPending() ? pReplay->GetPlaybackUserLevel() : 0;
}

// The level is baked here from its world file; a user-made level comes
// baked, so a playback on one reads its baked file whatever the option says.
bool BakesAtLoad() { return GameOptions::GetAutoBakeWorld() && PlaybackUserLevel() == 0; }

}  // namespace

namespace UICB_Scene_LoadingScreen {

// Steps 7 of the world-file read and 4 of the baked read: the cache's
// mission values by match type.
void FillMissionCache(bool bSendAnalytics) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  const QebScript::Datum* pGroup = LoadingScreenMissionGroup(LoadingScreenMissionID());
  // A training level started without a mission screen takes the times of
  // the mission its match set-up names: without them it would be timed
  // against no medal at all.
  if (pGroup == nullptr && uType == 1) pGroup = LoadingScreenMatchMissionGroup();
  const QebScript::Datum* pMission = LoadingScreenRecord(pGroup);
  const auto copyMission = [&]() {
    int32_t iNumber = 0;
    QebScript::ToNumber(pMission, "Index", iNumber);
    pCache->m_MissionNumber = iNumber;
    XString strTitle;
    if (SUCCEEDED(QebScript::ToString(pMission, "?Title", strTitle)))
      pCache->SetMissionText(strTitle.c_str());
    pCache->SetMissionName(pGroup->GetNameText() ? pGroup->GetNameText() : "");
    if (bSendAnalytics)
      if (GameApp* pApp = GameApp::GetInstance()) {
        char szStarted[64];
        std::snprintf(szStarted, sizeof(szStarted), "%s_STARTED", pCache->GetMissionName().c_str());
        pApp->SendAnalyticsEvent(szStarted, "SinglePlayer", "MissionStarted", -1);
      }
  };
  if (uType == 1) {
    if (pMission && pCache) {
      int32_t aiTimes[3] = {0, 0, 0};
      QebScript::ToNumber(pMission, "MedalTimes.Gold", aiTimes[0]);
      QebScript::ToNumber(pMission, "MedalTimes.Silver", aiTimes[1]);
      QebScript::ToNumber(pMission, "MedalTimes.Bronze", aiTimes[2]);
      pCache->m_GoldTime = static_cast<float>(aiTimes[0]);
      pCache->m_SilverTime = static_cast<float>(aiTimes[1]);
      pCache->m_BronzeTime = static_cast<float>(aiTimes[2]);
      copyMission();
    } else {
      XString strMode;
      if (GameOptions::GetText("?UIMode", strMode) >= 0 && strMode.c_str() != nullptr &&
          !EqualsNoCase(strMode.c_str(), "DEVELOPER"))
        LoadingScreenReport("0 && \"Failed to find medal times for training mission!\"");
    }
  } else if (uType >= 2 && uType <= 4) {
    if (pMission && pCache) copyMission();
  } else {
    LoadingScreenReport("false");
  }
}

void Reset() {
  UICB_LoadingScreenData& data = Data();
  data.m_pScene = nullptr;
  data.m_pCaller = nullptr;
  data.m_LevelName = kDefaultLevelName;
  data.m_bWaterReleased = false;
  data.m_bLevelLoadStarted = false;
  data.m_bGeneratorCommitRequested = false;
  data.m_bGeneratorStarted = false;
  data.m_bLoadFailed = false;
  data.m_BakedLevelPath.clear();
  data.m_pWorldDocument.reset();
  data.m_pLoadingTexture = nullptr;
}

void Abort(const char* pszWhy) {
  Data().m_bLoadFailed = true;
  GameApp::Log(50, "LoadingScreen", "the level '%s' cannot be loaded: %s", Data().m_LevelName.c_str(),
               pszWhy);
  LoadingScreenAbortSubtree(Data().m_pFadePoly);
  if (GameState* pState = GameState::GetInstance()) pState->RequestState(kGameState_FrontEnd);
  if (LoadingScreenOption("?AutoExec")) {
    // A run that was to play this level cannot: it ends with the reason.
    if (GameApp* pApp = GameApp::GetInstance(); pApp && pApp->GetFatalErrorText().IsEmpty()) {
      XString strText;
      strText.Format("The level '%s' cannot be loaded: %s", Data().m_LevelName.c_str(), pszWhy);
      pApp->SetFatalErrorText(strText.c_str());
    }
  }
}

int OnEnter(cVI2_2DP* pCaller) {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->SetInitialLoadingState();
  Platform::SetLoadingScreenUp(true);
  SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_LoadingScreen, true);
  if (!pCaller) LoadingScreenReport("pCaller != NULL");
  UICB_LoadingScreenData& data = Data();
  data.m_pCaller = pCaller;
  data.m_pScene = SceneOf(pCaller);
  data.m_pFlowScene = FlowSceneOf(pCaller);
  data.m_bLoadFailed = false;
  data.m_pFadePoly =
      FindElement(data.m_pScene, UICB_Scene_LoadingScreen::kFadePoly,
                  "gUICB_LoadingScreen_DATA.m_pFadePoly && \"Missing Fade_Poly from Loading Screen\"");
  data.m_pLoadingTexture = FindElement(
      data.m_pScene, "TEX_Loading_01",
      "gUICB_LoadingScreen_DATA.m_pLoadingTexture && \"Missing TEX_Loading_01 from Loading Screen\"");
  // The fade-in covers the screen while the level loads; a scene whose data
  // has not started it yet starts it here.
  if (cVI2_2DEvent* pFadeIn = GetEvent(data.m_pFadePoly, kEvent_User1); pFadeIn && !pFadeIn->IsActive())
    StartEvent(data.m_pFadePoly, kEvent_User1);
  // The progress bar starts empty (a scene without one shows none).
  if (cVI2_2DP* pProgress = data.m_pScene ? data.m_pScene->FindItemByName("SCL_LoadProgress") : nullptr) {
    pProgress->SetIntValue2(0);
    pProgress->SetIntValue(0);
  }
  // The name of the level the load will take shows while the fade-in
  // covers the screen, before the load starts.
  XString strName;
  const bool bNamed = LoadingScreenLevelName(LoadingScreenMissionID(), strName) != LevelNameSource::kNone;
  ShowLevelName(bNamed ? strName.c_str() : data.m_LevelName.c_str());
  if (const QebScript::Datum* pMission = LoadingScreenMission(LoadingScreenMissionID())) {
    if (NetSetup* pNet = NetSetup::GetInstance()) pNet->SetLobbyKind(0);
    LoadingScreenThemeTexture(pMission);
  }
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTracks(0);
  // Nobody of the online session is heard while the match loads.
  NetSetup::MuteAllRemoteVoices();
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache || Data().m_bLoadFailed) return 1;
  switch (pCache->GetLoadingState()) {
    case NUI_Cache::kLoading_Started:
      if (LoadingScreenFadeDone(kEvent_User1, false)) pCache->SetLoadingState(NUI_Cache::kLoading_Match);
      break;
    case NUI_Cache::kLoading_Match:
      UpdateLoadLevel();
      break;
    case NUI_Cache::kLoading_WaitRound:
      if (!pCache->m_bRoundReady) break;
      if (cVI2_2DEvent* pFadeOff = GetEvent(Data().m_pFadePoly, kEvent_User2)) {
        if (pFadeOff->IsActive()) LoadingScreenReport("pFadeOffEvent->IsActive() == false");
        StartEvent(Data().m_pFadePoly, kEvent_User2);
      }
      pCache->SetLoadingState(NUI_Cache::kLoading_FadingOut);
      SendMissionScreenView();
      break;
    case NUI_Cache::kLoading_FadingOut:
      if (LoadingScreenFadeDone(kEvent_User2, true)) pCache->SetLoadingState(NUI_Cache::kLoading_Loaded);
      break;
    case NUI_Cache::kLoading_Loaded:
      // Done: the fade-off's event table takes the flow on.
      break;
    default:
      LoadingScreenReport("0");
      break;
  }
  return 1;
}

bool UpdateLoadLevel() {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCache) return false;
  if (pCache->IsGameLogicActive()) LoadingScreenReport("pCache->IsGameLogicActive()==false");
  // The random landscape generator finishes (and hands over) its work
  // before the level is chosen. A level baked at load with a user seed set
  // grows that seed's landscape first: the generated world is the one baked.
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (pGenerator && !Data().m_bGeneratorStarted) {
    Data().m_bGeneratorStarted = true;
    if (BakesAtLoad() && pGenerator->StartFromUserSeedForLoad()) return true;
  }
  if (pGenerator && pGenerator->CheckGeneratorState()) return true;
  if (!Data().m_bGeneratorCommitRequested) {
    if (pGenerator) pGenerator->RequestCommit();
    Data().m_bGeneratorCommitRequested = true;
    return true;
  }
  const XID mission = LoadingScreenMissionID();
  pCache->m_bGameLogicActive = true;
  XString strText;
  const LevelNameSource eSource = LoadingScreenLevelName(mission, strText);
  if (eSource != LevelNameSource::kNone) Data().m_LevelName = strText;
  // A playback's user-made level is the world, whatever the options name.
  const uint64_t uUserLevel = PlaybackUserLevel();
  if (uUserLevel != 0) Data().m_LevelName = ("UGC_" + std::to_string(uUserLevel)).c_str();
  if (ReplayFileMan* pReplay = ReplayFileMan::GetInstance()) pReplay->SetMatchUserLevel(uUserLevel);
  // A level chosen here is the one the next automatic load takes.
  if (eSource == LevelNameSource::kOverride || eSource == LevelNameSource::kMission)
    GameOptions::SetText("AutoLoadLevel", strText.c_str());
  if (!pCache->GetMissionName().empty())
    if (GameApp* pApp = GameApp::GetInstance()) pApp->SendAnalyticsScreen(pCache->GetMissionName().c_str());
  ShowLevelName(Data().m_LevelName.c_str());
  const bool bRead = BakesAtLoad() ? ReadWorldFile() : ReadBakedLevel();
  if (cVI2_2DP* pProgress = Data().m_pScene ? Data().m_pScene->FindItemByName("SCL_LoadProgress") : nullptr)
    pProgress->SetIntValue(bRead ? 100 : 0);
  pCache->m_CurrentMissionID = mission.ToU32();
  // A failed read stops here (the abort has run): the round never opens on
  // a level that did not load, so waiting for it would never end.
  if (bRead) pCache->AdvanceLoadingState();
  return bRead;
}

void SetUpMatchFromWorldDocument(const char* pszName, const Json::Value& document) {
  const Json::Value& matchSpec = document["MatchSpec"];
  const std::string strMatch = matchSpec.isString() ? matchSpec.asString() : std::string();
  if (strMatch.empty()) LoadingScreenReport("writtenBytes != 0");
  QebPtr<QebScript::Datum> pTree =
      QebScript::Datum::Parse(pszName, strMatch.data(), strMatch.data() + strMatch.size());
  MatchSpec::LoadLockedFromDatum(pTree.Get());
}

bool ReadWorldFile() {
  cVUZ_String strWorlds;
  cVUZ_Paths::GetInstance()->GetPath("[WORLDS]", "<WORLDS>", strWorlds);
  std::string strRoot = strWorlds.IsEmpty() ? std::string("./") : std::string(strWorlds.GetString());
  for (size_t u; (u = strRoot.find("\\\\")) != std::string::npos;) strRoot.replace(u, 2, "\\");
  for (size_t u; (u = strRoot.find("//")) != std::string::npos;) strRoot.replace(u, 2, "/");
  for (char& c : strRoot)
    if (c == '\\') c = '/';
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (pStorage) pStorage->AddAlias("worlds", strRoot.c_str(), nullptr);
  XString strPath;
  strPath.Format("worlds:/%s.wld", Data().m_LevelName.c_str());
  IXStream* pStream = nullptr;
  if (!pStorage || FAILED(pStorage->OpenStream(strPath.c_str(), kOpen_Read, &pStream)) || !pStream) {
    LoadingScreenReport("XSUCCEEDED( res )");
    Abort((std::string("its world file ") + strPath.c_str() + " cannot be opened").c_str());
    return false;
  }
  const uint32_t uSize = WS_BakedStream::Remaining(pStream);
  std::string strText(uSize <= kLoadingScreenMaxWorldFile ? uSize : 0u, '\0');
  const bool bReadAll =
      uSize <= kLoadingScreenMaxWorldFile && WS_BakedStream::ReadBytes(pStream, strText.data(), uSize);
  pStream->Release();
  auto pDocument = std::make_unique<Json::Value>();
  if (!bReadAll || !WS_WorldFile::Parse(strText.data(), strText.size(), strPath.c_str(), *pDocument)) {
    Abort((std::string("its world file ") + strPath.c_str() + " is not a JSON document").c_str());
    return false;
  }
  // The game reads the file's format version and goes on whatever it is.
  WS_WorldFile::CheckMaster(*pDocument, WS_WorldFile::kHost_Game);
  // A replay being played keeps its own MatchSpec here too: the world file
  // gives only its world, as a baked level does.
  // So does an online match's set-up that its master shipped.
  const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  if ((pReplay == nullptr || !pReplay->IsPlaybackPending()) && !NetGame::IsMatchSpecReceived())
    SetUpMatchFromWorldDocument(strPath.c_str(), *pDocument);
  Data().m_pWorldDocument = std::move(pDocument);
  FillMissionCache(true);
  return true;
}

bool ReadBakedLevel() {
  LoadingScreenRegisterAlias("level", "common:/Missions");
  LoadingScreenRegisterAlias("mission_scripts", "common:/Scripts");
  std::string strPath;
  if (const uint64_t uUserLevel = PlaybackUserLevel(); uUserLevel != 0) {
    // Never another world in its place: the playback would part at once.
    std::string strWhy;
    if (!FindUserLevelFile(uUserLevel, strPath, strWhy)) {
      Abort(("the replay was recorded on it: " + strWhy).c_str());
      return false;
    }
  } else {
    strPath = std::string("level:/") + Data().m_LevelName.c_str() + ".bkw";
  }
  const char* szPath = strPath.c_str();
  Data().m_BakedLevelPath = strPath;
  BakedFile file;
  IXStream* pChunk = nullptr;
  {
    // The container reports its own failures; the scene says what they mean.
    if (file.Open(szPath, BakedFile::kMode_Read)) pChunk = file.GetChunkForReading(2);
  }
  StreamReader reader;
  if (!pChunk || FAILED(reader.Attach(pChunk))) {
    LoadingScreenReport("0 && \"Failed to open file!\"");
    Abort((std::string("its baked file ") + szPath + " cannot be opened or holds no match set-up").c_str());
    return false;
  }
  // A replay being played brings its own MatchSpec (already read and locked
  // from the replay file): the level gives only its world.
  const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  if ((pReplay != nullptr && pReplay->IsPlaybackPending()) || NetGame::IsMatchSpecReceived()) {
    reader.Detach();
    FillMissionCache(false);
    return true;
  }
  const HRESULT hRead = MatchSpec::Deserialise(reader);
  reader.Detach();
  if (FAILED(hRead)) {
    LoadingScreenReport("0 && \"Level needs baking again\"");
    Abort((std::string("the match set-up of ") + szPath + " cannot be read: the level needs baking again")
              .c_str());
    return false;
  }
  MatchSpec::LockMatch();
  FillMissionCache(false);
  return true;
}

int OnRender(cVI2_2DP* /*pCaller*/) {
  UICB_LoadingScreenData& data = Data();
  if (data.m_bLoadFailed || !LoadingScreenFadeDone(kEvent_User1, false)) return 1;
  if (!data.m_bWaterReleased) {
    // The previous world's water goes, and with it the background pass.
    if (WS_System* pWorld = WS_System::PeekInstance()) {
      pWorld->GetWaterGeomManager().ReleaseResources();
      pWorld->GetWaterGeomManager().SetBackgroundVisible(false);
    }
    data.m_bWaterReleased = true;
    return 1;
  }
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (data.m_bLevelLoadStarted || !pCache || pCache->GetLoadingState() < NUI_Cache::kLoading_WaitRound)
    return 1;
  data.m_bLevelLoadStarted = true;
  if (BakesAtLoad())
    BakeWorldFromDocument();
  else
    LoadBakedWorld();
  return 1;
}

bool BakeWorldFromDocument() {
  UICB_LoadingScreenData& data = Data();
  WS_System* pWorld = WS_System::PeekInstance();
  WS_Baker* pBaker = pWorld ? pWorld->GetBaker() : nullptr;
  if (pBaker == nullptr || !pBaker->IsReady()) {
    // The baker sets its target up in the world's updates: the next frame
    // tries again.
    data.m_bLevelLoadStarted = false;
    return true;
  }
  if (!data.m_pWorldDocument) {
    Abort("no world document was read");
    return false;
  }
  // A generated landscape is already in the world system: the level's own
  // world is not read over it.
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  const bool bGenerated = pGenerator && pGenerator->HasCommittedWorld();
  if (!bGenerated && !WS_WorldFile::ReadWorld(*data.m_pWorldDocument, *pWorld)) {
    Abort("the world file's \"World\" object cannot be read");
    return false;
  }
  // The generated landscape's theme is the world's (its giblets, its
  // sounds): the world file's own theme names land that is not there.
  if (bGenerated) {
    const WSRM_String& theme = pWorld->GetRandomGenerator().GetCurrentTheme();
    if (!theme.IsEmpty() && pWorld->GetWorldInfo().GetThemeName().Compare(theme.c_str()) != 0) {
      pWorld->GetWorldInfo().SetThemeName(XString(theme.c_str()), false);
      GameApp::Log(20, "LoadingScreen", "the generated landscape's theme '%s' is the world's", theme.c_str());
    }
  }
  UICB_SceneSupport::ClearPendingWorldForLoad();
  const bool bStarted = StartLevelBake(
      *pWorld, *pBaker,
      [](float fFraction, bool bGood, bool /*bStatePassDone*/) { OnBakeProgress(fFraction, bGood, false); },
      [](bool bGood) {
        if (!bGood) {
          Abort("the level could not be baked from its world file");
          return;
        }
        OnBakeStage(bGood);
        OnBakeProgress(1.0f, bGood, true);
      });
  data.m_bLevelLoadStarted = true;
  if (!bStarted) {
    Abort("the world baker could not start baking the level");
    return false;
  }
  GameApp::Log(20, "LoadingScreen", "baking the level '%s' from %s", data.m_LevelName.c_str(),
               bGenerated ? "the generated landscape" : "its world file");
  return true;
}

bool StartLevelBake(WS_System& rWorld, WS_Baker& rBaker, WS_Baker::ProgressFn progress, WS_Baker::FinishedFn finished) {
  // The world information's theme textures, damaged land and water
  // resources, as for a level baked in advance.
  rWorld.OnBakedWorldInfoLoaded();
  if (FAILED(ThemeMan::LoadResources(ThemeMan::kResource_Bundle | 2u | ThemeMan::kResource_Ambient)))
    LoadingScreenReport("0 && \"Failed to load theme resources!\"");
  // Twice, so that prefabs placed by their parents' matrices are in place.
  const uint32_t uFlags = 63;
  for (int i = 0; i < 2; ++i) rWorld.GetLevelSceneGraph().UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  return rBaker.StartBake(std::move(progress), std::move(finished));
}

void OnBakeProgress(float /*fFraction*/, bool /*bFlag*/, bool bFinished) {
  if (!bFinished) return;
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld) pWorld->GetCollisionManager().Initialise();
  float fFadeSpeed = 0.1f;
  GameOptions::GetFloat("?BuildingFadeSpeed", fFadeSpeed);
  if (pWorld) {
    pWorld->SetBuildingFadeSpeed(fFadeSpeed);
    const uint32_t uBuildings = pWorld->GetBuildingManager().GetCount();
    RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
    if (pGenerator && pGenerator->HasCommittedWorld()) {
      pGenerator->ClearCommit();
      const uint64_t uLand = pWorld->GetCollisionManager().HashLandState();
      GameApp::Log(20, "LoadingScreen",
                   "level '%s' baked from the generated landscape (%u pieces placed, tree checksum %08X, %u land "
                   "pixels, %u building%s, land state checksum %016llX)",
                   Data().m_LevelName.c_str(), pGenerator->GetPiecesPlaced(), pGenerator->GetTreeChecksum(),
                   pWorld->GetCollisionManager().GetSolidPixelCount(), uBuildings, uBuildings == 1 ? "" : "s",
                   static_cast<unsigned long long>(uLand));
    } else {
      GameApp::Log(20, "LoadingScreen", "level '%s' baked from its world file (%u land pixels, %u building%s)",
                   Data().m_LevelName.c_str(), pWorld->GetCollisionManager().GetSolidPixelCount(), uBuildings,
                   uBuildings == 1 ? "" : "s");
    }
  }
  if (GameState* pState = GameState::GetInstance()) pState->RequestState(kGameState_InMatch);
}

void OnBakeStage(bool /*bFlag*/) { SetUpBakedWorld(); }

void SetUpBakedWorld() {
  UICB_LoadingScreenData& data = Data();
  WS_System* pWorld = WS_System::PeekInstance();
  WS_RunTimeSceneGraph* pRuntime = pWorld ? pWorld->GetRunTimeSceneGraph() : nullptr;
  if (pRuntime) pRuntime->BuildFromSceneGraph(&pWorld->GetLevelSceneGraph());
  ES_System* pEvents = ES_System::PeekInstance();
  if (pEvents && data.m_pWorldDocument && (*data.m_pWorldDocument)["EventSystem"].isObject())
    pEvents->SerialiserIn((*data.m_pWorldDocument)["EventSystem"]);
  if (pRuntime) {
    pRuntime->RegisterTriggersWithEventSystem();
    GameApp::Log(20, "LoadingScreen", "runtime scene graph: %s", pRuntime->DescribeNodes().c_str());
  }
  data.m_pWorldDocument.reset();
}

bool FindUserLevelFile(uint64_t uPublishedId, std::string& strPath, std::string& strWhy) {
  const std::string strName = "UGC_" + std::to_string(uPublishedId);
  RGUGCMissions* pController = RGUGCMissions::GetController();
  const auto* pEntry = pController != nullptr ? pController->FindEntry(strName.c_str()) : nullptr;
  if (pEntry == nullptr) {
    strWhy = pController == nullptr ? "no user-made levels are known"
                                    : "the user-made level " + strName + " is not installed";
    return false;
  }
  strPath = std::string(pEntry->record.MappedPath.c_str()) + pEntry->record.Name.c_str() + ".bkw";
  return true;
}

bool ReadBakedWorldFile(const char* pszPath, std::string& strWhy) {
  BakedFile file;
  if (!file.Open(pszPath, BakedFile::kMode_Read)) {
    strWhy = std::string("its baked file ") + pszPath + " cannot be opened";
    return false;
  }
  if (!BakedWorldLoader::Load(file, strWhy, pszPath)) return false;
  // The world's theme: its bundle and its ambient sounds (bit 2 names no
  // kind of resource).
  WS_System* pWorld = WS_System::GetInstance();
  if (FAILED(ThemeMan::LoadResources(ThemeMan::kResource_Bundle | 2u | ThemeMan::kResource_Ambient)))
    LoadingScreenReport("0 && \"Failed to load theme resources!\"");
  else
    GameApp::Log(20, "LoadingScreen", "the theme '%s' brought its bundle and ambient sounds",
                 pWorld->GetWorldInfo().m_ThemeName.c_str());
  WS_RandomGenerator& generator = pWorld->GetRandomGenerator();
  if (generator.GetState() == WS_RandomGenerator::WS_RG_IDLE)
    generator.RequestGeneration(&pWorld->GetLevelSceneGraph(), generator.GetSettings(), false);
  return true;
}

bool LoadBakedWorld() {
  UICB_LoadingScreenData& data = Data();
  if (data.m_BakedLevelPath.empty()) {
    Abort("no baked level was chosen");
    return false;
  }
  // Every chunk comes from the file the match set-up was read from.
  std::string strWhy;
  if (!ReadBakedWorldFile(data.m_BakedLevelPath.c_str(), strWhy)) {
    Abort(strWhy.c_str());
    return false;
  }
  WS_System* pWorld = WS_System::GetInstance();
  float fFadeSpeed = 0.1f;
  GameOptions::GetFloat("?BuildingFadeSpeed", fFadeSpeed);
  pWorld->SetBuildingFadeSpeed(fFadeSpeed);
  GameApp::Log(20, "LoadingScreen", "baked level '%s' loaded (%u land pixels)", data.m_BakedLevelPath.c_str(),
               pWorld->GetCollisionManager().GetSolidPixelCount());
  if (const WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph())
    GameApp::Log(20, "LoadingScreen", "runtime scene graph: %s", pRuntime->DescribeNodes().c_str());
  if (GameState* pState = GameState::GetInstance()) pState->RequestState(kGameState_InMatch);
  return true;
}

std::string MissionScreenName(const QebScript::Datum* pMission, uint32_t uNumber) {
  static const char* const kFormats[] = {"Training_%u", "Campaign_%u", "Challenge_%u", "Bonus_%u"};
  // The kind is the mission's "?Type" text ("training" ...).
  XString strType;
  const int32_t iKind = SUCCEEDED(QebScript::ToString(pMission, "?Type", strType))
                            ? RGCampaign::MissionKindOf(strType.c_str())
                            : -1;
  char szName[32];
  std::snprintf(szName, sizeof(szName), iKind >= 0 && iKind <= 3 ? kFormats[iKind] : "UnknownMissionType_%u",
                uNumber);
  return szName;
}

void SendMissionScreenView() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const QebScript::Datum* pMission = LoadingScreenMission(LoadingScreenMissionID());
  GameApp* pApp = GameApp::GetInstance();
  if (!pCache || !pMission || !pApp) return;
  pApp->SendAnalyticsScreen(
      MissionScreenName(pMission, static_cast<uint32_t>(pCache->m_MissionNumber)).c_str());
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  Platform::SetLoadingScreenUp(false);
  SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_LoadingScreen, false);
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache) pCache->SetLoadingState(NUI_Cache::kLoading_Loaded);
  Reset();
  // The session's players are heard again as the lobby had them.
  if (const NetSetup* pNet = NetSetup::GetInstance()) pNet->RestoreLobbyVoiceMutes();
  if (pCache) pCache->m_bMuteAllVoices = false;
  return 1;
}

}  // namespace UICB_Scene_LoadingScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_LoadingScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_LoadingScreen::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_LoadingScreen::OnUpdate,
                                                         .pfnExit = &UICB_Scene_LoadingScreen::OnExit,
                                                         .pfnRender = &UICB_Scene_LoadingScreen::OnRender};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
