/*
 * Drives the HUD of a running match: its timers, team health panel, wind indicator, commentary,
 * intro panels and the course from one turn to the next. Entering looks the elements up by name
 * and stores them in gUICB_MainGame_DATA, the record the rest of the code shares. Each update
 * advances the HUD's own clock, serves requests raised elsewhere, deals with quitting, updates the
 * panels and then runs the state machine in UpdateHudState, which decides what the panels do next.
 * Panels move by easing a little towards a stored target at each update, so showing and hiding set
 * a state and a target and leave the motion to later calls. Leaving lets go of the input locks the
 * HUD may hold and clears the record.
 */
#include "game/uicallbacks/UICB_Scene_MainGame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cVI2_RFlowProcessor.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameOptions.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/gui/StringFormatHelper.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/CameraMan.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"

UICB_MainGameData gUICB_MainGame_DATA;
// A request raised from outside: UpdateSharedFlags plays the fade's "ON USER 1" event and lowers
// it again.
bool g_bReplayHudFade = false;
bool g_bCraftingMode = false;
bool g_bSelectWeaponsTab = false;

namespace {
// The network setup's reasons for a leave: the HUD's quit, and a session
// that is no longer active under an online lobby.
constexpr int32_t kMainGameLeaveReasonQuit = 8;
constexpr int32_t kMainGameLeaveReasonStaleSession = 20;
// The lobby whose weapons panel closes at every turn boundary.
constexpr uint32_t kLobbyLocal = NetSetup::kLobbyType_Local;
// The HUD's clock advances by one logic step per update, so that its ticks
// and waits follow the match's logic ticks and not the wall clock.
constexpr float kLogicStep = 1.0f / 60.0f;
// The team panel's slide and the cells' and bars' easing.
constexpr float kTeamPanelEase = 0.125f;
constexpr float kCellEase = 0.125f;
constexpr float kBarEase = 0.25f;
// Idle seconds after which the team panel comes back during a turn.
constexpr float kIdleShowsTeamPanel = 5.0f;
// The turn timer's low-time phase.
constexpr float kLowTimeStart = 5.0f;
constexpr float kLowTimeEnd = 0.1f;
// A round time of 255 minutes is unlimited.
constexpr uint32_t kUnlimitedRoundMinutes = 255;
// The string format helper's styles: minutes, seconds and hundredths; and
// minutes and seconds.
constexpr int32_t kTimeStyleHundredths = 2;
constexpr int32_t kTimeStyleMinutes = 7;

// The HUD's own clock in seconds (see kLogicStep).
uint32_t s_uHudUpdates = 0;
// Sixty updates make one second. The count is not reset with the record and runs on from match to
// match, so times taken from it are useful as differences and not as the age of the scene.
float HudNow() { return static_cast<float>(s_uHudUpdates) * kLogicStep; }

// An event that cannot be found counts as not running, so a wait on it ends at once.
bool MainGameEventRunning(const cVI2_2DP* pItem, int32_t iType) {
  const cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(pItem, iType);
  return pEvent && pEvent->IsActive();
}

using UICB_SceneSupport::SetActive;

// Colours given as bytes, alpha first.
void SetColourBytes(cVI2_2DP* pItem, int iAlpha, int iRed, int iGreen, int iBlue) {
  // The parameters put alpha first, while SetColour takes it last. Bytes are scaled to the range 0
  // to 1: 255 becomes 1.0 and 125 about 0.49.
  if (pItem)
    pItem->SetColour(static_cast<float>(iRed) / 255.0f, static_cast<float>(iGreen) / 255.0f,
                     static_cast<float>(iBlue) / 255.0f, static_cast<float>(iAlpha) / 255.0f);
}

// Sets a timer's text when it differs from the one it shows.
void SetTimerText(cVI2_2DP* pItem, char* pszShown, size_t uSize, const char* pszText) {
  // The last text is kept in pszShown and compared first, so an unchanged timer does not set its
  // title 60 times a second. A title changed by other means would not be noticed, so the timers'
  // texts should go through here.
  if (pItem == nullptr || std::strncmp(pszShown, pszText, uSize) == 0) return;
  std::snprintf(pszShown, uSize, "%s", pszText);
  pItem->SetTitleText(pszText, true);
  ++gUICB_MainGame_DATA.m_uTimerTextsSet;
}

// Without team logic no team is in play. The sign is tested before the cast, as -1 would turn into
// a huge unsigned index.
bool TeamInPlay(const TeamLogic* pTeams, int32_t iTeam) {
  return pTeams != nullptr && iTeam >= 0 && pTeams->IsTeamInPlay(static_cast<uint32_t>(iTeam));
}

// A missing ender reads as "not ended", so the HUD states wait instead of moving on.
bool RoundEnderSignalled() {
  const BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance();
  return pEnder != nullptr && pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended);
}

bool TurnEnderSignalled(int32_t iEnd) {
  const BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance();
  return pEnder != nullptr && pEnder->IsSignalled(iEnd);
}

// Without a network setup the answer is false, and the weapons panel is then not closed at turn
// boundaries.
bool InLobby5() {
  const NetSetup* pSetup = NetSetup::GetInstance();
  return pSetup != nullptr && pSetup->GetLobbyKind() == kLobbyLocal;
}

// The lookup of one element of the record.
struct ElementRow {
  // A pointer to a member lets a constant table say where each element goes, and FindRows can fill
  // whichever record it is given.
  cVI2_2DP* UICB_MainGameData::*pMember;
  const char* pszName;
  const char* pszMissing;
};

// The single elements from "Fade_Poly" to "MNU_Players", then from
// "TXT_TurnTime_01" to "Chat_ScrollBar", in their order.
constexpr ElementRow kLeadingElements[] = {
    {&UICB_MainGameData::m_pFadePoly, "Fade_Poly", "Failed to find Fade_Poly HUD!"},
    {&UICB_MainGameData::m_pCampaignIntro, "MNU_CampaignIntro", "Failed to find campaign intro HUD!"},
    {&UICB_MainGameData::m_pChallengeIntro, "MNU_ChallengeIntro", "Failed to find challenge intro HUD!"},
    {&UICB_MainGameData::m_pTrainingIntro, "MNU_TrainingIntro", "Failed to find training intro HUD!"},
    {&UICB_MainGameData::m_pHotSeatPanel, "MNU_Hotseat", "Failed to find hotseat panel HUD!"},
    {&UICB_MainGameData::m_pCommentaryPanel, "MNU_Commentary_01", "Failed to find commentary panel HUD!"},
    {&UICB_MainGameData::m_pCommentaryText, "TXT_Commentary_01", "Failed to find commentary text HUD!"},
    {&UICB_MainGameData::m_pPlayerPanel, "MNU_Players", "Failed to find team health panel HUD!"},
};
constexpr ElementRow kMiddleElements[] = {
    {&UICB_MainGameData::m_pTurnTimer, "TXT_TurnTime_01", "Failed to find team turn timer panel!"},
    {&UICB_MainGameData::m_pRoundTimer, "TXT_RoundTime_01", "Failed to find team round timer panel!"},
    {&UICB_MainGameData::m_pHotSeatTimer, "TXT_HotseatTime_01", "Failed to find hotseat timer panel!"},
    {&UICB_MainGameData::m_pWindQEB, "QEB_Wind", "Failed to find QEB_Wind!"},
    {&UICB_MainGameData::m_pHUD, "MNU_HUD", "Failed to find HUD panel!"},
    {&UICB_MainGameData::m_pPause, "MNU_Pause", "Failed to find pause panel!"},
    {&UICB_MainGameData::m_pMaster, "MNU_Master", "Failed to find master panel!"},
    {&UICB_MainGameData::m_pControllerRemapMenu, "MNU_[pc]_PCControls", "Missing MNU_[pc]_PCControls!"},
    {&UICB_MainGameData::m_pControllerRemapList, "LT_ControlMapping", "Missing LT_ControlMapping!"},
    {&UICB_MainGameData::m_pQuit, "MNU_Quit", "Failed to find quit panel!"},
    {&UICB_MainGameData::m_pCraftingPanel, "MNU_CraftMode", "Failed to find crafting panel!"},
    {&UICB_MainGameData::m_pWeaponsTab, "BTN_Weapons", "Failed to find weapons panel tab!"},
    {&UICB_MainGameData::m_pCraftingTab, "BTN_Crafting", "Failed to find crafting panel tab!"},
    {&UICB_MainGameData::m_pVariations, "MNU_Variation", "Failed to find variation menu!"},
    {&UICB_MainGameData::m_pCraftVariationList, "LT_CraftVariations", "Failed to find the variation list!"},
};
// The position in this list is the index in m_pCraftButtons: 0 to 2 have the suffix _4, 3 and 4
// the suffix _3, and 5 the suffix _2. Reordering the names would move the stored pointers.
constexpr const char* kCraftButtonNames[] = {"BTN_Craft_01_4", "BTN_Craft_02_4", "BTN_Craft_03_4",
                                             "BTN_Craft_01_3", "BTN_Craft_02_3", "BTN_Craft_01_2"};
