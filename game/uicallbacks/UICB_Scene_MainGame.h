// The in-match HUD scene: the heads-up display shown over the match. On
// enter it finds its elements by name (a missing one is reported and left
// null); every logic tick its update runs the quit sequence, the hide
// request, the surrender dialog's availability, the team health panel, the
// timers, the wind indicator and the commentary line, and a state machine
// that follows the match's turns:
//   0 start -> 1 wait for the round to open -> 9 between turns -> 2 turn
//   start -> 3 in turn -> 4 gadget done | 6 turn ending -> 5 | 7 after the
//   turn -> 8 turn over -> 9; a hot seat enters 10 -> 11 -> 2 from 3, 5, 7
//   and 9; the round's end goes to 12 and waits in 13, where the quit panel
//   shows once the round is finished.
// The weapons panel with crafting and the pause menu answer the player's
// input; a weapon chosen goes to the game through the weapon hot keys'
// pending choice, applied by the next logic tick. Logic pass of the UI only:
// the HUD reads the game's state and writes it only through that choice
// (and the round statistics' leading team, which is not match state).
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_MainGameData {
  static constexpr int kWeaponCells = 40;
  static constexpr int kPanelCellCount = 35;
  static constexpr int kTeamCells = 6;
  static constexpr int kCraftingSlots = 5;
  static constexpr int kIngredientEffects = 4;
  static constexpr int kCraftButtons = 6;
  static constexpr int kCraftPanels = 3;
  static constexpr int kDismantleButtons = 3;
  static constexpr int kPauseQuestions = 3;
  static constexpr int kCraftFigures = 8;

  // A pause entry that asks first (restart, surrender, quit): accepting it
  // opens its dialog, whose "Yes" does the entry's work (it is bound to the
  // entry's pause field) and whose "No" gives the focus back to the entry.
  struct PauseQuestion {
    cVI2_2DP* m_pEntry = nullptr;
    cVI2_2DP* m_pDialog = nullptr;
    cVI2_2DP* m_pYes = nullptr;
    cVI2_2DP* m_pNo = nullptr;
  };

  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;

  // The scene's elements, found by name on enter.
  cVI2_2DP* m_pWeaponsPanel = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
  cVI2_2DP* m_pCampaignIntro = nullptr;
  cVI2_2DP* m_pChallengeIntro = nullptr;
  cVI2_2DP* m_pTrainingIntro = nullptr;
  cVI2_2DP* m_pHotSeatPanel = nullptr;
  cVI2_2DP* m_pCommentaryPanel = nullptr;
  cVI2_2DP* m_pCommentaryText = nullptr;
  cVI2_2DP* m_pPlayerPanel = nullptr;
  cVI2_2DP* m_pTurnTimer = nullptr;
  cVI2_2DP* m_pRoundTimer = nullptr;
  cVI2_2DP* m_pHotSeatTimer = nullptr;
  cVI2_2DP* m_pWindQEB = nullptr;
  cVI2_2DP* m_pHUD = nullptr;
  cVI2_2DP* m_pPause = nullptr;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pControllerRemapMenu = nullptr;
  cVI2_2DP* m_pControllerRemapList = nullptr;
  cVI2_2DP* m_pQuit = nullptr;
  cVI2_2DP* m_pCraftingPanel = nullptr;
  cVI2_2DP* m_pWeaponsTab = nullptr;
  cVI2_2DP* m_pCraftingTab = nullptr;
  cVI2_2DP* m_pVariations = nullptr;
  // The crafting page's variation list: its rows (the chosen weapon's base
  // and variations) are the craft buttons' weapons.
  cVI2_2DP* m_pCraftVariationList = nullptr;
  cVI2_2DP* m_pCraftButtons[kCraftButtons] = {};
  cVI2_2DP* m_pCraftPanels[kCraftPanels] = {};
  cVI2_2DP* m_pDismantleButtons[kDismantleButtons] = {};
  cVI2_2DP* m_pExitGameDialog = nullptr;
  cVI2_2DP* m_pSurrenderDialog = nullptr;
  cVI2_2DP* m_pRestartGameDialog = nullptr;
  cVI2_2DP* m_pResumeButton = nullptr;
  // Restart, surrender and quit with their dialogs ("TXT_PauseRestart" and
  // "MNU_RestartGameDialog" with "TXT_RestartGameYes" and
  // "TXT_RestartGameNo", and so on); a question without its answers leaves
  // its entry to act at once.
  PauseQuestion m_PauseQuestions[kPauseQuestions] = {};
  cVI2_2DP* m_pChatBox = nullptr;
  cVI2_2DP* m_pChatEntry = nullptr;
  cVI2_2DP* m_pChatMenu = nullptr;
  cVI2_2DP* m_pChatScrollbar = nullptr;
  cVI2_2DP* m_pWeaponElements[kWeaponCells] = {};
  cVI2_2DP* m_pPlayerHealthPanels[kTeamCells] = {};
  cVI2_2DP* m_pPlayerHealthBars[kTeamCells] = {};
  cVI2_2DP* m_pCraftingSlots[kCraftingSlots] = {};
  cVI2_2DP* m_pCraftingCogs[kCraftingSlots] = {};
  cVI2_2DP* m_pCraftingDelays[kCraftingSlots] = {};
  cVI2_2DP* m_pCraftingAmmos[kCraftingSlots] = {};
  cVI2_2DP* m_pCraftingTextures[kCraftingSlots] = {};
  cVI2_2DP* m_pCraftingIngredientFX[kIngredientEffects] = {};
  cVI2_2DP* m_pFocusHighlight = nullptr;
  cVI2_2DP* m_pWeaponName = nullptr;
  cVI2_2DP* m_pCancelButton = nullptr;
  // Each panel cell's ammunition and delay texts ("TXT_AmmoCount_%02u",
  // "TXT_Delay_%02u" for cells 1 to 35), filled from the panel's fields;
  // a scene without them shows the icons alone.
  cVI2_2DP* m_pWeaponAmmos[kPanelCellCount] = {};
  cVI2_2DP* m_pWeaponDelays[kPanelCellCount] = {};
  // The crafting page's figures of the chosen weapon: what crafting it
  // costs against what the team has ("TXT_CraftCostSauce", ...Paste,
  // ...Seeds, ...Tears) and what dismantling it gives back
  // ("TXT_DismantleYieldSauce" and so on); a scene without them shows the
  // buttons alone.
  cVI2_2DP* m_pCraftFigures[kCraftFigures] = {};

  // The HUD state (the machine above).
  int32_t m_iHudState = 0;
  // The weapons panel's own state and slide.
  int32_t m_iWeaponsPanelState = 0;
  float m_fWeaponsPanelShownX = 0.0f;
  float m_fWeaponsPanelTargetX = 0.0f;
  bool m_bWeaponsPanelPlaced = false;
  cVI2_2DP* m_pLastHighlightedCell = nullptr;
  cVI2_2DP* m_pLastCraftedFrom = nullptr;
  // The cell whose weapon the name text shows.
  const cVI2_2DP* m_pNamedCell = nullptr;
  bool m_bPointerMode = false;
  // The team panel: 0 hidden, 1 shown, 2 sliding in, 3 sliding out.
  int32_t m_iTeamPanelState = 1;
  float m_fTeamPanelShownX = 0.0f;
  float m_fTeamPanelTargetX = 0.0f;
  int32_t m_iNumTeams = 0;
  float m_afCellSlots[kTeamCells][2] = {};
  float m_afCellTargets[kTeamCells][2] = {};
  float m_afHealthFractions[kTeamCells] = {};
  float m_fLargestTeamHealth = 0.0f;
  bool m_bHealthPanelSetUp = false;
  bool m_bFractionsChanged = false;
  bool m_bCellsMoving = false;
  // The wind indicator: the floor of the last clamped wind x 10 (1000
  // forces the first update) and the animation it plays.
  float m_fLastWindLevel = 1000.0f;
  // The wind indicator's description, found at its first play (0: not yet).
  uint32_t m_uWindResourceID = 0;
  char m_szWindAnimation[16] = {};
  uint32_t m_uWindRestarts = 0;
  // The turn timer's low-time pulse and the ticks.
  bool m_bLowTimePulseActive = true;
  bool m_bLowTimeTickStarted = false;
  bool m_bHotSeatTickOn = false;
  float m_fLastLowTimeTick = 0.0f;
  float m_fLastHotSeatTick = 0.0f;
  // The last texts put on the timers (a text that stays is not set again).
  char m_szTurnTimerText[8] = {};
  char m_szRoundTimerText[16] = {};
  uint32_t m_uTimerTextsSet = 0;
  // The commentary line: 0 idle, 1 shown, 2 showing, 3 hiding.
  int32_t m_iCommentaryState = 0;
  float m_fCommentaryShownAt = 0.0f;
  float m_fCommentaryDisplayTime = 0.0f;
  // Leaving the match.
  bool m_bQuitStarted = false;
  bool m_bQuitPanelShown = false;
  bool m_bChatShown = false;
  bool m_bChatTyping = false;
  // A scene the pause menu led to (the audio options, the controller
  // remap) stands over the HUD: the item that had the focus when it came
  // up, or the one to be given the focus when it leaves.
  bool m_bCovered = false;
  cVI2_2DP* m_pFocusBeforeCover = nullptr;
  // The pause (bit 0) and back (bit 1) releases still to come of keys
  // pressed while covered.
  uint32_t m_uReleasesToDrop = 0;
  // The controls list's row last told under the focus (its element's id).
  uint32_t m_uNotedControlsRow = 0;
  // The peep whose bindings the controls list shows (no peep: none), and
  // the UI cache's count of changes to its copy that are in effect.
  uint32_t m_uControlsPeep = UINT32_MAX;
  uint32_t m_uControlsEdits = 0;
};
extern UICB_MainGameData gUICB_MainGame_DATA;

