// The primary user's match-related save data, as the match flow writes it:
// whether a match is in progress, the last level played and the last theme
// played; the training levels completed with their best (medal) times, and
// the campaign and challenge levels completed.
//
// Kept per gamer (by 64-bit gamer code) beside the save manager's data
// trees; the fields join the saved file when the save-data format does.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "qeb/xbase/QebDefs.h"

class Sibling;
namespace QebPlatform {
class Gamer;
}
namespace QebScript {
class Datum;
}

class SaveGameHelper {
 public:
  struct MatchData {
    bool m_bInMatch = false;
    uint32_t m_LastPlayedMission = 0;
    uint32_t m_LastPlayedType = 0;
    uint32_t m_LastPlayedCount = 0;
    std::string m_LastTheme;
    std::map<uint32_t, float> m_TrainingTimes;  // completed training levels: best time
    std::set<uint32_t> m_CampaignCompleted;
    std::set<uint32_t> m_ChallengesCompleted;
    // The "Rewards" flags: one per reward name, and "<name>_seen".
    std::map<std::string, bool> m_RewardFlags;
  };

  // The gamer whose data the calls below write: the primary local user's
  // while one is signed in, else the one set here.
  static void SetPrimaryGamer(uint64_t uGamerCode);
  static uint64_t GetPrimaryGamer();

  static void SetInMatch(bool bInMatch);
  // The level just played: the mission id and the match type.
  static void SetLastPlayed(uint32_t uMission, uint32_t uType);
  static void SetLastTheme(const char* pszTheme);

  // A training (timed) level completed in fTimeSecs: the level counts as
  // completed, and its medal time is the better of the kept one and this.
  static void RecordTrainingResult(uint32_t uMission, float fTimeSecs);
  static bool GetTrainingCompleted(uint32_t uMission);
  // The best time of a completed training level; -1 when not completed.
  static float GetTrainingMedalTime(uint32_t uMission);
  static void SetCampaignCompleted(uint32_t uMission);
  static bool GetCampaignCompleted(uint32_t uMission);
  static void SetChallengeCompleted(uint32_t uMission);
  static bool GetChallengeCompleted(uint32_t uMission);

  // A reward's saved flags: unlocked, and seen (false unless saved). Fails
  // (E_FAIL) when the gamer has no entry for the reward; the seen flag is
  // read only when the unlocked one was.
  static HRESULT GetRewardState(uint64_t uGamerCode, const char* pszReward, bool& bUnlocked, bool& bSeen);
  static void SetRewardState(uint64_t uGamerCode, const char* pszReward, bool bUnlocked);
  // Writes the flag "<name>_seen".
  static void SetRewardSeen(uint64_t uGamerCode, const char* pszReward, bool bSeen);

  // A gamer's saved sound levels, 0 to 1, kept in the gamer's save-data
  // tree under the options "+MusicVolume", "+SoundVolume" and
  // "+NarrationVolume" (the tree holds the names without the mark). A level
  // never saved reads as the default, 1. Getting and setting a level needs
  // the save manager (without it, reads give the default and writes are
  // dropped); a level outside 0..1 or not a number is saved clamped (0 for
  // not a number).
  static constexpr float kDefaultVolume = 1.0f;
  static float GetOptionVolume(uint64_t uGamerCode, const char* pszKey);
  static void SetOptionVolume(uint64_t uGamerCode, const char* pszKey, float fLevel);
  static float GetNarrationVolume(uint64_t uGamerCode) {
    return GetOptionVolume(uGamerCode, "+NarrationVolume");
  }
  static void SetNarrationVolume(uint64_t uGamerCode, float fLevel) {
    SetOptionVolume(uGamerCode, "+NarrationVolume", fLevel);
  }
  // Writes the default values into the gamer's sound levels.
  static void ResetOptionVolumes(uint64_t uGamerCode);

  // A profile's saved input: its "Binder" node, as a new counted reference
  // to a copy, or null when its gamer has no data, no "Binder" node or an
  // empty one; and its control scheme ("UserPadLayout": false and the out
  // value untouched when none is saved).
  static QebScript::Datum* GetSiblingBindings(const Sibling& rSibling);
  static bool GetUserPadLayout(uint64_t uGamerCode, uint32_t* pLayout);
  static void SetUserPadLayout(uint64_t uGamerCode, uint32_t uLayout);
  // The profile a gamer plays with unless told otherwise ("DefaultSibling",
  // a profile index). Our save data holds one profile a gamer, so a gamer
  // who never stored one plays with the first (index 0); a stored index
  // that is not a number from 0 to 255 reads as that too.
  static Sibling GetDefaultSibling(const QebPlatform::Gamer& rGamer);
  // The team name of the gamer's profile ("TeamName"); empty when none is
  // saved. Setting it marks the gamer's data for writing.
  static std::string GetTeamName(uint64_t uGamerCode);
  static void SetTeamName(uint64_t uGamerCode, const char* pszName);
  // The gamer's saved microphone mode ("MicMode"); 0 when none is saved.
  static uint32_t GetMicMode(uint64_t uGamerCode);
  static void SetMicMode(uint64_t uGamerCode, uint32_t uMode);
  static void SetDefaultSibling(const Sibling& rSibling);
  // Hands the functions above to the user manager, which then loads each
  // profile's saved bindings and scheme.
  static void InstallUserSaveHooks();

  // The data of a gamer, or null when nothing was written for it.
  static const MatchData* Find(uint64_t uGamerCode);
  static void Clear();

 private:
  static MatchData& Primary();
};
