// The front-end data cache: the blackboard that the front end, the match
// flow and the HUD share.
//
// An engine service that the game flow creates at boot; one instance at a
// time, reached through GetInstance. Readers and writers reach most fields
// directly; the cache itself does little work. It holds the loading state of
// the match being entered (states 4 and 5 raise and lower the game clock's
// loading pause), the six lobby slots with their guest numbers, rounds won
// per team, the mission values (texts, medal target times, failure title),
// the flags through which the match flow and the front end signal each
// other, and the poser scenes that preview a creature holding a weapon.
//
// None of this is logical state: the match flow decides from it only at
// points where its own logical state fixes the value (see BaseRoundLogic),
// so a restored round reads the same values as the original did.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/input/UserTeam.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsogl/XDisplaySettings.h"

class RLGRules;
class Scheme;
class cRM_Scene;
namespace QebScript {
class Datum;
}

inline constexpr GUID CLSID_NUI_Cache = {
    0xA23291B2, 0x9381, 0x4DD4, {0xB9, 0x54, 0x3A, 0x64, 0x82, 0x13, 0x72, 0x69}};

inline constexpr uint32_t NETSETUP_MAX_LOBBY_PLAYERS = 6;

// The run-time numbers of the object id types the cache reads.
struct NUI_CacheXIDTypes {
  uint16_t m_GameUser = 13002;
  uint16_t m_GameTeam = 13007;
  uint16_t m_GameGamerId = 13017;
  uint16_t m_GameOfflineLobbyUser = 13026;
  uint16_t m_GameLeaderboardEntry = 13027;
  uint16_t m_Texture = 9003;
};

class NUI_Cache : public Service {
  QEB_DECLARE_CLASS_RECORD(NUI_Cache, XServiceClass)

 public:
  // The cache's own empty lobby slot.
  static constexpr int32_t kNoPeep = -1;
  // The engine's invalid id (no poser scene, no picture).
  static constexpr uint32_t kInvalidID = 0xFFFFFFFFu;
  // Picture of a gamer without one of their own.
  static constexpr uint32_t kDefaultGamerPicture = 141;

  enum LoadingState : uint32_t {
    kLoading_Idle = 0,
    kLoading_Started = 1,
    kLoading_Match = 2,
    kLoading_WaitRound = 3,
    kLoading_FadingOut = 4,
    kLoading_Loaded = 5,
  };

  // One per equipment, made on demand and never freed by the cache.
  struct Poser {
    int32_t m_Equipment = 0;
    std::string m_ResourceMesh;
    std::string m_DrawAnim;
    std::string m_HoldIdleAnim;
    std::string m_HoldAnim;
    std::string m_AimAnim;
    std::string m_AttachmentPoint;
  };
  // The values the settings screens edit before they are applied and saved
  // (volumes, camera, rumble, subtitles, reward weapons, bonus content and
  // graphics), with their defaults.
  struct Options {
    float m_MusicVolume = 1.0f;
    float m_SoundVolume = 1.0f;
    // The speech level (saved as the narration volume).
    float m_NarrationVolume = 1.0f;
    uint32_t m_PadCameraSensitivity = 4;
    bool m_bRumble = true;
    bool m_bRewardBazooka = true;
    bool m_bRewardGrenade = true;
    bool m_bSubtitles = true;
    bool m_bPreOrderWeapons = true;
    bool m_bPreOrderVehicles = true;
    uint32_t m_AntiAliasingMode = 0;  // 0 none, 1 FXAA
    uint32_t m_ParticleDetail = 1;
    uint32_t m_SkyAndWindDetail = 1;
    uint32_t m_WaterDetail = 1;
    uint32_t m_Blur = 1;
    bool m_bVSync = false;
    bool m_bBloom = true;
    bool m_bFullScreen = true;
  };
  // The pad camera sensitivity the options offer: 1 to this.
  static constexpr uint32_t kMaxPadCameraSensitivity = 10;
  // The controller kinds the key-binding screen edits (2: none).
  static constexpr uint32_t kKeyBindingController_None = 2;