// Flags shared with the other scene files and data fields.
extern bool gUICB_bResetRandomGenerator;
extern bool g_bRefreshControlsList;
extern bool g_bFocusControlsMenu;
extern bool g_bReplayHudFade;
extern bool g_bCraftingMode;
extern bool g_bSelectWeaponsTab;

namespace UICB_Scene_MainGame {
// The global id of its scene callback (the flow data's "m_GlobalCallbackID").
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0009u;
inline constexpr const char* kQuitMenu = "MNU_Quit";
// The quit menu's "ON USER 1" (the round is over) and its "ON USER 4" (the
// quit sequence) leave for the round results; the fade and the master menu
// are optional.
inline constexpr cVI2_SceneNeed kNeeds[] = {{kQuitMenu, UICB_SceneSupport::kEvent_User1},
                                            {kQuitMenu, UICB_SceneSupport::kEvent_User4}};

// The HUD states.
enum HudState : int32_t {
  kHudState_Start = 0,
  kHudState_WaitForOpen = 1,
  kHudState_TurnStart = 2,
  kHudState_InTurn = 3,
  kHudState_GadgetDone = 4,
  kHudState_AfterGadget = 5,
  kHudState_TurnEnding = 6,
  kHudState_AfterTurnEnd = 7,
  kHudState_TurnOver = 8,
  kHudState_BetweenTurns = 9,
  kHudState_HotSeatStart = 10,
  kHudState_HotSeat = 11,
  kHudState_RoundOver = 12,
  kHudState_RoundOverWaiting = 13,
};
// The panels slide this far out of view.
inline constexpr float kPanelSlide = 650.0f;
// The commentary panel's animations end at this event time; it starts at
// 18 of its hide animation.
inline constexpr float kCommentaryAnimationEnd = 20.0f;
inline constexpr float kCommentaryStartTime = 18.0f;
inline constexpr const char* kWindResource = "HU_WindIndicator_01.xDesc";
inline constexpr const char* kLowTimeTickSound = "Zarns/HUD/TurnTimeLowTick";
inline constexpr const char* kHotSeatTickSound = "Zarns/HUD/HotseatTick";

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// Every member of the record (and the panel team) back to its start value.
void ResetData();
void Reset();
// The team whose weapons panel is shown: the panel team, or the current
// team when it is -1 and turn statistics exist (-1 without them).
int32_t GetPanelTeam();
// Runs instead of the rest of the update while the cache's quit request is
// set; waits for a flow exception dialog and for the quit animations.
void QuitMatch();
// One update of the state machine.
void UpdateHudState();

// The team health panel, the timers, the wind and the commentary.
void InitTeamHealthPanel();
void ShowTeamPanel();
void HideTeamPanel();
void SlideTeamPanel();
void UpdateTeamHealthFractions();
void SortTeamHealthPanels();
void UpdateTeamHealthPanel();
void UpdateTeamPanelVisibility();
void UpdateTimers();
void SetTimerPulseScale(cVI2_2DP* pText, float f);
void SetTimerPulseColour(cVI2_2DP* pText, float f);
void UpdateWindIndicator();
void UpdateCommentaryPanel();
void ShowHotSeatPanel();
void HideHotSeatPanel();
// A mission's intro panel (training, challenge or campaign by the match's
// type; none in an ordinary match) shows at the round's start; the first
// hot seat or turn start hides it.
void ShowIntroPanel();
void HideIntroPanels();
// The hot-seat flag update of the per-frame panel work.
void UpdateHotSeatFlags();

// The weapons panel and its crafting tab: its states 0 closed, 1 open, 2
// opening and 3 closing, the slide, the cells' equipment, the focus
// highlight and the weapon name, and the input that selects a weapon,
// crafts or toggles the panel. A weapon taken goes to the weapon hot keys'
// pending choice, which the next logic tick applies.
void OpenWeaponsPanel();
void CloseWeaponsPanel(int32_t iTeam);
void ParkWeaponsPanel();
void SlideWeaponsPanel();
void RefreshPanelEquipment();
// The crafting page's weapon (an equipment id): the variation list, the
// craft buttons under it and the dismantle buttons show it and its
// variations from the next refresh on.
void ChooseCraftSelection(int32_t e);
void MakeWeaponCellsClickable();
void UpdateWeaponsPanel();
void UpdateCraftingSlots();
bool IsCraftButtonFocused();
// The weapons panel's button pressed by the user of the last input: true
// when the press counts (see the panel's rules for other teams' presses).
bool DoesPanelPressCount(int32_t iPresserTeam);
// The cell (1 to 40) that shows the equipment, or null.
cVI2_2DP* FindWeaponCell(int32_t iEquip);
// The number of cells refilled by the last refresh (a panel open's work).
uint32_t GetPanelRefreshes();

// The pause menu with its dialogs: shown and hidden with the vignette,
// opened by message 22 (when the cache allows it) or an open request, closed
// by back, 22 or a close request. Offline the in-game clock pauses with it.
void ShowPauseMenu();
void HidePauseMenu();
bool IsPauseDialogOpen();
void OpenPause();
void ClosePause();
void UpdatePauseMenu();
// While a scene the pause menu led to stands over the HUD, the input is
// that scene's: the HUD reads none. As the HUD is the current scene again
// it drops the input released while it was covered and gives the focus
// back to the pause entry that left. True while covered.
bool UpdateCover();
// The pause entries' dialogs: the one shown (null when none), opening one
// (the focus on its "No") and closing it (the focus back on its entry).
UICB_MainGameData::PauseQuestion* FindOpenPauseQuestion();
void OpenPauseQuestion(UICB_MainGameData::PauseQuestion& question);
void ClosePauseQuestion(UICB_MainGameData::PauseQuestion& question);
// The accept and back inputs of the pause entries and their dialogs: true
// when the input was theirs.
bool UpdatePauseQuestions(int32_t iCode);
// The team gives up from the pause menu, offline: a logical change outside
// the input channels, so a replay being recorded keeps it as a record of its
// own. A replay being played makes the recorded surrender in the update of
// the tick it was made in (PlayRecordedSurrender, each update).
void SurrenderFromPause(uint32_t uTeam);
void PlayRecordedSurrender();
// A weapon taken from the weapons panel is the same kind of change: the
// panel's presses reach the UI, not the match's input channels. A replay
// being recorded keeps the choice; a replay being played makes it in the
// update of the tick it was made in (PlayRecordedPanelWeapon, each update).
void PlayRecordedPanelWeapon();
// While the panel is open it holds the turn's input back, and the presses
// that move its focus are recorded as input all the same: a replay being
// played holds the input back in the update of each tick the recording's
// hold started or stopped in (PlayRecordedInputHold, each update), under a
// lock bit of its own.
void PlayRecordedInputHold();
inline constexpr int32_t kRecordedHoldBit = 7;
// The online chat box (only while an online session is active): 32 shows
// and hides it, 27 toggles typing; typing holds the match's input back
// for the typing user's team.
void UpdateChat();
void StartChatTyping(bool bLocal);
void StopChatTyping(bool bLocal);
inline constexpr int32_t kChatOverlayBit = 3;
// The lock-step message buffer's overflow leaves the match.
void UpdateMessageOverflow();
inline constexpr int32_t kLeaveReasonOverflow = 13;
}  // namespace UICB_Scene_MainGame

namespace UICBInterface_ALL_SCENE {
int UICallback_MainGame(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}