constexpr const char* kCraftPanelNames[] = {"MNU_4ButtonCrafting", "MNU_3ButtonCrafting",
                                            "MNU_2ButtonCrafting"};
constexpr const char* kDismantleNames[] = {"BTN_Dismantle_04_01", "BTN_Dismantle_03_01",
                                           "BTN_Dismantle_02_01"};
constexpr ElementRow kTrailingElements[] = {
    {&UICB_MainGameData::m_pExitGameDialog, "MNU_ExitGameDialog", "Failed to find MNU_ExitGameDialog!"},
    {&UICB_MainGameData::m_pSurrenderDialog, "MNU_SurrenderDialog", "Failed to find MNU_SurrenderDialog!"},
    {&UICB_MainGameData::m_pRestartGameDialog, "MNU_RestartGameDialog",
     "Failed to find MNU_RestartGameDialog!"},
    {&UICB_MainGameData::m_pResumeButton, "BTN_Resume", "Failed to find BTN_Resume!"},
    {&UICB_MainGameData::m_pChatBox, "MNU_[pc]_GameChat", "Failed to find MNU_[pc]_GameChat!"},
    {&UICB_MainGameData::m_pChatEntry, "TEXTENTRY_Chat", "Failed to find TEXTENTRY_Chat!"},
    {&UICB_MainGameData::m_pChatMenu, "MNU_Chat", "Failed to find MNU_Chat!"},
    {&UICB_MainGameData::m_pChatScrollbar, "Chat_ScrollBar", "Failed to find Chat Scrollbar!"},
};
constexpr const char* kIngredientNames[] = {"QEB_StarsRed", "QEB_StarsGreen", "QEB_StarsYellow",
                                            "QEB_StarsBlue"};
// Four costs are followed by four yields, with the ingredients in the same order in both halves,
// so a yield stands four places after its cost.
constexpr const char* kCraftFigureNames[UICB_MainGameData::kCraftFigures] = {
    "TXT_CraftCostSauce",      "TXT_CraftCostPaste",      "TXT_CraftCostSeeds",      "TXT_CraftCostTears",
    "TXT_DismantleYieldSauce", "TXT_DismantleYieldPaste", "TXT_DismantleYieldSeeds", "TXT_DismantleYieldTears"};

// The table's length is deduced from the array, so a row added to a table is looked up without a
// count to update. data.m_pScene must be set before the call.
template <size_t N>
void FindRows(UICB_MainGameData& data, const ElementRow (&rows)[N]) {
  for (const ElementRow& row : rows)
    data.*row.pMember = UICB_SceneSupport::FindElement(data.m_pScene, row.pszName, row.pszMissing);
}

cVI2_2DP* FindNumbered(cVI2_2DScene* pScene, const char* pszFormat, unsigned uNumber,
                       const char* pszMissing) {
  // The format must take exactly one unsigned number: "MNU_Cell_%02u" with 7 gives "MNU_Cell_07".
  // Names are cut to the 39 characters that fit, so a longer one would not be found.
  char acName[40];
  std::snprintf(acName, sizeof(acName), pszFormat, uNumber);
  return UICB_SceneSupport::FindElement(pScene, acName, pszMissing);
}

// The pause entries that ask first, with their dialogs' answers.
struct PauseQuestionNames {
  cVI2_2DP* UICB_MainGameData::*pDialog;
  const char* pszEntry;
  const char* pszYes;
  const char* pszNo;
};
constexpr PauseQuestionNames kPauseQuestionNames[UICB_MainGameData::kPauseQuestions] = {
    {&UICB_MainGameData::m_pRestartGameDialog, "TXT_PauseRestart", "TXT_RestartGameYes", "TXT_RestartGameNo"},
    {&UICB_MainGameData::m_pSurrenderDialog, "TXT_PauseSurrender", "TXT_SurrenderYes", "TXT_SurrenderNo"},
    {&UICB_MainGameData::m_pExitGameDialog, "TXT_PauseQuit", "TXT_ExitGameYes", "TXT_ExitGameNo"},
};

// Fills each pause question completely or not at all: m_pDialog is set last, and only when the
// entry and both answers were found. A question with a dialog can therefore be used without
// testing its other pointers.
void FindPauseQuestions(UICB_MainGameData& data) {
  cVI2_2DScene* pScene = data.m_pScene;
  for (int i = 0; i < UICB_MainGameData::kPauseQuestions; ++i) {
    const PauseQuestionNames& names = kPauseQuestionNames[i];
    UICB_MainGameData::PauseQuestion& question = data.m_PauseQuestions[i];
    question = {};
    // The dialog pointers come from the trailing element table, which is why FindElements calls
    // this after that table has been searched.
    if (pScene == nullptr || data.*names.pDialog == nullptr) continue;
    question.m_pEntry = pScene->FindItemByName(names.pszEntry);
    question.m_pYes = pScene->FindItemByName(names.pszYes);
    question.m_pNo = pScene->FindItemByName(names.pszNo);
    if (question.m_pEntry && question.m_pYes && question.m_pNo)
      question.m_pDialog = data.*names.pDialog;
    else
      question = {};
  }
}