  // The key-binding copy the controls screen edits (a "Binder" tree, one
  // child per action, named by its channel) and the controller kind it
  // edits (m_KeyBindingController: 0 keyboard, 1 gamepad, 2 none).
  // BeginKeyBindingEdit takes a fresh copy of the primary player's saved
  // bindings, or of the defaults of a fresh binder when none are saved (no
  // copy without an active primary player).
  QebScript::Datum* GetKeyBindingEdit() const { return m_KeyBindingEdit.Get(); }
  // The same copy and controller kind as the remap screen reads them.
  QebScript::Datum* GetRemapControlMap() const { return m_KeyBindingEdit.Get(); }
  uint32_t GetRemapControllerType() const { return m_KeyBindingController; }
  void BeginKeyBindingEdit();
  // The copy becomes the given bindings (a "Binder" tree; null: none).
  void SetKeyBindingEdit(QebPtr<QebScript::Datum> pBindings);
  // Counts the changes made to the copy (a remap written, the defaults
  // restored): a screen that keeps the count it saw when it took the copy
  // knows whether there is anything to put into effect.
  void NoteKeyBindingEdited() { ++m_uKeyBindingEdits; }
  uint32_t GetKeyBindingEdits() const { return m_uKeyBindingEdits; }
  // A copy exists, the controller kind is one and no remappable action is
  // left unresolved for it (no key for the keyboard, "DUPLICATE" on the
  // pad).
  bool AreKeyBindingsComplete() const;
  // The first remappable action of the copy left unresolved for the edited
  // controller kind; null when none is (or without a copy or a kind).
  const QebScript::Datum* FindUnboundKeyBinding() const;
  // Every action of the copy takes its default binding of the primary
  // player's layout for the edited controller kind.
  void RestoreDefaultBindings();
  // The copy goes to the primary player's binder and into the save data,
  // and a save starts; false (nothing changed) without a copy.
  bool SaveKeyBindings();
  // The copy as the bindings of the peep in a running match: a signed-in
  // player's go into its save data and a save starts; the peep's binder
  // takes them at once when it is in use (a profile peep sitting out the
  // turn has none until its team plays, and then takes the saved ones), a
  // peep without a save keeps them in its binder for the match. Nothing
  // for a playback's peep. False (nothing changed) without a copy or a
  // peep.
  bool CommitKeyBindingsInMatch(uint32_t uPeep);

  // The team edited in the front end (m_EditTeam) over the primary
  // player's saved team of its shown name (nothing stored when the player
  // has none of that name), then saved. A pending new name then becomes
  // the edited copy's name (the stored copy keeps the old one) and its
  // pending and changed marks are lowered.
  void CommitEditTeam();
  // The edit team becomes a copy of the team.
  void SetEditTeam(const UserTeam& team) { m_EditTeam = team; }

  struct PoserScene {
    uint32_t m_NameHash;
    const char* m_pszName;  // the poser record's mesh name, not owned
    uint32_t m_SceneID;
  };

  // The engine creates the cache by class; the first one becomes the
  // instance (a second reports "m_pInstance == nullptr && \"NUI_Cache
  // already exists!\"" and stays aside). Construction ends with Reset.
  NUI_Cache();
  ~NUI_Cache() override;

  // Makes a cache outside the engine's task manager (kept until Destroy);
  // reports and keeps the old one when one exists.
  static NUI_Cache* Create();
  // Drops the cache made by Create and disconnects whichever cache is the
  // instance from the game flow.
  static void Destroy();
  static NUI_Cache* GetInstance() { return m_pInstance; }
  // The display settings the video options leave, kept before they ask for
  // a change so that a later screen can go back to them.
  void KeepPreviousDisplaySettings(const XDisplaySettings& rSettings) { m_DisplaySettings = rSettings; }
  const XDisplaySettings& GetPreviousDisplaySettings() const { return m_DisplaySettings; }

  // Reset: the match values, a default edit team, every lobby slot and
  // guest number empty, no key-binding copy, no landscape preview.
  // ResetMatchValues: the values a match leaves behind.
  void Reset();
  void ResetMatchValues();
  void ResetMatchValuesAgain() { ResetMatchValues(); }

  void SetInitialLoadingState() { SetLoadingState(kLoading_Started); }
  // State 4 raises and state 5 lowers the game clock's loading pause.
  void SetLoadingState(uint32_t uState);
  void AdvanceLoadingState() { SetLoadingState(m_LoadingState + 1); }
  uint32_t GetLoadingState() const { return m_LoadingState; }
  bool HasMissionLoadFinished() const {
    return m_LoadingState == kLoading_Idle || m_LoadingState == kLoading_Loaded;
  }
  bool IsGameLogicActive() const { return m_bGameLogicActive; }
  // The in-game interface is shown; off while an instant replay plays.
  void SetInGameShown(bool bShown) { m_bInGameShown = bShown; }
  bool IsInGameShown() const { return m_bInGameShown; }

  // The in-match pause menu (bit 1 of the network game's pause mask).
  void Pause();
  void Unpause();

