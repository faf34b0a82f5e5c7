// The typed accessors through which the game reads and writes what it keeps
// for a gamer in the save document: every key lives in the gamer's
// "MainData", directly, in a named section or in one of the gamer's sibling
// records ("MainData.SiblingList.Sibling", one local profile each).
//
// Keys may carry a prefix that is never stored: "?" optional (a missing
// entry is E_FAIL, silently, the output keeps its default), "+" required
// (logged and asserted), none (logged). Reads use the live main data and
// hold no lock. Every edit copies the main data under the save lock
// (SaveGame::CloneMainData), changes the copy and writes it back before it
// releases the lock once; a sibling edit holds the lock from the record copy
// to its write-back. No accessor writes a file: the save manager does.
//
// Names that enter the tree (sibling, team, creature, scheme and loadout
// names) are checked with UserDataCache::IsValidName first and refused, with
// a report, when the file could not carry them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/input/Sibling.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace QebPlatform {
class Gamer;
}

namespace SaveGameHelper {

// The gamer whose data the calls below write: the primary local user's
// while one is signed in, else the one set here.
void SetPrimaryGamer(uint64_t uGamerCode);
uint64_t GetPrimaryGamer();

// Whether the primary gamer is in a match: kept for the program's run (the
// save has no key for it).
void SetInMatch(bool bInMatch);
bool IsInMatch();
// The level just played, by its mission record's group name and the match
// type: a training level is kept as "+LastTrainingIndex", a campaign mission
// as "+LastMissionIndex" (the record's "Index"); other kinds keep nothing.
void SetLastPlayed(const char* pszMissionName);
// The theme of the level being played ("LastPlayedTheme").
void SetLastTheme(const char* pszTheme);
// Clears the run state above.
void Clear();

// -- Progress ------------------------------------------------------------------
// Numbered keys: "%d" decimal, "%02u" at least two digits. Every key is
// formatted into a bounded buffer; a key that would not fit is refused
// (E_FAIL, reported) and never read or written.
inline constexpr uint32_t kMaxProgressKey = 128;

// "CampaignInfo": "+Campaign%02uCompleted".
HRESULT GetCampaignCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut);
HRESULT SetCampaignCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue);
// The sibling record's "CampaignList": "CompleteTimeMilliS" of the first
// "Campaign" whose "Name" equals the name byte for byte; 0 when none.
HRESULT GetCampaignCompleteTime(const Sibling& rSibling, const char* pszName, uint32_t& uOut);
void SetCampaignCompleteTime(const Sibling& rSibling, const char* pszName, uint32_t uMilliS);