void FindElements(UICB_MainGameData& data) {
  using UICB_SceneSupport::FindElement;
  cVI2_2DScene* pScene = data.m_pScene;
  data.m_pWeaponsPanel = FindElement(pScene, "MNU_WeaponsPanel", "Failed to find weapons panel HUD!");
  // The position laid out in the scene is the panel's shown place, and the first target is one
  // slide to the right of it. It has to be read before anything moves the panel.
  data.m_fWeaponsPanelShownX = data.m_pWeaponsPanel ? data.m_pWeaponsPanel->GetX() : 0.0f;
  data.m_fWeaponsPanelTargetX = data.m_fWeaponsPanelShownX + UICB_Scene_MainGame::kPanelSlide;
  FindRows(data, kLeadingElements);
  data.m_fTeamPanelShownX = data.m_pPlayerPanel ? data.m_pPlayerPanel->GetX() : 0.0f;
  // The team panel goes the other way: its hidden place is one slide to the left of the shown one.
  data.m_fTeamPanelTargetX = data.m_fTeamPanelShownX - UICB_Scene_MainGame::kPanelSlide;
  FindRows(data, kMiddleElements);
  for (int i = 0; i < UICB_MainGameData::kCraftButtons; ++i) {
    char acMissing[64];
    // The message is built for each index, counting from 1, so a report tells which button is
    // missing.
    std::snprintf(acMissing, sizeof(acMissing), "Failed to find craft button %02d!", i + 1);
    data.m_pCraftButtons[i] = FindElement(pScene, kCraftButtonNames[i], acMissing);
  }
  for (int i = 0; i < UICB_MainGameData::kCraftPanels; ++i) {
    char acMissing[64];
    std::snprintf(acMissing, sizeof(acMissing), "Failed to find craft panel %02d!", i + 1);
    data.m_pCraftPanels[i] = FindElement(pScene, kCraftPanelNames[i], acMissing);
  }
  for (int i = 0; i < UICB_MainGameData::kDismantleButtons; ++i) {
    char acMissing[64];
    std::snprintf(acMissing, sizeof(acMissing), "Failed to find dismantle button %02d!", i + 1);
    data.m_pDismantleButtons[i] = FindElement(pScene, kDismantleNames[i], acMissing);
  }
  FindRows(data, kTrailingElements);
  for (unsigned i = 0; i < UICB_MainGameData::kWeaponCells; ++i)
    data.m_pWeaponElements[i] = FindNumbered(pScene, "MNU_Cell_%02u", i + 1, "Failed to find weapon cell!");
  for (unsigned j = 0; j < UICB_MainGameData::kTeamCells; ++j) {
    data.m_pPlayerHealthPanels[j] =
        FindNumbered(pScene, "MNU_Player_%02u", j + 1, "Failed to find player cell!");
    data.m_pPlayerHealthBars[j] =
        FindNumbered(pScene, "PLY_HealthBar_%02u", j + 1, "Failed to find player health bar!");
  }
  for (unsigned k = 0; k < UICB_MainGameData::kCraftingSlots; ++k) {
    // The crafting slots carry on the numbering of the cells: slot 0 is "MNU_Cell_36". The cogs
    // have their own count from 1, so the same slot uses "QEB_CraftCog_01".
    const unsigned n = 36 + k;
    const char* pszMissing = "Failed to find crafting slot item!";
    data.m_pCraftingSlots[k] = FindNumbered(pScene, "MNU_Cell_%u", n, pszMissing);
    data.m_pCraftingDelays[k] = FindNumbered(pScene, "TXT_Delay_%u", n, pszMissing);
    data.m_pCraftingAmmos[k] = FindNumbered(pScene, "TXT_AmmoCount_%u", n, pszMissing);
    data.m_pCraftingTextures[k] = FindNumbered(pScene, "TEX_WeaponIcon_%u", n, pszMissing);
    data.m_pCraftingCogs[k] = FindNumbered(pScene, "QEB_CraftCog_%02u", k + 1, pszMissing);
  }
  for (int i = 0; i < UICB_MainGameData::kIngredientEffects; ++i) {
    char acMissing[64];
    std::snprintf(acMissing, sizeof(acMissing), "Failed to find %s!", kIngredientNames[i]);
    data.m_pCraftingIngredientFX[i] = FindElement(pScene, kIngredientNames[i], acMissing);
  }
  data.m_pFocusHighlight = FindElement(pScene, "TEX_Selector_01", "Failed to find TEX_Selector_01!");
  data.m_pWeaponName = FindElement(pScene, "TXT_WeaponName", "Failed to find TXT_WeaponName!");
  data.m_pCancelButton = FindElement(pScene, "BTN_Cancel", "Failed to find BTN_Cancel!");
  FindPauseQuestions(data);
  for (int i = 0; i < UICB_MainGameData::kCraftFigures; ++i)
    data.m_pCraftFigures[i] = pScene ? pScene->FindItemByName(kCraftFigureNames[i]) : nullptr;
  // These and the craft figures are looked up without a report, so a scene may lack them; users of
  // the arrays must expect null.
  for (unsigned i = 0; i < UICB_MainGameData::kPanelCellCount; ++i) {
    char acName[40];
    std::snprintf(acName, sizeof(acName), "TXT_AmmoCount_%02u", i + 1);
    data.m_pWeaponAmmos[i] = pScene ? pScene->FindItemByName(acName) : nullptr;
    std::snprintf(acName, sizeof(acName), "TXT_Delay_%02u", i + 1);
    data.m_pWeaponDelays[i] = pScene ? pScene->FindItemByName(acName) : nullptr;
  }
}

// The first lines of the update (flags the other scene files raise).
void UpdateSharedFlags(UICB_MainGameData& data) {
  gUICB_bResetRandomGenerator = true;
  // The controller remap screen changed a binding: the pause menu's
  // controls list reads its rows again where it stood.
  if (g_bRefreshControlsList) {
    // The request is lowered before the list is tested, so it is dropped when there is no list
    // rather than kept for later.
    g_bRefreshControlsList = false;
    if (data.m_pControllerRemapList && data.m_pControllerRemapList->GetType() == VI2UI_TYPE_LIST) {
      auto* pList = static_cast<cVI2_2DList*>(data.m_pControllerRemapList);
      // The position is stored before the list is marked for a new read of its data, so that it
      // can come back to the same row.
      pList->StorePendingPosition();
      pList->MarkDirty(cVI2_2DP::kDirtyData);
    }
  }
  // The controls menu asks for the focus: the scene gives it once the menu
  // shows (until then the pause menu counts a dialog as opening). Asked
  // by the remap screen over the HUD, the HUD gives it to the controls
  // list itself once it is current again, with the pause menu as the focus
  // group: the scene's own serving of the request, after that, left the
  // focus on one of the pause menu's entries.
  if (g_bFocusControlsMenu) {
    g_bFocusControlsMenu = false;
    if (data.m_bCovered && data.m_pControllerRemapList)
      data.m_pFocusBeforeCover = data.m_pControllerRemapList;
    else if (data.m_pScene && data.m_pControllerRemapMenu)
      data.m_pScene->SetFocusRequest(data.m_pControllerRemapMenu->GetID().ToU32());
  }
  if (g_bReplayHudFade) {
    UICB_SceneSupport::StartEvent(data.m_pFadePoly, UICB_SceneSupport::kEvent_User1);
    // The flag goes down after the event has been started, so one request plays the fade once.
    g_bReplayHudFade = false;
  }
}

// A session that is no longer active under an online lobby is torn down;
// a local match, and a session already torn down, are left alone.
void LeaveStaleSession() {
  NetSetup* pSetup = NetSetup::GetInstance();
  if (pSetup == nullptr) return;
  const uint32_t uLobby = pSetup->GetLobbyKind();
  // The lobby kinds from kLobbyType_RankedTwoPlayer up to 4 are the online ones tested here; a
  // kind outside that range returns without touching the session.
  if (uLobby < NetSetup::kLobbyType_RankedTwoPlayer || uLobby > 4) return;
  // Occupied slots without an active session mark one that still has to be left. Once the slots
  // are empty, later updates do nothing here.
  if (NetSetup::IsSessionActive() || pSetup->GetNumOccupiedSlots() == 0) return;
  pSetup->StartLeaveSession(kMainGameLeaveReasonStaleSession);
}

// The surrender dialog is usable only by the player whose turn it is.
void UpdateSurrenderDialog(UICB_MainGameData& data, const BaseTurnStats* pTurn) {
  // In a network match the dialog closes when the turn belongs to a remote player, or when the
  // local player has neither control nor hot-seat time. In a local match it closes during
  // placement.
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) {
    if (!NetGame::IsTurnRivalLocal()) {
      SetActive(data.m_pSurrenderDialog, false);
      return;
    }
    if (pTurn && !pTurn->IsPlayerInControl() && !pTurn->IsInHotSeatTime())
      SetActive(data.m_pSurrenderDialog, false);
    return;
  }
  if (pTurn && pTurn->IsInPlacement()) SetActive(data.m_pSurrenderDialog, false);
}

// Clamped wind x 10 and the animation it plays.
void WindAnimationName(float fWind, char (&szName)[16], float& fLevel) {
  // Turns the wind into an animation name. A wind of 0.37 gives 3.7 and "WindSpeedr03", and -0.37
  // gives "WindSpeedl03", since the number comes from the magnitude. Below 1 the letter is left
  // out: 0.05 gives "WindSpeed00". The clamp to 10 keeps the number within two digits, so the
  // longest name, 12 characters, fits the buffer.
  float w = fWind * 10.0f;
  w = w < 0.0f ? (w < -10.0f ? -10.0f : w) : (w > 10.0f ? 10.0f : w);
  fLevel = std::floor(w);
  const char* pszLetter = w >= 0.0f ? "r" : "l";
  const unsigned n = static_cast<unsigned>(std::floor(std::fabs(w)));
  std::snprintf(szName, sizeof(szName), "WindSpeed%s%02u", n == 0 ? "" : pszLetter, n);
}

}  // namespace