  // Slots outside 0..5 give the empty value and store nothing.
  int32_t GetLobbyPeep(uint32_t uSlot) const;
  void SetLobbyPeep(uint32_t uSlot, int32_t iPeep);
  int32_t GetGuestNumber(uint32_t uPlayerIndex) const;
  void SetGuestNumber(uint32_t uPlayerIndex, int32_t iNumber);
  // Moves each peep down at most one slot into an empty slot before it.
  void CompactLobbySlots();
  // The lobby scenes' name for closing the gap a departed player leaves.
  void CompactLobbyPeeps() { CompactLobbySlots(); }
  // Nothing without the lobby service. Otherwise the front end's option
  // table with the first player-count entry, scheme 0 unmodified, slots
  // 1..5 emptied (their active peeps released; slot 0 keeps the primary
  // player), every guest number emptied and the lobby's player names and
  // pending players cleared.
  void ResetLobby();

  // The settings screens' values, edited in place until applied.
  Options& GetOptions() { return m_Options; }
  const Options& GetOptions() const { return m_Options; }
  // Puts the controller options into effect: the vibration switch goes to
  // the pad interaction manager when one exists (a manager made later takes
  // it from the cache as it starts).
  void ApplyPadOptions() const;
  // With bSave: the cached options go into the primary user's save data
  // through the save accessors (reported as "userToken.IsValid()" and not
  // stored without an active primary user) and the reward weapon flags
  // into that user's team. Then, in every case, the music, effects and
  // speech levels go to the audio output (the master level kept), the
  // controller options and the graphics options take effect
  // (ApplyGraphicsOptions).
  void ApplySettings(bool bSave);
  // The graphics options into effect, each where its service exists: the
  // anti-alias mode, the particle amount (1.0 for option 1, else 0.3), sky
  // box and wind particles (on for option 1), water quality (high for 1)
  // and bloom; the application's options take them too and its
  // configuration is written.
  void ApplyGraphicsOptions();
  // The peep's saved options into the cache: the three levels, the pad
  // camera sensitivity, rumble, subtitles, the pre-order flags and the
  // reward weapon flags of its team; then the graphics options from the
  // application (reported as "pGameApp != NULL" without one) and the full
  // screen and v-sync flags of the running display. A peep that is not
  // active is reported ("userToken.IsValid()") and nothing is read.
  void LoadSettings(uint32_t uPeep);
  // LoadSettings for the primary user, and a fresh key-binding copy of its
  // bindings (the controls screens edit it).
  void LoadUserSettings();
  // The graphics options as the program runs: the application's options
  // and the running display's full-screen and v-sync flags (each where it
  // exists). The cache starts with them.
  void ReadGraphicsOptions();

  int32_t GetRoundsWon(uint32_t uTeam) const;
  void SetRoundsWon(uint32_t uTeam, int32_t iRounds);
  void ClearRoundsWon();

  // What the results screen shows for a team: its award's image and text
  // key (the no-award image and a blank key when it took none).
  struct TeamAward {
    uint16_t m_uImageId = 141;
    std::string m_TextKey;
  };
  const TeamAward& GetTeamAward(uint32_t uTeam) const;
  void SetTeamAward(uint32_t uTeam, uint16_t uImageId, const std::string& strTextKey);

  // A team's numbers as its round finished (total health, kills, damage
  // dealt), kept for the results screen: the round's statistics go with
  // the round, before its results come up. A round that did not finish (a
  // match quit before its end) keeps none; a new round or match lets the
  // kept rows go.
  struct TeamResult {
    int32_t m_Health = 0;
    int32_t m_Kills = 0;
    int32_t m_DamageDealt = 0;
  };
  void KeepTeamResult(uint32_t uTeam, const TeamResult& result);
  // The team's kept numbers; null when none were kept (or outside 0..5).
  const TeamResult* FindTeamResult(uint32_t uTeam) const;
  void ClearTeamResults();