// "TrainingInfo": "+Training%d.Completed", "+Training%d.MedalTime",
// "+LastTrainingIndex", "+NextTrainingIndex".
HRESULT GetTrainingCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut);
HRESULT SetTrainingCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue);
HRESULT GetTrainingMedalTime(uint64_t uGamerCode, uint32_t uNumber, float& fOut);
HRESULT SetTrainingMedalTime(uint64_t uGamerCode, uint32_t uNumber, float fValue);
HRESULT GetLastTrainingIndex(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetLastTrainingIndex(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetNextTrainingIndex(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetNextTrainingIndex(uint64_t uGamerCode, uint32_t uValue);

// "MissionInfo" itself.
HRESULT GetGoToNextMission(uint64_t uGamerCode, bool& bOut);
HRESULT SetGoToNextMission(uint64_t uGamerCode, bool bValue);
HRESULT GetIsLastMission(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetIsLastMission(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetLastMissionIndex(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetLastMissionIndex(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetNextMissionIndex(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetNextMissionIndex(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetMissionCompleteStatus(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetMissionCompleteStatus(uint64_t uGamerCode, uint32_t uValue);

// One mission's entry "Mission%d" of "MissionInfo", or of
// "BonusMissionsInfo" with the bonus flag. Getters read with "+" for a
// campaign mission and "?" for a bonus one and leave the output as it was
// when the entry is missing; setters always use "+".
HRESULT GetMissionGoldenFleece(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut, bool bBonus);
HRESULT SetMissionGoldenFleece(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue, bool bBonus);
HRESULT GetMissionBestScore(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut, bool bBonus);
HRESULT SetMissionBestScore(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue, bool bBonus);
HRESULT GetMissionSheepSaved(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut, bool bBonus);
HRESULT SetMissionSheepSaved(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue, bool bBonus);
HRESULT GetMissionStars(uint64_t uGamerCode, uint32_t uNumber, float& fOut, bool bBonus);
HRESULT SetMissionStars(uint64_t uGamerCode, uint32_t uNumber, float fValue, bool bBonus);
HRESULT GetMissionPlayed(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut, bool bBonus);
// A missing entry is made as an unlocked bonus mission instead ("Played"
// stays 0).
HRESULT SetMissionPlayed(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue, bool bBonus);
// False (preset) unless the entry holds a "VideoSeen" other than 0.
HRESULT GetMissionVideoSeen(uint64_t uGamerCode, uint32_t uNumber, bool& bOut, bool bBonus);
HRESULT SetMissionVideoSeen(uint64_t uGamerCode, uint32_t uNumber, bool bValue, bool bBonus);
// "?Mission%d.Unlocked" of "BonusMissionsInfo" (output preset 0); the setter
// makes a missing entry with its eight children.
HRESULT GetBonusMissionUnlocked(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut);
HRESULT SetBonusMissionUnlocked(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue);

// Completion by mission record (the missions group's record index): a
// training record by "+Training%d.Completed", a campaign one by
// "+Campaign%02uCompleted" with the record's "Index"; other kinds E_FAIL.
HRESULT GetLevelCompleted(uint64_t uGamerCode, uint32_t uRecord, uint32_t& uOut);
HRESULT SetLevelCompleted(uint64_t uGamerCode, uint32_t uRecord, uint32_t uValue);

// "BonusInfo": "?Bonus%02uCompleted" (output preset 0); the setter makes
// the section and the key.
HRESULT GetBonusCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut);
void SetBonusCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue);
// "Movies": "?WatchedFMV%02u"; the setter only ever sets it.
HRESULT GetWatchedFMV(uint64_t uGamerCode, uint32_t uNumber, bool& bOut);
HRESULT SetWatchedFMV(uint64_t uGamerCode, uint32_t uNumber);
// "StoryBannerStates": "+Banner%d".
HRESULT GetStoryBannerState(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut);
HRESULT SetStoryBannerState(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue);
// "Achievements": one child per unlocked achievement, text "Unlocked".
bool IsAchievementUnlocked(uint64_t uGamerCode, const char* pszName);
void SetAchievementUnlocked(uint64_t uGamerCode, const char* pszName);

// "Rewards": a flag per reward name and "<name>_seen". E_FAIL (silent) when
// the reward has no flag; the seen flag (preset false) is read only when the
// unlocked one was.
HRESULT GetRewardState(uint64_t uGamerCode, const char* pszReward, bool& bUnlocked, bool& bSeen);
void SetRewardState(uint64_t uGamerCode, const char* pszName, bool bFlag);
void SetRewardSeen(uint64_t uGamerCode, const char* pszReward, bool bSeen);

// "Milestones.<name>.Progress".
HRESULT GetMilestoneProgress(uint64_t uGamerCode, const char* pszName, float& fOut);
HRESULT SetMilestoneProgress(uint64_t uGamerCode, const char* pszName, float fValue);

// "ProgressLocks": one unsigned child per lock name; a missing child reads 0
// with success. The setter holds the save lock from the copy to the
// write-back and makes a missing child.
HRESULT GetProgressLock(const QebPlatform::Gamer& rGamer, const char* pszName, uint32_t& uOut);
HRESULT SetProgressLock(const QebPlatform::Gamer& rGamer, const char* pszName, uint32_t uValue);

// "RivalsMetList": "Rival" entries of "low" and "high"; at most
// kMaxRivalsMet, a known pair is not added again. Always 0.
inline constexpr uint32_t kMaxRivalsMet = 40;
HRESULT GetNumRivalsMet(uint64_t uGamerCode, uint32_t& uOut);
HRESULT AddRivalMet(uint64_t uGamerCode, uint32_t uLow, uint32_t uHigh);

// "ActivityFeed": flags named by the caller's key (with its own prefix).
HRESULT GetActivityFeedFlag(uint64_t uGamerCode, const char* pszKey, bool& bOut);
HRESULT SetActivityFeedFlag(uint64_t uGamerCode, const char* pszKey);

// The sheep tallies at the top of the main data.
uint32_t GetSheepCount(uint64_t uGamerCode);
void SetSheepCount(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetSheepDied(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetSheepDied(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetSheepSaved(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetSheepSaved(uint64_t uGamerCode, uint32_t uValue);

// A node two levels below the main data (criterion states): the live node
// a.b.c (names without regard to case), or null. The setter puts a copy of
// the node below a.b in place of the child of its name, making a and b;
// it refuses (E_FAIL, reported) names a key cannot carry (the names come
// from data: a milestone file cannot shape the save's tree).
QebScript::Datum* GetNestedDatum(uint64_t uGamerCode, const char* pszFirst, const char* pszSecond,
                                 const char* pszThird);
HRESULT SetNestedDatum(uint64_t uGamerCode, const char* pszFirst, const char* pszSecond,
                       const QebScript::Datum* pNode);

// One copy of a gamer's main data for every accessor's edit while it lives:
// the save lock is held from the copy until the batch ends, when the copy
// is stored back once if anything was edited (a save pass writes hundreds
// of criterion nodes through one copy, not one copy each). Reads through
// the accessors see the batch's edits. A batch while one is open (of the
// same gamer or another) opens nothing: edits then go their own way.
class MainDataBatch {
 public:
  explicit MainDataBatch(uint64_t uGamerCode);
  ~MainDataBatch();
  MainDataBatch(const MainDataBatch&) = delete;
  MainDataBatch& operator=(const MainDataBatch&) = delete;

 private:
  uint64_t m_uCode;
  bool m_bOwner = false;
};

// The team name of the gamer's profile ("TeamName"); empty when none is
// saved. Setting it marks the gamer's data for writing.
std::string GetTeamName(uint64_t uGamerCode);
void SetTeamName(uint64_t uGamerCode, const char* pszName);

// -- Sibling records -----------------------------------------------------------
// The live record of the sibling, or null (reported when the list holds no
// record of that code).
QebScript::Datum* GetSiblingData(const Sibling& rSibling);
// An editable copy of the record (null when there is none), and its
// write-back. The sibling setters hold the save lock around both, so no
// other edit falls between the copy and the write-back.
void GetSiblingData(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling);
void SetSiblingData(const Sibling& rSibling, const QebScript::Datum* pRecord);
QebScript::Datum* GetSiblingDatum(const Sibling& rSibling, const char* pszName);
uint32_t GetSiblingListCount(const Sibling& rSibling, const char* pszList);
void GetSiblingListItem(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling, uint32_t uIndex,
                        const char* pszList);
uint32_t GetListCount(uint64_t uGamerCode, const char* pszList);
void GetListItem(QebPtr<QebScript::Datum>& rOut, uint64_t uGamerCode, uint32_t uIndex, const char* pszList);
void ResizeSiblingList(const Sibling& rSibling, const char* pszList, const char* pszItem, uint32_t uCount);
void ResizeList(uint64_t uGamerCode, const char* pszList, const char* pszItem, uint32_t uCount);
void SetSiblingListItem(const Sibling& rSibling, uint32_t uPosition, const QebScript::Datum* pItem,
                        const char* pszList, const char* pszItem);
void SetListItem(uint64_t uGamerCode, uint32_t uPosition, const QebScript::Datum* pItem, const char* pszList,
                 const char* pszItem);
HRESULT GetNumber(uint64_t uGamerCode, const char* pszPath, uint32_t& uOut);
HRESULT SetNumber(uint64_t uGamerCode, const char* pszName, uint32_t uValue);

uint32_t GetNumGamers();
uint32_t GetNumSiblings(uint64_t uGamerCode);
Sibling GetSibling(const QebPlatform::Gamer& rGamer, uint32_t uIndex);
// "DefaultSibling"; index -1 when the gamer has none.
Sibling GetDefaultSibling(const QebPlatform::Gamer& rGamer);
void SetDefaultSibling(const Sibling& rSibling);
uint32_t GetFreeSiblingCode(const QebPlatform::Gamer& rGamer);
// Names count up from 1 ("Gui.Stables.NewStableName" with the number); past
// kMaxNewSiblingNumber the sibling is refused (an invalid Sibling).
inline constexpr uint32_t kMaxNewSiblingNumber = 999;
Sibling CreateSibling(const QebPlatform::Gamer& rGamer);
Sibling CopySibling(const Sibling& rSource);
void DeleteSibling(const Sibling& rSibling);
XString GetSiblingName(const Sibling& rSibling);
void SetSiblingName(const Sibling& rSibling, const char* pszName);
bool IsSiblingNameUsed(const QebPlatform::Gamer& rGamer, const char* pszName);

// -- Options and settings --------------------------------------------------------
// Volumes read clamped to 0..1 (0 for a value that is not a number);
// ClampVolume clamps a level so.
float ClampVolume(float fVolume);
float GetMusicVolume(uint64_t uGamerCode);
float GetSoundVolume(uint64_t uGamerCode);
float GetNarrationVolume(uint64_t uGamerCode);
void SetMusicVolume(uint64_t uGamerCode, float fVolume);
void SetSoundVolume(uint64_t uGamerCode, float fVolume);
void SetNarrationVolume(uint64_t uGamerCode, float fVolume);
float GetDefaultMusicVolume();
float GetDefaultSoundVolume();
float GetDefaultNarrationVolume();
uint32_t GetDefaultPadCameraSensitivity();
bool GetDefaultRumbleOnOff();

uint32_t GetPadCameraSensitivity(uint64_t uGamerCode);
void SetPadCameraSensitivity(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetRumbleOnOff(uint64_t uGamerCode, bool& bOut);
HRESULT SetRumbleOnOff(uint64_t uGamerCode, bool bValue);
uint32_t GetCursorSensitivity(uint64_t uGamerCode);
void SetCursorSensitivity(uint64_t uGamerCode, uint32_t uValue);
float GetMouseSensitivity(uint64_t uGamerCode);
void SetMouseSensitivity(uint64_t uGamerCode, float fValue);
uint32_t GetMouseCameraScroll(uint64_t uGamerCode);
void SetMouseCameraScroll(uint64_t uGamerCode, uint32_t uValue);
bool GetSubtitlesOn(const Sibling& rSibling);
void SetSubtitlesOn(const Sibling& rSibling, bool bValue);
uint32_t GetMicMode(uint64_t uGamerCode);
void SetMicMode(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetUserPadLayout(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetUserPadLayout(uint64_t uGamerCode, uint32_t uValue);
uint32_t GetNumReconfigControls(uint64_t uGamerCode);
void SetNumReconfigControls(uint64_t uGamerCode, uint32_t uValue);
bool GetPreOrderVehicles(uint64_t uGamerCode);
void SetPreOrderVehicles(uint64_t uGamerCode, bool bValue);
bool GetPreOrderWeapons(uint64_t uGamerCode);
void SetPreOrderWeapons(uint64_t uGamerCode, bool bValue);
bool GetSeenControlLayoutDialog(uint64_t uGamerCode);
void SetSeenControlLayoutDialog(uint64_t uGamerCode);
bool GetSeenWelcomeDialog(uint64_t uGamerCode);
void SetSeenWelcomeDialog(uint64_t uGamerCode);
bool GetIntroCompleted(uint64_t uGamerCode);
void SetIntroCompleted(uint64_t uGamerCode, bool bValue);
bool GetConfirmedIntro(uint64_t uGamerCode);
void SetConfirmedIntro(uint64_t uGamerCode, bool bValue);
HRESULT GetTotalStartCount(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetTotalStartCount(uint64_t uGamerCode, uint32_t uValue);
uint32_t GetHighestDLCAdvertIndex(uint64_t uGamerCode);
void SetHighestDLCAdvertIndex(uint64_t uGamerCode, uint32_t uValue);

bool GetSteamDownloadOn(const Sibling& rSibling);
void SetSteamDownloadOn(const Sibling& rSibling, bool bValue);
bool GetTutorialBoxesOn(const Sibling& rSibling);
void SetTutorialBoxesOn(const Sibling& rSibling, bool bValue);
// A copy of the record's "Binder" when it has children; else null and
// E_FAIL.
HRESULT GetBinder(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling);
void SetBinder(const Sibling& rSibling, const QebScript::Datum* pBinder);

// "TwitchUserData". The password is never kept in the save: the setter
// stores the user name only and the getter gives an empty password.
HRESULT GetTwitchActivated(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetTwitchActivated(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetTwitchCredentials(uint64_t uGamerCode, XString& rUserName, XString& rPassword);
HRESULT SetTwitchCredentials(uint64_t uGamerCode, const char* pszUserName, const char* pszPassword);
HRESULT GetTwitchStreamSettings(uint64_t uGamerCode, uint32_t& uFramerate, uint32_t& uQuality,
                                uint32_t& uCompression, uint32_t& uBandwidth);
HRESULT SetTwitchStreamSettings(uint64_t uGamerCode, uint32_t uFramerate, uint32_t uQuality, uint32_t uCompression,
                                uint32_t uBandwidth);
HRESULT GetTwitchCapability(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetTwitchCapability(uint64_t uGamerCode, uint32_t uValue);
HRESULT GetTwitchWebcamDeviceId(uint64_t uGamerCode, XString& rOut);
HRESULT SetTwitchWebcamDeviceId(uint64_t uGamerCode, const char* pszId);
HRESULT GetTwitchFlipWebcam(uint64_t uGamerCode, uint32_t& uOut);
HRESULT SetTwitchFlipWebcam(uint64_t uGamerCode, uint32_t uValue);

// "SystemSpecs": an empty text when missing; an entry keeps its first text.
void GetSystemSpec(XString& rOut, uint64_t uGamerCode, const char* pszName);
void SetSystemSpec(uint64_t uGamerCode, const char* pszName, const char* pszText);

void ResetOptionsToDefaults(uint64_t uGamerCode);
// Music at 0.1 and both introduction flags set.
void SkipIntro(const Sibling& rSibling);

// -- Teams, loadouts and schemes ---------------------------------------------------
// Saved teams ("UserTeamList"): null for a sibling of gamer code 0 (the
// count untouched), else one record per entry. A "ZarnList" with fewer than
// eight creatures reads empty names for the missing ones.
std::unique_ptr<UserTeam[]> GetUserTeams(const Sibling& rSibling, uint32_t& uCount);
std::unique_ptr<UserTeam[]> LoadUserTeams(uint64_t uGamerCode, uint32_t& uCount);
// Stores the team under its pending new name, or its current one, in place
// of every entry of its current name (appended when there is none). A team
// or creature name the file could not carry is refused with a report.
void SaveUserTeam(const Sibling& rSibling, const UserTeam* pTeam);
// Removes every entry of that name.
void DeleteUserTeam(const Sibling& rSibling, const char* pszName);
// The saved-team manager's access to the save data through the accessors
// above (reading, writing and deleting team blocks, the last active team
// and the reward flags); the caller adds the hooks of the layers above.
UserTeamMan::SaveAccess GetUserTeamSaveAccess();
// A template team's name (byte for byte) or a random creature name.
bool IsReservedTeamName(const char* pszName);
bool IsReservedZarnName(const char* pszName);
bool GetUsesRewardBazooka(uint64_t uGamerCode);
bool GetUsesRewardGrenade(uint64_t uGamerCode);
HRESULT SetUsesRewardBazooka(uint64_t uGamerCode, bool bUses);
HRESULT SetUsesRewardGrenade(uint64_t uGamerCode, bool bUses);
XString GetLastActiveTeam(const Sibling& rSibling);
void SetLastActiveTeam(const Sibling& rSibling, const char* pszName);

// Loadouts: the sibling record's "LoadoutList" of "Loadout" entries.
uint32_t GetNumLoadouts(const Sibling& rSibling);
void GetLoadout(QebPtr<QebScript::Datum>& rOut, const Sibling& rSibling, uint32_t uIndex);
void SetLoadout(const Sibling& rSibling, uint32_t uPosition, const QebScript::Datum* pLoadout);
void SetNumLoadouts(const Sibling& rSibling, uint32_t uCount);
XString GetLoadoutName(const QebScript::Datum* pLoadout);
void SetLoadoutName(QebScript::Datum* pLoadout, const char* pszName);
// Creature slots of a loadout ("ZarnList"); a slot past kMaxLoadoutZarns is
// refused with a report.
inline constexpr uint32_t kMaxLoadoutZarns = 64;
uint32_t GetLoadoutZarnRef(const QebScript::Datum* pLoadout, uint32_t uIndex);
void SetLoadoutZarnRef(QebScript::Datum* pLoadout, uint32_t uIndex, uint32_t uRef);
uint32_t GetCurrentLoadout(const Sibling& rSibling);
void SetCurrentLoadout(const Sibling& rSibling, uint32_t uLoadout);
XString GetClassUnlockOrder(const Sibling& rSibling);
void SetClassUnlockOrder(const Sibling& rSibling, const char* pszOrder);

// The player's own schemes: the main data's "SchemeList" of "Scheme" nodes.
uint32_t GetNumSchemes(uint64_t uGamerCode);
void GetScheme(QebPtr<QebScript::Datum>& rOut, uint64_t uGamerCode, uint32_t uIndex);
void SetScheme(uint64_t uGamerCode, uint32_t uPosition, const QebScript::Datum* pScheme);
void SetNumSchemes(uint64_t uGamerCode, uint32_t uCount);
void GetSchemeIdent(const QebScript::Datum* pScheme, XString& rOut);
void SetSchemeIdent(QebScript::Datum* pScheme, const char* pszIdent);

// The last deathmatch set-up ("LastDeathMatchScheme"), as stored. The
// scheme list turns it into a scheme (SchemeMan's save side).
struct DeathMatchSetup {
  XString Name;
  uint32_t uRoundTime = 0;
  uint32_t uTurnTime = 0;
  uint32_t uRoundsToWin = 0;
  uint32_t uTeleportIn = 0;
};
// Success only when the node and all five entries read, each below 256.
HRESULT GetLastDeathMatchSetup(uint64_t uGamerCode, DeathMatchSetup& rOut);
// Writes the five entries (each its low 8 bits) into the existing node, or
// appends a new node with them.
void SetLastDeathMatchSetup(uint64_t uGamerCode, const DeathMatchSetup& rSetup);

// "LastPlayedTheme", "china" when missing.
XString GetLastPlayedTheme(XString& rOut, uint64_t uGamerCode);
HRESULT SetLastPlayedTheme(uint64_t uGamerCode, const char* pszTheme);

// Hands the pad layout, bindings and default sibling accessors to the user
// manager, which then loads each profile's saved bindings and scheme.
void InstallUserSaveHooks();

}  // namespace SaveGameHelper