namespace UICB_Scene_MainGame {

// Puts the whole record back to its defaults, which also drops the element pointers, so OnEnter
// has to look them up again before the HUD can show anything. The weapons panel's team goes to -1,
// which GetPanelTeam reads as "follow the turn".
void ResetData() {
  gUICB_MainGame_DATA = UICB_MainGameData();
  WeaponPanelTeam::Set(-1);
  // A played-back turn opens and closes the panel as its player did.
  ReplayMan::SetWeaponsPanelHook([](bool bOpen) {
    if (bOpen)
      OpenWeaponsPanel();
    else
      CloseWeaponsPanel(-1);
  });
}

void Reset() { ResetData(); }

// A team set for the weapons panel wins over the team whose turn it is. The result is -1 when no
// team is set and there are no turn statistics, so callers must test it before using it as an
// index.
int32_t GetPanelTeam() {
  if (WeaponPanelTeam::Get() != -1) return WeaponPanelTeam::Get();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  return pTurn ? static_cast<int32_t>(pTurn->GetCurrentTeamIndex()) : -1;
}

int OnEnter(cVI2_2DP* pCaller) {
  if (!pCaller) QebAssertFailed(__FILE__, __LINE__, "pCaller != NULL");
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  data.m_pCaller = pCaller;
  data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
  data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  // Needs data.m_pScene from the lines above, and comes before the steps below that use the found
  // elements.
  FindElements(data);
  // Without a match specification the count is 0, and the health panel then switches off each team
  // cell it has.
  data.m_iNumTeams = MatchSpec::IsAlive() ? static_cast<int32_t>(MatchSpec::GetNumTeams()) : 0;
  // The first run of UpdateHudState picks this state up and shows the mission's intro panel.
  data.m_iHudState = kHudState_Start;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bMatchHudShown = true;
  data.m_bQuitStarted = false;
  data.m_bQuitPanelShown = false;
  data.m_bCovered = false;
  data.m_pFocusBeforeCover = nullptr;
  data.m_uReleasesToDrop = 0;
  data.m_uControlsPeep = UINT32_MAX;  // the pause menu has taken no copy yet
  // The commentary panel starts hidden, near the end of its hide animation.
  if (UICB_SceneSupport::StartEvent(data.m_pCommentaryPanel, UICB_SceneSupport::kEvent_User1))
    UICB_SceneSupport::GetEvent(data.m_pCommentaryPanel, UICB_SceneSupport::kEvent_User1)
        ->SetTimes(kCommentaryStartTime, kCommentaryStartTime);
  cVI2_2DP* pVariationMenu = UICB_SceneSupport::FindElement(data.m_pScene, "MNU_Variation",
                                                            "Failed to find MNU_Variation Menu in HUD!");
  if (pVariationMenu) pVariationMenu->MarkDirty(cVI2_2DP::kDirtyAppearance);
  // The crafting page starts on the first weapon.
  ChooseCraftSelection(0);
  // The chat stands away until its key shows it (online only).
  UICB_SceneSupport::SetActive(data.m_pChatMenu, false);
  // Every input user plays in the match (its second flag lowered).
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  // OnExit lowers this flag again for the same users.
  for (cVI2_2DSystem::InputUserFlags& user : p2D->m_InputUsers) user.m_bInMatch = true;
  // Stays false until QuitMatch runs to its end, so a match left in another way does not read as a
  // clean exit.
  GameOptions::SetBool("NUI_CleanExitFromGame", false);
  for (cVI2_2DSystem::InputUserFlags& user : p2D->m_InputUsers) user.m_bSecond = false;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->m_MissionTimeRequest = 0;
    pCache->m_MissionScoreRequest = 0;
  }
  GameOptions::SetBool("NUI_CameFromGame", true);
  return 1;
}