  uint32_t GetCurrentMissionID() const { return m_CurrentMissionID; }
  // The mission screens' online best-time and rank requests: each 0 idle,
  // 1 requested, 2 refused; and the one flag both share while a request runs.
  int32_t GetMissionTimeRequest() const { return m_MissionTimeRequest; }
  void SetMissionTimeRequest(int32_t iState) { m_MissionTimeRequest = iState; }
  int32_t GetMissionScoreRequest() const { return m_MissionScoreRequest; }
  void SetMissionScoreRequest(int32_t iState) { m_MissionScoreRequest = iState; }
  // The debug menu gave every team all weapons in this match (a match's
  // arsenal is filled once; cleared with the match values).
  bool IsDebugArsenalFilled() const { return m_bDebugArsenalFilled; }
  void SetDebugArsenalFilled(bool bFilled) { m_bDebugArsenalFilled = bFilled; }
  bool IsLeaderboardRequestPending() const { return m_bLeaderboardRequestPending; }
  void SetLeaderboardRequestPending(bool bPending) { m_bLeaderboardRequestPending = bPending; }
  void SetCurrentMissionID(uint32_t uMission) { m_CurrentMissionID = uMission; }
  std::string GetMissionText() const { return m_MissionText; }
  void SetMissionText(const std::string& strText) { m_MissionText = strText; }
  std::string GetMissionName() const { return m_MissionName; }
  void SetMissionName(const std::string& strName) { m_MissionName = strName; }
  // A level script's "End Mission" with FailMission: the mission counts as
  // failed, for the reason given when there is one.
  void SetMissionFailed(bool bFailed) { m_bMissionFailed = bFailed; }
  bool IsMissionFailed() const { return m_bMissionFailed; }
  void SetFailReason(const std::string& strReason) { m_FailReason = strReason; }
  const std::string& GetFailReason() const { return m_FailReason; }
  void SetFailureTitle(const std::string& strTitle) { m_FailureTitle = strTitle; }
  // The message token the end of a mission shows (the failure title).
  const std::string& GetMissionEndMessage() const { return m_FailureTitle; }

  // Posers: a record of the equipment's "Poser" data (nothing without it),
  // with a scene of the UI resource system for its mesh. A missing
  // "ResourceMesh" is reported and leaves the record without mesh or scene.
  // No screen of this build previews posers: nothing calls CachePoser.
  void CachePoser(int32_t iEquipment);
  const Poser* FindPoser(int32_t iEquipment) const;
  // An instance of the mesh's graphical resource shown by the UI resource
  // system's scene of that name (a new one, marked as made, when there is
  // none); a failed instance or scene adds no record. The name must outlive
  // the record (the poser record's own copy).
  void CreatePoserScene(const char* pszMeshName);
  bool HasPoserScene(const char* pszName) const;
  uint32_t GetPoserSceneID(const char* pszName) const;
  // Each recorded scene still present lets its content go and is
  // destroyed; the poser records stay.
  void ReleasePoserScenes();
  // h = h * 33 XOR byte (unsigned), from 5381.
  static uint32_t HashPoserName(const char* pszName);
  const std::vector<PoserScene>& GetPoserScenes() const { return m_PoserScenes; }
  // The same list as the front end's named resources.
  bool HasCachedResource(const char* pszName) const { return HasPoserScene(pszName); }
  uint32_t GetCachedResourceID(const char* pszName) const { return GetPoserSceneID(pszName); }

  // The run-time numbers of the object id types the cache reads. The object
  // id registry is not built yet: until it sets them, teams are type 1 and
  // pictures carry type 0.
  using XIDTypes = NUI_CacheXIDTypes;
  static void SetXIDTypes(const XIDTypes& rTypes) { s_XIDTypes = rTypes; }
  static const XIDTypes& GetXIDTypes() { return s_XIDTypes; }
  static uint32_t MakeXID(uint16_t uType, uint16_t uIndex) { return (uint32_t{uType} << 16) | uIndex; }

  // The data refresh the cache raises when its cached data was rebuilt;
  // the UI's cache monitor reads and clears it.
  void RequestRefresh() { m_bRefresh = 1; }
  // The flag byte and the partial-match byte (1 while a matchmaking search
  // has found at least two players but not all) the activators answer.
  bool GetActivatorFlag() const { return m_bActivatorFlag != 0; }
  uint8_t GetActivatorValue() const { return m_uPartialMatch; }
  void SetActivatorValue(uint8_t uPartialMatch) { m_uPartialMatch = uPartialMatch; }
  // The connected state last seen of pads 0 to 9 (the pad monitor's).
  static constexpr uint32_t kNumPadStates = 10;

  // The picture of the gamer behind an owner id (16-bit index, 16-bit type):
  // a picture id of the texture type.
  uint32_t GetGamerPictureID(uint32_t uOwnerId) const;
  // True when a gamer of the platform portal is banned; no portal here.
  bool AnyPortalGamerHasBan() const { return false; }