// One logic step of the HUD. Requests that must work in whatever state the HUD is in come first;
// quitting and a hidden HUD then return early, so the panels and the state machine stand still and
// later go on from the state they were in.
int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  // Counted before the early returns, so the HUD's clock also runs while the HUD is hidden or the
  // pause menu is open.
  ++s_uHudUpdates;
  UpdateSharedFlags(data);
  UpdateMessageOverflow();
  LeaveStaleSession();
  // Whatever the HUD shows, as the pause menu's surrender and the weapons
  // panel's choice would have.
  PlayRecordedSurrender();
  PlayRecordedPanelWeapon();
  PlayRecordedInputHold();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The quit request wins over everything else; the end-match request (a
  // player of the match signed out) leaves the match the same way.
  if ((pCache && pCache->m_bQuitRequested) || InGameHelper::IsEndMatchRequested()) {
    // Called again at each update while the request stands, because QuitMatch returns early until
    // its animations have played out.
    QuitMatch();
    return 1;
  }
  if (pCache && pCache->m_bHideZarnHUD) {
    SetActive(data.m_pMaster, false);
    return 1;
  }
  SetActive(data.m_pMaster, true);
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  UpdateSurrenderDialog(data, pTurn);
  // What follows depends on the turn's statistics, so without them the HUD keeps its state.
  if (pTurn == nullptr) return 1;
  const bool bPauseOpen = pCache && pCache->m_bPaused;
  // A paused match freezes the panels and timers. After the round the state machine slides the two
  // side panels itself, so they are not updated here as well.
  if (!bPauseOpen && data.m_iHudState != kHudState_RoundOverWaiting) {
    if (TeamLogic::GetInstance() == nullptr) QebAssertFailed(__FILE__, __LINE__, "TeamLogic::GetInstance()");
    UpdateHotSeatFlags();
    UpdateWeaponsPanel();
    UpdateTeamHealthPanel();
    UpdateTimers();
    UpdateCommentaryPanel();
  }
  // A finished round moves the HUD to RoundOver from whichever other state it is in, as long as no
  // new round is pending. The two round-over states are left out of the test so that the ending is
  // not started over.
  const bool bRoundOver = pCache && pCache->m_bRoundFinished;
  const bool bNextRound = pCache && pCache->m_bNewRoundPending;
  if (bRoundOver && data.m_iHudState != kHudState_RoundOver &&
      data.m_iHudState != kHudState_RoundOverWaiting && !bNextRound)
    data.m_iHudState = kHudState_RoundOver;
  if (bNextRound) {
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ResetCamera();
    CloseWeaponsPanel(-1);
    data.m_iHudState = kHudState_Start;
    // Lowered here so that one new round resets the HUD once. The cache pointer needs no test,
    // since bNextRound is true only when there is a cache.
    pCache->m_bNewRoundPending = false;
    data.m_bQuitPanelShown = false;
  }
  if (!UpdateCover() && !gRFlowSystem.IsExceptionDialogShown()) UpdatePauseMenu();
  if (NetSetup::IsSessionActive() && !bPauseOpen) UpdateChat();
  UpdateHudState();
  // One input action is handled in one update only.
  if (data.m_pFlowScene && gRFlowSystem.GetProcessor().IsCurrentScene(data.m_pFlowScene))
    UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

// One step of the turn cycle. Start leads to WaitForOpen and BetweenTurns; from there a turn goes
// through HotSeatStart and HotSeat, or directly to TurnStart, then InTurn, a Gadget or TurnEnding
// pair and TurnOver, and back to BetweenTurns. An update runs one case, and a state set in it
// takes effect at the next update. RoundOver is also set by OnUpdate.
void UpdateHudState() {
  using namespace UICB_SceneSupport;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const bool bLobby5 = InLobby5();
  const bool bHotSeat = pTurn && pTurn->IsInHotSeatTime();
  const bool bInControl = pTurn && pTurn->IsPlayerInControl();
  const int32_t iBefore = data.m_iHudState;
  // Used as the last choice in a state, so a turn that is still moving on takes precedence over
  // the round's end.
  auto roundEndTest = [&] {
    if (RoundEnderSignalled()) data.m_iHudState = kHudState_RoundOver;
  };
  auto turnBoundaryPanels = [] {
    // Brings the panel in, then reads the healths before sorting, so the bars and the order of the
    // cells change together at a turn's start and end.
    ShowTeamPanel();
    UpdateTeamHealthFractions();
    SortTeamHealthPanels();
    ShowTeamPanel();
  };
  int32_t iState = data.m_iHudState;
  // Handled ahead of the switch so that the BetweenTurns case already runs in the update in which
  // the turn starts, without losing one.
  if (iState == kHudState_WaitForOpen) {
    // Lets the flow be interrupted again; the local lobby turns this off when it starts a match.
    gRFlowSystem.m_bInterruptible = true;
    if (pCache && pCache->m_bTurnStarted) iState = data.m_iHudState = kHudState_BetweenTurns;
  }
  switch (iState) {
    case kHudState_Start:
      HideHotSeatPanel();
      ShowIntroPanel();
      if (bLobby5) CloseWeaponsPanel(-1);
      data.m_iHudState = kHudState_WaitForOpen;
      break;
    case kHudState_WaitForOpen:
      break;
    case kHudState_BetweenTurns:
      // Hot-seat time is tested before control, so a turn that has both shows the hot-seat panel
      // first.
      if (bHotSeat)
        data.m_iHudState = kHudState_HotSeatStart;
      else if (bInControl)
        data.m_iHudState = kHudState_TurnStart;
      else
        roundEndTest();
      break;
    case kHudState_TurnStart:
      turnBoundaryPanels();
      // The hot-seat tick stops here, before InTurn starts the turn clock's own low-time ticks.
      data.m_bHotSeatTickOn = false;
      HideHotSeatPanel();
      HideIntroPanels();
      data.m_iHudState = kHudState_InTurn;
      break;
    case kHudState_InTurn:
      UpdateTeamPanelVisibility();
      UpdateWindIndicator();
      if (bHotSeat)
        data.m_iHudState = kHudState_HotSeatStart;
      else if (pTurn && pTurn->IsGadgetDone())
        data.m_iHudState = kHudState_GadgetDone;
      else if (TurnEnderSignalled(BaseFlowEnder::kEnd_Ended))
        data.m_iHudState = kHudState_TurnEnding;
      else
        roundEndTest();
      break;
    // Both ends of a turn share this step. iState still holds the state the update began with, so
    // it tells which of the two waiting states follows. The difference matters to UpdateTimers,
    // which keeps the turn clock running in AfterGadget but not in AfterTurnEnd.
    case kHudState_GadgetDone:
    case kHudState_TurnEnding:
      if (bLobby5) CloseWeaponsPanel(-1);
      data.m_iHudState = iState == kHudState_GadgetDone ? kHudState_AfterGadget : kHudState_AfterTurnEnd;
      break;
    case kHudState_AfterGadget:
    case kHudState_AfterTurnEnd:
      // The turn has ended once its creature's control is gone and its
      // clock has run out.
      if (pTurn && !bInControl && pTurn->GetTurnTimeRemaining() <= 0.0f)
        data.m_iHudState = kHudState_TurnOver;
      else if (bHotSeat)
        data.m_iHudState = kHudState_HotSeatStart;
      else
        roundEndTest();
      break;
    case kHudState_TurnOver:
      turnBoundaryPanels();
      if (bLobby5) CloseWeaponsPanel(-1);
      data.m_iHudState = kHudState_BetweenTurns;
      break;
    case kHudState_HotSeatStart:
      HideIntroPanels();
      data.m_bHotSeatTickOn = true;
      // Setting the last tick one second back makes the next UpdateTimers play a tick at once
      // instead of a second later.
      data.m_fLastHotSeatTick = HudNow() - 1.0f;
      if (bLobby5) CloseWeaponsPanel(-1);
      // (Without a weapons panel its input node is never held back.)
      ShowHotSeatPanel();
      RefreshPanelEquipment();
      UpdateWeaponsPanel();
      data.m_iHudState = kHudState_HotSeat;
      break;
    case kHudState_HotSeat:
      UpdateWindIndicator();
      if (pTurn && pTurn->IsEndOfHotSeatRequested()) HideHotSeatPanel();
      if (bInControl)
        data.m_iHudState = kHudState_TurnStart;
      else
        roundEndTest();
      break;
    // Starts the round's ending once: the pause is lifted, and the waiting state goes on sliding
    // both side panels to their targets.
    case kHudState_RoundOver:
      SlideWeaponsPanel();
      SlideTeamPanel();
      if (pCache) pCache->Unpause();
      data.m_iHudState = kHudState_RoundOverWaiting;
      break;
    case kHudState_RoundOverWaiting: {
      SlideWeaponsPanel();
      SlideTeamPanel();
      const bool bRoundOver = pCache && pCache->m_bRoundFinished;
      // The quit panel waits for the finished round and is shown once. A signed-out player does
      // not get it, and without the element there is nothing to show.
      if (!bRoundOver || data.m_bQuitPanelShown || pCache->m_bSignedOut || !data.m_pQuit) break;
      SetActive(data.m_pMaster, false);
      // The fade of the round's end plays out before the quit panel shows.
      if (MainGameEventRunning(data.m_pFadePoly, kEvent_User1)) break;
      // Set after the wait for the fade, so the test above is repeated at each update until the
      // fade has finished.
      data.m_bQuitPanelShown = true;
      data.m_pQuit->SetActive(true);
      StartEvent(data.m_pQuit, kEvent_User1);
      break;
    }
    default:
      break;
  }
  if (data.m_iHudState != iBefore)
    QebPrintf("HUD state %d -> %d\n", static_cast<int>(iBefore), static_cast<int>(data.m_iHudState));
}

// Undoes what the HUD holds outside its own record: the end-match request, the three input lock
// bits, the keyboard taken by the chat and the users' match flags. Each lock bit is released only
// if it is set.
int OnExit(cVI2_2DP* /*pCaller*/) {
  // A request for the match the scene showed ends with it.
  InGameHelper::ClearEndMatchRequest();
  // A panel still open lets go of the game's input with the scene.
  if (NetGame::IsLocalGuiLockBitSet(0)) NetGame::SetGuiLock(0, false, true);
  if (NetGame::IsLocalGuiLockBitSet(kChatOverlayBit)) NetGame::SetGuiLock(kChatOverlayBit, false, true);
  // So does a hold a played-back recording ended the match in.
  if (NetGame::IsLocalGuiLockBitSet(kRecordedHoldBit)) NetGame::SetGuiLock(kRecordedHoldBit, false, true);
  // The chat's entry gives the keyboard back to the next scene's navigation.
  if (gUICB_MainGame_DATA.m_bChatTyping) g_bTextEntryActive = false;
  // Comes after the test of m_bChatTyping, which the reset would otherwise wipe out.
  ResetData();
  // An input held as the HUD goes (the quit's accept) does not reach the
  // scene after it with its release.
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) {
    p2D->GetInputSystem().ClearActionStates();
    // The match is over for every input user.
    for (cVI2_2DSystem::InputUserFlags& user : p2D->m_InputUsers) user.m_bInMatch = user.m_bPaused = false;
  }
  return 1;
}

// Leaves the match in two stages over several updates. The first call starts the quit animation;
// later calls return while it or the fade's "ON USER 5" is running. When both are done, the call
// goes through to the end and signals the turn ender.
void QuitMatch() {
  using namespace UICB_SceneSupport;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  // While an exception dialog shows nothing is started or finished; the request stays up and is
  // served after the dialog has gone.
  if (gRFlowSystem.IsExceptionDialogShown()) return;
  if (!data.m_bQuitStarted) {
    QebPrintf(" *********** QUIT GAME - QUITTING \n");
    StartEvent(data.m_pQuit, kEvent_User4);
    // Keeps the later calls from starting the animation again, which would make the wait below
    // endless.
    data.m_bQuitStarted = true;
  }
  // The end signal waits for the quit and fade animations.
  if (GetEvent(data.m_pFadePoly, kEvent_User5) && GetEvent(data.m_pFadePoly, kEvent_User6) &&
      GetEvent(data.m_pQuit, kEvent_User4) &&
      (MainGameEventRunning(data.m_pFadePoly, kEvent_User5) ||
       MainGameEventRunning(data.m_pQuit, kEvent_User4)))
    return;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache) pCache->m_bLeaveMatch = true;
  if (data.m_pMaster) data.m_pMaster->SetActive(false);
  if (pCache) pCache->Unpause();
  const bool bNetwork = MatchSpec::GetIsNetworkGame();
  // The pause is lifted here for local matches only; a network match leaves its session instead.
  if (!bNetwork && InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
  if (bNetwork)
    if (NetSetup* pNet = NetSetup::GetInstance()) pNet->StartLeaveSession(kMainGameLeaveReasonQuit);
  if (BaseTurnEnder* pTurnEnder = BaseTurnEnder::GetInstance()) pTurnEnder->Signal(BaseFlowEnder::kEnd_Final);
  GameOptions::SetBool("NUI_CameFromGame", true);
  GameOptions::SetBool("NUI_CleanExitFromGame", true);
  // Both requests that lead here are dropped at the very end, so OnUpdate does not run the quit a
  // second time.
  if (pCache) pCache->m_bQuitRequested = false;
  InGameHelper::ClearEndMatchRequest();
}