  // Fields, in the order the front end knows them.
  std::string m_EnteredTeamName;
  uint32_t m_LoadingState = kLoading_Idle;
  bool m_bPaused = false;
  bool m_bLeaveMatch = false;
  uint8_t m_Unused0 = 0;
  bool m_bReplayPlaying = false;
  bool m_bQuitRequested = false;
  bool m_bRoundReady = false;
  bool m_bGameLogicActive = false;
  bool m_bInGameShown = true;
  bool m_bMissionFailed = false;
  std::string m_FailReason;
  uint8_t m_Unused1 = 0;
  bool m_bNewRoundPending = false;
  bool m_bTurnStarted = false;
  bool m_bRoundFinished = false;
  bool m_bRoundResultsShown = false;
  // The match's HUD has been shown (its round ends through the HUD's quit
  // panel into the round results), and a mission round's end waits for
  // those results: raised by the round as its end is saved, lowered as the
  // results leave, so that a failed run given up there can still restart.
  bool m_bMatchHudShown = false;
  bool m_bRoundResultsAwaited = false;
  // The game flow leaves the match by itself (an "?AutoExec" run, which
  // exits once its match is over): the round results do not wait for a
  // click.
  bool m_bUnattendedQuit = false;
  bool m_bHideZarnHUD = false;
  bool m_bLeaderboardRequestPending = false;
  bool m_bDebugArsenalFilled = false;
  bool m_bSignedOut = false;
  // The front end's permission to enter the results screen: the platform
  // may withdraw it during a match; every match starts with it given.
  bool m_bResultsAllowed = true;
  bool m_bPlatformPromptInGame = false;
  bool m_bReplayIdle = true;
  // While set the lobby's voice-mute tests answer muted; the loading
  // screens clear it.
  bool m_bMuteAllVoices = false;
  int32_t m_MissionTimeRequest = 0;
  int32_t m_MissionScoreRequest = 0;
  int32_t m_MissionNumber = 0;
  std::string m_MissionText;
  std::string m_MissionName;
  uint32_t m_CurrentMissionID = 0;
  int32_t m_RoundsWon[NETSETUP_MAX_LOBBY_PLAYERS] = {};
  TeamAward m_TeamAwards[NETSETUP_MAX_LOBBY_PLAYERS];
  std::optional<TeamResult> m_TeamResults[NETSETUP_MAX_LOBBY_PLAYERS];
  std::string m_FailureTitle;
  float m_GoldTime = 1.0f;
  float m_SilverTime = 10.0f;
  float m_BronzeTime = 3600.0f;
  int32_t m_CraftPreviewEquipment = 1;
  std::unique_ptr<Scheme> m_pScheme;  // built and destroyed with the cache
  UserTeam m_EditTeam;
  std::unique_ptr<RLGRules> m_pEditLandscapeRules;
  uint32_t m_LobbyListSortMode = 0;
  std::vector<PoserScene> m_PoserScenes;
  std::vector<std::unique_ptr<Poser>> m_Posers;
  int32_t m_LobbyPeeps[NETSETUP_MAX_LOBBY_PLAYERS] = {};
  int32_t m_LobbyGuestNumbers[NETSETUP_MAX_LOBBY_PLAYERS] = {};
  Options m_Options;
  bool m_bLobbyShort = false;
  bool m_bMatchSearchActive = false;
  uint8_t m_Unused2 = 0;
  bool m_bDisplayChanged = false;
  // The platform's invitation dialog is up (its buttons lower it).
  bool m_bInviteDialogShown = false;
  // The round logic, not a loading scene, steps the loading states of the
  // match being entered.
  bool m_bRoundDrivesLoading = false;

 private:
  // Written only through SetKeyBindingEdit: the rows that show it answer
  // nothing while there is none, and are asked again when it changes.
  QebPtr<QebScript::Datum> m_KeyBindingEdit;

 public:
  uint32_t m_KeyBindingController = 0;
  uint32_t m_uKeyBindingEdits = 0;
  XDisplaySettings m_DisplaySettings;
  uint32_t m_Unused3 = 0;
  uint32_t m_Unused4 = 0;
  uint16_t m_Unused5 = 0;
  cRM_Scene* m_LandscapePreviewScene = nullptr;
  // The preview picture of the user level chosen in the landscape
  // settings ("userLevels:/<id>.png"), replaced at each choice; 0 before
  // the first. Held by its resource id, which the resource system still
  // answers for (with none) after it has let the resource go.
  uint32_t m_uUserLevelPreviewID = 0;
  uint8_t m_bRefresh = 0;
  uint8_t m_bActivatorFlag = 0;
  uint8_t m_uPartialMatch = 0;
  bool m_bPadConnected[kNumPadStates] = {};

  // The random landscape's rules that the lobby's settings screen edits
  // before they are generated.
  RLGRules& GetLandscapeRules();

 private:
  static uint32_t Picture(uint32_t uNumber) {
    return MakeXID(s_XIDTypes.m_Texture, static_cast<uint16_t>(uNumber));
  }

  static inline XIDTypes s_XIDTypes;
  static inline NUI_Cache* m_pInstance = nullptr;
  static inline QebPtr<NUI_Cache> s_pCreated;
};