// --- team health panel ---

void ShowTeamPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  // The panel's states are 0 hidden, 1 shown, 2 sliding in and 3 sliding out. From 0 the panel is
  // first made active; from 3 it turns round where it is. In states 1 and 2 nothing changes, so
  // the call can be repeated at each update.
  if (data.m_iTeamPanelState == 0) {
    SetActive(data.m_pPlayerPanel, true);
    data.m_iTeamPanelState = 2;
    data.m_fTeamPanelTargetX = data.m_fTeamPanelShownX;
  } else if (data.m_iTeamPanelState == 3) {
    data.m_iTeamPanelState = 2;
    data.m_fTeamPanelTargetX = data.m_fTeamPanelShownX;
  }
}

// Works from states 1 and 2, and does nothing when the panel is hidden or already on its way out.
// The panel stays active during the slide; UpdateTeamHealthPanel switches it off at the end.
void HideTeamPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  if (data.m_iTeamPanelState == 1 || data.m_iTeamPanelState == 2) {
    data.m_iTeamPanelState = 3;
    data.m_fTeamPanelTargetX = data.m_fTeamPanelShownX - kPanelSlide;
  }
}

void SlideTeamPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  cVI2_2DP* pPanel = data.m_pPlayerPanel;
  if (pPanel == nullptr) return;
  const float x = pPanel->GetX();
  // Moves an eighth of the remaining way at each call: from 0 towards 80 the panel goes to 10,
  // then 18.75. The steps shrink and hardly reach the target exactly, so the end of the slide is
  // judged on whole numbers elsewhere.
  pPanel->SetPosition(x + (data.m_fTeamPanelTargetX - x) * kTeamPanelEase, pPanel->GetY());
}

// Saves where the scene laid the cells out, before the first sort moves them. These places are the
// fixed slots that the sorting hands out, so the function must run once per record;
// m_bHealthPanelSetUp sees to that.
void InitTeamHealthPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  data.m_bHealthPanelSetUp = true;
  for (int i = 0; i < UICB_MainGameData::kTeamCells; ++i) {
    cVI2_2DP* pCell = data.m_pPlayerHealthPanels[i];
    if (pCell == nullptr) continue;
    if (i >= data.m_iNumTeams) pCell->SetActive(false);
    data.m_afCellSlots[i][0] = pCell->GetX();
    data.m_afCellSlots[i][1] = pCell->GetY();
  }
  UpdateTeamHealthFractions();
  SortTeamHealthPanels();
}

// Measures each team against the largest team health seen so far, which grows and does not shrink:
// with 400 as the largest, a team at 100 gets 0.25. The first loop finishes before the second, so
// all the fractions use the same scale.
void UpdateTeamHealthFractions() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  data.m_bFractionsChanged = true;
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pStats == nullptr || pTeams == nullptr) return;
  for (int t = 0; t < UICB_MainGameData::kTeamCells; ++t)
    if (TeamInPlay(pTeams, t) && static_cast<float>(pStats->GetTeamHealth(t)) > data.m_fLargestTeamHealth)
      data.m_fLargestTeamHealth = static_cast<float>(pStats->GetTeamHealth(t));
  for (int t = 0; t < UICB_MainGameData::kTeamCells; ++t)
    if (TeamInPlay(pTeams, t) && pStats->GetTeamHealth(t) != 0)
      data.m_afHealthFractions[t] = static_cast<float>(pStats->GetTeamHealth(t)) / data.m_fLargestTeamHealth;
}

// Orders the teams by health and gives each cell a slot to move to. Positions are not changed
// here; UpdateTeamHealthPanel eases the cells over the next updates.
void SortTeamHealthPanels() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  int iActive = 0;
  for (int t = 0; t < UICB_MainGameData::kTeamCells; ++t) iActive += TeamInPlay(pTeams, t) ? 1 : 0;
  // With no team in play, or no team logic yet, the cells are left as they are instead of all
  // being hidden.
  if (iActive == 0) return;
  for (int i = 0; i < UICB_MainGameData::kTeamCells; ++i)
    if (cVI2_2DP* pCell = data.m_pPlayerHealthPanels[i]) {
      pCell->SetInvisible(!TeamInPlay(pTeams, i));
      pCell->SetActive(TeamInPlay(pTeams, i));
    }
  struct Entry {
    int32_t iTeam;
    int32_t iHealth;
  };
  Entry aEntries[UICB_MainGameData::kTeamCells];
  int m = 0;
  // The bound on kTeamCells keeps the index inside the cells and aEntries from overflowing, even
  // if a match has more teams.
  for (int t = 0; t < data.m_iNumTeams && t < UICB_MainGameData::kTeamCells; ++t)
    if (TeamInPlay(pTeams, t)) aEntries[m++] = {t, pStats ? pStats->GetTeamHealth(t) : 0};
  // Ascending by health; equal healths keep team order.
  for (bool bSwapped = true; bSwapped;) {
    // Passes are repeated until one makes no swap.
    bSwapped = false;
    for (int k = 0; k + 1 < m; ++k)
      if (aEntries[k].iHealth > aEntries[k + 1].iHealth) {
        const Entry tmp = aEntries[k];
        aEntries[k] = aEntries[k + 1];
        aEntries[k + 1] = tmp;
        bSwapped = true;
      }
  }
  // The healthiest team leads. (The round statistics keep it beside their
  // logical data: it is not part of the match's state.)
  if (m > 0 && pStats != nullptr) pStats->SetLeadingTeam(aEntries[m - 1].iTeam);
  for (int j = 0; j < m; ++j) {
    // The weakest team takes the last slot and stronger teams the ones before it. Healths of 80,
    // 30 and 50 sort to teams 1, 2, 0, so team 1 gets the last slot, team 2 the one before and
    // team 0 the third from the end.
    const int iSlot = UICB_MainGameData::kTeamCells - 1 - j;
    data.m_afCellTargets[aEntries[j].iTeam][0] = data.m_afCellSlots[iSlot][0];
    data.m_afCellTargets[aEntries[j].iTeam][1] = data.m_afCellSlots[iSlot][1];
  }
  data.m_bCellsMoving = true;
}

void UpdateTeamHealthPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  // The set-up waits for the first update, when the cells have been found and the team count is
  // known.
  if (!data.m_bHealthPanelSetUp) InitTeamHealthPanel();
  if ((data.m_iTeamPanelState == 2 || data.m_iTeamPanelState == 3) && data.m_pPlayerPanel) {
    SlideTeamPanel();
    const float x = data.m_pPlayerPanel->GetX();
    const float target = data.m_fTeamPanelTargetX;
    if (data.m_iTeamPanelState == 3) {
      // Whole numbers decide when the slide out is over, about one unit before the target: with a
      // target of -300, a position of -298.6 goes on sliding, while -299.4 hides the panel.
      if (static_cast<float>(static_cast<int>(target)) >= static_cast<float>(static_cast<int>(x) - 1)) {
        data.m_iTeamPanelState = 0;
        data.m_pPlayerPanel->SetActive(false);
      }
    } else if (x + 1.0f >= static_cast<float>(static_cast<int>(target)) &&
               static_cast<int>(x) >= static_cast<int>(target)) {
      data.m_iTeamPanelState = 1;
    }
  }
  if (data.m_bCellsMoving) {
    data.m_bCellsMoving = false;
    for (int i = 0; i < data.m_iNumTeams && i < UICB_MainGameData::kTeamCells; ++i) {
      cVI2_2DP* pCell = data.m_pPlayerHealthPanels[i];
      if (pCell == nullptr) continue;
      const float y = pCell->GetY();
      const float fTarget = data.m_afCellTargets[i][1];
      // Cells change places by height alone, an eighth of the way at each update, and keep their
      // own x. The position is set only while the step still changes the value.
      const float fNext = y + (fTarget - y) * kCellEase;
      if (fNext != y) pCell->SetPosition(pCell->GetX(), fNext);
      data.m_bCellsMoving = true;
    }
  }
  if (data.m_bFractionsChanged) {
    data.m_bFractionsChanged = false;
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    for (int t = 0; t < UICB_MainGameData::kTeamCells; ++t) {
      cVI2_2DP* pBar = data.m_pPlayerHealthBars[t];
      if (pBar == nullptr || !TeamInPlay(pTeams, t)) continue;
      const XVector3f scale = pBar->GetScale();
      // Bars close a quarter of the gap at each update: from 1.0 towards 0.5 the scale goes to
      // 0.875, then 0.78125. The x scale of the bar itself is the current value, so no second copy
      // is kept.
      const float fNext = scale.x + (data.m_afHealthFractions[t] - scale.x) * kBarEase;
      if (fNext != scale.x) pBar->SetScale(fNext, scale.y, scale.z);
      data.m_bFractionsChanged = true;
    }
  }
  // A creature whose health changed asks for the panel; the wait for the
  // round to open shows it too.
  BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn != nullptr && pTurn->IsTeamPanelRefreshRequested()) {
    // Taking the request clears it, so one change of health brings the panel in once. Without a
    // request, only the wait for the round to open gets past this test.
    pTurn->ClearTeamPanelRefreshRequest(false);
    QebPrintf("HUD team panel refreshed at a creature's request (state %d)\n", static_cast<int>(data.m_iHudState));
  } else if (data.m_iHudState != kHudState_WaitForOpen)
    return;
  ShowTeamPanel();
  UpdateTeamHealthFractions();
  SortTeamHealthPanels();
}

void UpdateTeamPanelVisibility() {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return;
  // Idle time is tested first, so a player who has acted and then does nothing for five seconds
  // sees the panel again. A player who has neither acted nor idled that long leaves it as it is.
  if (pTurn->GetIdleTime() >= kIdleShowsTeamPanel)
    ShowTeamPanel();
  else if (pTurn->HasPlayerActed())
    HideTeamPanel();
}

// --- timers ---

void SetTimerPulseScale(cVI2_2DP* pText, float f) {
  if (pText == nullptr) return;
  // f is the fraction of the current second and falls from 1 to 0 as the clock runs down, so the
  // text is large at the start of a second and back to normal halfway through. At 3.9 seconds left
  // f is 0.9 and the scale 1.4; at 3.3 it is 1.0.
  const float v = f - 0.5f > 0.0f ? f - 0.5f : 0.0f;
  const XVector3f scale = pText->GetScale();
  if (scale.x != 1.0f + v || scale.y != 1.0f + v) pText->SetScale(1.0f + v, 1.0f + v, scale.z);
}

void SetTimerPulseColour(cVI2_2DP* pText, float f) {
  const float v = f - 0.5f > 0.0f ? f - 0.5f : 0.0f;
  // 510 spreads the half-second range of v over the full byte: v of 0.5 would give 0, pure red. At
  // f = 0.9 green and blue are 51, and from 0.5 down the text is white.
  const int iGreenBlue = static_cast<int>(255.0f - 510.0f * v);
  SetColourBytes(pText, 255, 255, iGreenBlue, iGreenBlue);
}

// Writes the turn and round clocks, then the low-time pulse and the hot-seat tick. The pulse comes
// after the plain text and colour because it changes the colour set there.
void UpdateTimers() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return;
  const float t = pTurn->GetTurnTime();
  const bool bPlacing = pTurn->IsInPlacement();
  const bool bHot = pTurn->IsInHotSeatTime();
  const bool bTurnClock =
      data.m_iHudState == kHudState_InTurn || data.m_iHudState == kHudState_AfterGadget || bPlacing;
  char acText[16];
  if (bTurnClock) {
    // The seconds are rounded up by adding one to the whole part: 12.3 shows "13", and "01" stays
    // until the clock has run out. Placement during hot-seat time shows "00".
    if (t <= 0.0f || (bPlacing && bHot))
      std::snprintf(acText, sizeof(acText), "00");
    else
      std::snprintf(acText, sizeof(acText), "%02i", static_cast<int>(t) + 1);
    SetTimerText(data.m_pTurnTimer, data.m_szTurnTimerText, sizeof(data.m_szTurnTimerText), acText);
    // While the pulse is on, it owns the timer's colour, so white is not set over it.
    if (!data.m_bLowTimePulseActive) SetColourBytes(data.m_pTurnTimer, 255, 255, 255, 255);
  } else {
    // Outside a running turn clock the timer shows the full turn length from the match
    // specification in a duller colour, and 0 without a specification.
    const unsigned uSecs = MatchSpec::IsAlive() ? MatchSpec::GetTurnTimeSecs() & 0xFFu : 0u;
    std::snprintf(acText, sizeof(acText), "%u", uSecs);
    SetTimerText(data.m_pTurnTimer, data.m_szTurnTimerText, sizeof(data.m_szTurnTimerText), acText);
    SetColourBytes(data.m_pTurnTimer, 255, 125, 157, 157);
  }
  // The round clock: elapsed with hundredths in a match of type 1, the
  // time left otherwise.
  if (const BaseRoundStats* pRound = BaseRoundStats::GetInstance()) {
    // Type 1 is a training match, as ShowIntroPanel counts the types; there the clock counts up,
    // so a time of zero is formatted like the rest and not replaced by "00:00". The formatter is
    // given milliseconds, hence the factor of 1000 on the round time.
    const bool bElapsed = MatchSpec::IsAlive() && static_cast<uint32_t>(MatchSpec::GetType()) == 1;
    const float r = pRound->GetRoundTime();
    XString text;
    if (!bElapsed && r <= 0.0f)
      text = "00:00";
    else if (bElapsed)
      StringFormatHelper::FormatTime(r * 1000.0f, text, kTimeStyleHundredths);
    else if (MatchSpec::IsAlive() && MatchSpec::GetRoundTimeMins() == kUnlimitedRoundMinutes)
      text = " ";
    else
      StringFormatHelper::FormatTime(r * 1000.0f, text, kTimeStyleMinutes);
    SetTimerText(data.m_pRoundTimer, data.m_szRoundTimerText, sizeof(data.m_szRoundTimerText), text.c_str());
    SetColourBytes(data.m_pRoundTimer, 255, 255, 255, 255);
  }
  // The low-time pulse of the last five seconds.
  const float fNow = HudNow();
  if (t <= kLowTimeStart && t >= kLowTimeEnd &&
      (data.m_iHudState == kHudState_InTurn || (bPlacing && !bHot))) {
    // The gap is measured from the last tick on the HUD's clock, so a phase that begins long after
    // the previous one ticks on its first update and then once a second.
    if (fNow - data.m_fLastLowTimeTick >= 1.0f) {
      SoundMan::PlaySound(kLowTimeTickSound);
      data.m_fLastLowTimeTick = fNow;
    }
    const float f = t - std::floor(t);
    SetTimerPulseScale(data.m_pTurnTimer, f);
    SetTimerPulseColour(data.m_pTurnTimer, f);
    data.m_bLowTimePulseActive = true;
    if (!data.m_bLowTimeTickStarted) {
      data.m_bLowTimeTickStarted = true;
      data.m_fLastLowTimeTick = fNow;
    }
  } else if (data.m_bLowTimePulseActive) {
    // Runs once when the phase ends, whether the time ran out or the turn did: the text goes back
    // to its normal size and colour, and the flags are lowered for the next turn. The z scale is
    // kept.
    if (data.m_pTurnTimer) {
      const XVector3f scale = data.m_pTurnTimer->GetScale();
      data.m_pTurnTimer->SetScale(1.0f, 1.0f, scale.z);
    }
    SetColourBytes(data.m_pTurnTimer, 255, 255, 255, 255);
    data.m_bLowTimePulseActive = false;
    data.m_bLowTimeTickStarted = false;
  }
  if (data.m_bHotSeatTickOn) {
    if (fNow - data.m_fLastHotSeatTick >= 1.0f) {
      SoundMan::PlaySound(kHotSeatTickSound);
      data.m_fLastHotSeatTick = fNow;
    }
    // No text is set for this timer here; it is marked so that its appearance is refreshed while
    // the hot seat ticks.
    if (data.m_pHotSeatTimer) data.m_pHotSeatTimer->MarkDirty(cVI2_2DP::kDirtyAppearance);
  }
}

// --- wind ---

void UpdateWindIndicator() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  if (pTurn == nullptr) return;
  char szName[16];
  float fLevel = 0.0f;
  WindAnimationName(pTurn->GetWind(false), szName, fLevel);
  // The animation is started again only when the level changes; restarting it at each update would
  // hold it at its first frame.
  if (fLevel == data.m_fLastWindLevel) return;
  // Stored before the resource lookup, so a missing resource is reported once per change of level
  // and not at each update.
  data.m_fLastWindLevel = fLevel;
  // The engine object plays the one animation in a loop, from its start,
  // at its next draw.
  // (Its description is looked up once a scene: a lookup by name builds
  // the name afresh.)
  if (data.m_uWindResourceID == 0) data.m_uWindResourceID = UICB_SceneSupport::FindEngineObjectResource(kWindResource);
  if (data.m_uWindResourceID == 0) {
    QebAssertFailed(__FILE__, __LINE__, "targetResource != NULL && \"Missing HU_WindIndicator_01.xDesc!\"");
    return;
  }
  UICB_SceneSupport::PlayEngineObjectResource(data.m_pWindQEB, data.m_uWindResourceID, szName, true);
  // The name now playing and the count of restarts are kept in the record; nothing in this
  // function reads them back.
  std::snprintf(data.m_szWindAnimation, sizeof(data.m_szWindAnimation), "%s", szName);
  ++data.m_uWindRestarts;
}

// --- commentary ---

void UpdateCommentaryPanel() {
  using namespace UICB_SceneSupport;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  CommentaryMan* pComments = CommentaryMan::GetInstance();
  const bool bPriority = pComments && pComments->HasPriorityMessage();
  // The states run 0 (nothing shown), 2 (show animation), 1 (line standing) and 3 (hiding), then
  // back to 0. One line is shown at a time, and a waiting priority line takes 2 and 1 straight to
  // 3.
  switch (data.m_iCommentaryState) {
    case 0: {
      if (pComments == nullptr) break;
      CommentaryMessage line;
      if (bPriority) {
        line = pComments->TakePriorityMessage();
        QebPrintf("HUD commentary shows \"%s\" before the queued lines\n", line.m_Text.c_str());
      } else if (pComments->HasMessages())
        line = pComments->PopMessage();
      else
        break;
      SetActive(data.m_pCommentaryPanel, true);
      if (data.m_pCommentaryText) {
        data.m_pCommentaryText->SetTitleText(line.m_Text.c_str(), true);
        data.m_pCommentaryText->MarkDirty(cVI2_2DP::kDirtyAppearance);
      }
      StartEvent(data.m_pCommentaryPanel, kEvent_User2);
      // The display time belongs to the line and is counted from the end of the show animation,
      // when state 1 begins, so the animation does not shorten the reading time.
      data.m_fCommentaryDisplayTime = line.m_DisplayTime;
      data.m_iCommentaryState = 2;
      break;
    }
    case 2:
      if (bPriority) data.m_iCommentaryState = 3;
      if (GetEventTime(data.m_pCommentaryPanel, kEvent_User2) >= kCommentaryAnimationEnd) {
        data.m_iCommentaryState = 1;
        data.m_fCommentaryShownAt = HudNow();
      }
      break;
    case 1:
      if (bPriority) {
        data.m_iCommentaryState = 3;
      } else if (HudNow() - data.m_fCommentaryShownAt >= data.m_fCommentaryDisplayTime) {
        StartEvent(data.m_pCommentaryPanel, kEvent_User1);
        data.m_iCommentaryState = 3;
      }
      break;
    case 3: {
      // A priority line cuts a line short without its hide animation; a
      // hide animation that is not playing (never started, or played out
      // and rewound) holds nothing back.
      const cVI2_2DEvent* pHide = GetEvent(data.m_pCommentaryPanel, kEvent_User1);
      if (pHide == nullptr || !pHide->IsActive() || pHide->GetTime() >= kCommentaryAnimationEnd) {
        // The next line, priority or queued, is taken at the following update in state 0, after
        // the panel has been switched off.
        data.m_iCommentaryState = 0;
        SetActive(data.m_pCommentaryPanel, false);
      }
      break;
    }
    default:
      break;
  }
}

// --- hot seat ---

void ShowHotSeatPanel() { SetActive(gUICB_MainGame_DATA.m_pHotSeatPanel, true); }
void HideHotSeatPanel() { SetActive(gUICB_MainGame_DATA.m_pHotSeatPanel, false); }

// Shows the panel that fits the match type and switches the other two off. A match of another
// type, or none at all, matches no entry and leaves all three hidden.
void ShowIntroPanel() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  const uint32_t uType = MatchSpec::IsAlive() ? static_cast<uint32_t>(MatchSpec::GetType()) : 0u;
  // The order matters: entry i belongs to match type i + 1.
  cVI2_2DP* const apPanels[] = {data.m_pTrainingIntro, data.m_pChallengeIntro, data.m_pCampaignIntro};
  cVI2_2DP* pShown = nullptr;
  for (uint32_t i = 0; i < 3; ++i) {
    // Match types 1 training, 2 challenge, 3 campaign.
    const bool bShown = uType == i + 1 && apPanels[i] != nullptr;
    SetActive(apPanels[i], bShown);
    if (bShown) pShown = apPanels[i];
  }
  if (pShown == nullptr) return;
  // Its texts read the mission afresh (title, medal time).
  pShown->MarkDirty(cVI2_2DP::kDirtyData);
  // The panel's direct children are marked as well, because the texts among them read their own
  // data.
  for (cVI2_2DP* pChild = pShown->GetFirstChild(); pChild; pChild = pChild->GetNext())
    pChild->MarkDirty(cVI2_2DP::kDirtyData);
  QebPrintf("HUD: the mission's intro panel '%s' shows\n", pShown->GetName());
}

// Switches off all three whatever the match type, so callers need not know which one was shown.
void HideIntroPanels() {
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  SetActive(data.m_pCampaignIntro, false);
  SetActive(data.m_pTrainingIntro, false);
  SetActive(data.m_pChallengeIntro, false);
}

void UpdateHotSeatFlags() {
  // The hot-seat panel follows the turn's hot-seat time.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Stops the tick when hot-seat time ends outside the two hot-seat states. Inside them the flag
  // is left alone, since TurnStart lowers it when the player takes control.
  if (pTurn && !pTurn->IsInHotSeatTime() && gUICB_MainGame_DATA.m_bHotSeatTickOn &&
      gUICB_MainGame_DATA.m_iHudState != kHudState_HotSeatStart &&
      gUICB_MainGame_DATA.m_iHudState != kHudState_HotSeat)
    gUICB_MainGame_DATA.m_bHotSeatTickOn = false;
}

}  // namespace UICB_Scene_MainGame

namespace UICBInterface_ALL_SCENE {
// Sends the scene's messages to the three handlers; the HUD has no resume handler, and being
// covered by another scene is dealt with in the update through UpdateCover.
int UICallback_MainGame(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_MainGame::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_MainGame::OnUpdate,
                                                         .pfnExit = &UICB_Scene_MainGame::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
