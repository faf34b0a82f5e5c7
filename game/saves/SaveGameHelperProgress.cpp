// The progress accessors of SaveGameHelper: campaign, training and mission
// results, bonus content, films and story banners, achievements, rewards,
// milestone progress, progress locks, the rivals met, the activity feed, the
// sheep tallies and the criterion state nodes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameHelperEdit.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/StandardWrappers.h"

using SaveGameHelperEdit::AppendValue;
using SaveGameHelperEdit::BareKey;
using SaveGameHelperEdit::LiveMainData;
using SaveGameHelperEdit::MainDataEdit;
using SaveGameHelperEdit::ReadValue;
using SaveGameHelperEdit::Report;
using SaveGameHelperEdit::WriteValue;

namespace {

// A numbered key formatted into its bounded buffer; a key that does not
// fit is refused with a report, so a cut name is never read or written.
struct ProgressKey {
  // The size counts the terminator, so the longest key that fits is one character shorter. The
  // zero fill keeps the text a valid empty string before FormatKey has written to it.
  char szText[SaveGameHelper::kMaxProgressKey] = {};
  // Stays false until FormatKey has shown that the whole key fitted. ReadIn and WriteIn test it
  // before they touch the save, so an accessor can pass a FormatKey result straight on without its
  // own check; code that works on a section directly has to test it itself.
  bool bValid = false;
  const char* c_str() const { return szText; }
};

// The format is printf style and the compiler does not check the arguments here, so each argument
// has to match its conversion: callers cast to int for "%d" and pass the unsigned number as it is
// for "%02u".
ProgressKey FormatKey(const char* pszFormat, ...) {
  ProgressKey key;
  va_list args;
  va_start(args, pszFormat);
  const int n = std::vsnprintf(key.szText, sizeof(key.szText), pszFormat, args);
  va_end(args);
  // vsnprintf returns the length the full text needs, without the terminator, even when it had to
  // cut. So n equal to the buffer size is already a cut: with a buffer of 64, a result of 63 fits
  // and 64 does not. The test for n >= 0 must come first, because a negative error value cast to
  // size_t would turn into a huge number.
  key.bValid = n >= 0 && static_cast<size_t>(n) < sizeof(key.szText);
  if (!key.bValid) {
    // The cut text is emptied as well as marked invalid, so a caller that prints or passes on the
    // key never sees half a name.
    key.szText[0] = '\0';
    QebPrintf("SaveGameHelper: a progress key longer than %u characters is refused\n",
              SaveGameHelper::kMaxProgressKey - 1);
    Report(__LINE__, "n != -1");
  }
  return key;
}

// The section of the live main data, or null (the gamer has none, or the
// section is missing).
const QebScript::Datum* LiveSection(const QebPtr<QebScript::Datum>& pMain, const char* pszSection) {
  // The result points into the tree that pMain holds, so the caller must keep its QebPtr alive for
  // as long as it uses the section. That is why callers store LiveMainData in a local first and do
  // not pass it as a temporary.
  if (!pMain) return nullptr;
  return pszSection != nullptr ? pMain->FindChild(pszSection) : pMain.Get();
}

// The read protocol for a key of a section (null: the top level).
template <class T>
HRESULT ReadIn(uint64_t uGamerCode, const char* pszSection, const ProgressKey& key, T& out) {
  // The three early exits leave out untouched. An accessor that promises a default on failure
  // therefore has to set it before the call, as GetBonusCompleted does.
  if (!key.bValid) return E_FAIL;
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pSection = LiveSection(pMain, pszSection);
  if (pSection == nullptr) return E_FAIL;
  // The exact error of ReadValue is folded into E_FAIL, so callers can only tell success from
  // failure and not a missing key from an unreadable one.
  return ReadValue(pSection, key.c_str(), out) >= 0 ? S_OK : E_FAIL;
}

// The edit protocol for a key of an existing section: a missing section or
// key gives E_FAIL and creates nothing; the copy is written back after a
// successful write.
template <class T>
HRESULT WriteIn(uint64_t uGamerCode, const char* pszSection, const ProgressKey& key, T value) {
  // T is deduced from the argument and selects how WriteValue stores it, so the type of the value
  // passed matters: 1u goes in as a number, true as a bool. A setter should pass the same type its
  // getter reads.
  if (!key.bValid) return E_FAIL;
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  QebScript::Datum* pSection = pszSection != nullptr ? edit->FindChild(pszSection) : edit.Get();
  if (pSection == nullptr) return E_FAIL;
  // A failed write returns before Commit, so the edit ends without being written back.
  if (WriteValue(pSection, key.c_str(), value) < 0) return E_FAIL;
  return edit.Commit() ? S_OK : E_FAIL;
}

// The child of that name, appended with an empty value when missing.
QebScript::Datum* FindOrAppend(QebScript::Datum* pNode, const char* pszName) {
  // The result is null when the insert fails, so callers test it before going one level deeper.
  // The name must be a plain child name without prefix or dots; the callers that take a name from
  // outside run CheckKeyName on it first.
  if (QebScript::Datum* pChild = pNode->FindChild(pszName)) return pChild;
  return pNode->Insert(pszName, "");
}

// Bonus and campaign missions with the same number live in different sections, so mission 4 can
// exist in both. The section and the key must be built from the same bBonus flag.
const char* MissionSection(bool bBonus) { return bBonus ? "BonusMissionsInfo" : "MissionInfo"; }

// "%cMission%d.<child>" with "?" for a bonus mission and "+" for a campaign
// one.
ProgressKey MissionGetKey(uint32_t uNumber, const char* pszChild, bool bBonus) {
  // Bonus mission 12 with child "Stars" gives "?Mission12.Stars", the campaign mission gives
  // "+Mission12.Stars". The dot separates the entry from its child, and the leading character is
  // not part of the stored name.
  return FormatKey("%cMission%d.%s", bBonus ? '?' : '+', static_cast<int>(uNumber), pszChild);
}
ProgressKey MissionSetKey(const char* pszPrefix, uint32_t uNumber, const char* pszChild) {
  // Unlike MissionGetKey, the caller picks the prefix here. Some getters use this function too,
  // when they want "?" whether the mission is a bonus one or not.
  return FormatKey("%sMission%d.%s", pszPrefix, static_cast<int>(uNumber), pszChild);
}

// The full entry of a bonus mission, its children in the save's order.
QebScript::Datum* AppendBonusMission(QebScript::Datum* pSection, const char* pszEntry) {
  // The entry is inserted first and filled in place, so the caller can reach its children through
  // the section straight away by a path such as "Mission4.Unlocked".
  QebScript::Datum* pEntry = pSection->Insert(pszEntry, "");
  if (pEntry == nullptr) return nullptr;
  QebScript::InsertNumber(pEntry, "Unlocked", 0u);
  // Stars is inserted as a float because the Stars accessors read and write a float; the other
  // children are unsigned numbers like their accessors.
  QebScript::InsertFloat(pEntry, "Stars", 0.0f);
  for (const char* pszChild : {"GoldenFleece", "Played", "Completed", "BestScore", "SheepSaved", "VideoSeen"})
    QebScript::InsertNumber(pEntry, pszChild, 0u);
  return pEntry;
}

// The mission record of the missions group at that index, or null.
const CampaignStruct* LevelRecord(uint32_t uRecord, HRESULT& hr) {
  // Failure is the starting value, so each null return leaves E_FAIL in hr and only the last step
  // turns it into S_OK.
  hr = E_FAIL;
  RGCampaign* pMissions = RGCampaign::GetController();
  if (pMissions == nullptr) {
    Report(__LINE__, "pRGController != NULL");
    return nullptr;
  }
  // uRecord is a position in the controller's list, not a mission number. The bound is tested
  // before the list is indexed.
  if (uRecord >= pMissions->GetCount()) return nullptr;
  const CampaignStruct& record = pMissions->m_List[uRecord].record;
  // A negative Index marks a record without a usable number. It has to be refused here because the
  // callers cast Index to uint32_t, where -1 would become 4294967295 and be formatted into a key.
  if (record.Index < 0) return nullptr;
  hr = S_OK;
  return &record;
}

}  // namespace

// -- Campaign and training ---------------------------------------------------------

HRESULT SaveGameHelper::GetCampaignCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut) {
  // Campaign numbers are padded to two digits: 3 gives "+Campaign03Completed" and 12 gives
  // "+Campaign12Completed". Getter and setter must keep the same padding, or they would address
  // different keys.
  return ReadIn(uGamerCode, "CampaignInfo", FormatKey("+Campaign%02uCompleted", uNumber), uOut);
}

HRESULT SaveGameHelper::SetCampaignCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue) {
  return WriteIn(uGamerCode, "CampaignInfo", FormatKey("+Campaign%02uCompleted", uNumber), uValue);
}

// Works on a sibling's "CampaignList", where campaigns are found by the text of their "Name" child
// and not by a number. A campaign that is not in the list gives S_OK with a time of 0, while an
// entry that has the name but no readable time gives E_FAIL.
HRESULT SaveGameHelper::GetCampaignCompleteTime(const Sibling& rSibling, const char* pszName,
                                                uint32_t& uOut) {
  uOut = 0;
  const QebScript::Datum* pList = GetSiblingDatum(rSibling, "CampaignList");
  if (pList == nullptr || pszName == nullptr) return E_FAIL;
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pList->GetChild(i);
    const QebScript::Datum* pName = pChild->FindChild("Name");
    // Entries without a name are skipped, not treated as an error. The first entry with a matching
    // name decides the result; later ones with the same name are not looked at.
    if (pName == nullptr || std::strcmp(pName->GetValueText(), pszName) != 0) continue;
    return QebScript::ToNumber(pChild, "CompleteTimeMilliS", uOut) >= 0 ? S_OK : E_FAIL;
  }
  return S_OK;
}

// Updates the first entry with that name or appends a new one, so repeated calls for one campaign
// do not pile up entries. The list itself is not created: without it the call reports and changes
// nothing.
void SaveGameHelper::SetCampaignCompleteTime(const Sibling& rSibling, const char* pszName, uint32_t uMilliS) {
  if (pszName == nullptr || !SaveGameHelperEdit::CheckName(pszName, "campaign name")) return;
  SaveGameHelperEdit::SiblingEdit edit(rSibling);
  QebScript::Datum* pList = edit ? edit.Get()->FindChild("CampaignList") : nullptr;
  if (pList == nullptr) return Report(__LINE__, "pCampaignList");
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    QebScript::Datum* pChild = pList->GetChild(i);
    const QebScript::Datum* pName = pChild->FindChild("Name");
    if (pName == nullptr || std::strcmp(pName->GetValueText(), pszName) != 0) continue;
    // An entry may carry a name but no time yet. The failed SetNumber is the test for that, and
    // the time is then inserted under its bare name, without the "?".
    if (QebScript::SetNumber(pChild, "?CompleteTimeMilliS", uMilliS) < 0)
      QebScript::InsertNumber(pChild, "CompleteTimeMilliS", uMilliS);
    return edit.Commit();
  }
  QebScript::Datum* pCampaign = pList->Insert("Campaign", "");
  if (pCampaign == nullptr) return;
  QebScript::InsertText(pCampaign, "Name", pszName);
  QebScript::InsertNumber(pCampaign, "CompleteTimeMilliS", uMilliS);
  edit.Commit();
}

// A numbered key of a section ("%d" of the number): a getter and a setter.
#define QEB_NUMBERED_ACCESSORS(Name, Section, Format, Type)                                  \
  HRESULT SaveGameHelper::Get##Name(uint64_t uGamerCode, uint32_t uNumber, Type& out) {      \
    return ReadIn(uGamerCode, Section, FormatKey(Format, static_cast<int>(uNumber)), out);   \
  }                                                                                          \
  HRESULT SaveGameHelper::Set##Name(uint64_t uGamerCode, uint32_t uNumber, Type value) {     \
    return WriteIn(uGamerCode, Section, FormatKey(Format, static_cast<int>(uNumber)), value); \
  }
// Number 3 gives "+Training3.Completed" and "+Training3.MedalTime", two children of one entry,
// whereas banner 3 gives "+Banner3", a value directly in its section. The numbers are not padded,
// unlike the campaign keys. GetLevelCompleted and SetLevelCompleted call the TrainingCompleted
// pair generated here.
QEB_NUMBERED_ACCESSORS(TrainingCompleted, "TrainingInfo", "+Training%d.Completed", uint32_t)
QEB_NUMBERED_ACCESSORS(TrainingMedalTime, "TrainingInfo", "+Training%d.MedalTime", float)
QEB_NUMBERED_ACCESSORS(StoryBannerState, "StoryBannerStates", "+Banner%d", uint32_t)
#undef QEB_NUMBERED_ACCESSORS

// The plain unsigned keys of a section: a getter and a setter each.
#define QEB_SECTION_ACCESSORS(Name, Section, Key)                           \
  HRESULT SaveGameHelper::Get##Name(uint64_t uGamerCode, uint32_t& uOut) {  \
    return ReadIn(uGamerCode, Section, FormatKey(Key), uOut);               \
  }                                                                         \
  HRESULT SaveGameHelper::Set##Name(uint64_t uGamerCode, uint32_t uValue) { \
    return WriteIn(uGamerCode, Section, FormatKey(Key), uValue);            \
  }
QEB_SECTION_ACCESSORS(LastTrainingIndex, "TrainingInfo", "+LastTrainingIndex")
QEB_SECTION_ACCESSORS(NextTrainingIndex, "TrainingInfo", "+NextTrainingIndex")
QEB_SECTION_ACCESSORS(IsLastMission, "MissionInfo", "+IsLastMission")
QEB_SECTION_ACCESSORS(LastMissionIndex, "MissionInfo", "+LastMissionIndex")
QEB_SECTION_ACCESSORS(NextMissionIndex, "MissionInfo", "+NextMissionIndex")
QEB_SECTION_ACCESSORS(MissionCompleteStatus, "MissionInfo", "+MissionCompleteStatus")
QEB_SECTION_ACCESSORS(SheepDied, nullptr, "+SheepDied")
QEB_SECTION_ACCESSORS(SheepSaved, nullptr, "+SheepSaved")
#undef QEB_SECTION_ACCESSORS

// -- Missions ---------------------------------------------------------------------------

HRESULT SaveGameHelper::GetGoToNextMission(uint64_t uGamerCode, bool& bOut) {
  uint32_t uValue = 0;
  const HRESULT hr = ReadIn(uGamerCode, "MissionInfo", FormatKey("+GoToNextMission"), uValue);
  // bOut is written only after a successful read, so on failure it keeps the caller's value.
  // GetMissionVideoSeen differs: it sets false first.
  if (hr >= 0) bOut = uValue != 0;
  return hr;
}
HRESULT SaveGameHelper::SetGoToNextMission(uint64_t uGamerCode, bool bValue) {
  // The flag is kept as a number because the getter reads a uint32_t. Passing bValue itself would
  // deduce bool in WriteIn and store another type.
  return WriteIn(uGamerCode, "MissionInfo", FormatKey("+GoToNextMission"), bValue ? 1u : 0u);
}
// The setters go through WriteIn, so a mission without an entry gives E_FAIL and is not created. A
// bonus mission therefore needs SetBonusMissionUnlocked first, which makes the full entry.
#define QEB_MISSION_ACCESSORS(Name, Child, Type)                                                             \
  HRESULT SaveGameHelper::GetMission##Name(uint64_t uGamerCode, uint32_t uNumber, Type& out, bool bBonus) {  \
    return ReadIn(uGamerCode, MissionSection(bBonus), MissionGetKey(uNumber, Child, bBonus), out);           \
  }                                                                                                          \
  HRESULT SaveGameHelper::SetMission##Name(uint64_t uGamerCode, uint32_t uNumber, Type value, bool bBonus) { \
    return WriteIn(uGamerCode, MissionSection(bBonus), MissionSetKey("+", uNumber, Child), value);           \
  }
QEB_MISSION_ACCESSORS(GoldenFleece, "GoldenFleece", uint32_t)
QEB_MISSION_ACCESSORS(BestScore, "BestScore", uint32_t)
QEB_MISSION_ACCESSORS(SheepSaved, "SheepSaved", uint32_t)
QEB_MISSION_ACCESSORS(Stars, "Stars", float)
#undef QEB_MISSION_ACCESSORS

HRESULT SaveGameHelper::GetMissionPlayed(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut, bool bBonus) {
  return ReadIn(uGamerCode, MissionSection(bBonus), MissionGetKey(uNumber, "Played", bBonus), uOut);
}

// Does not use WriteIn, because a missing entry is no failure here but leads to the fallback at
// the end. On that path the result tells whether the unlock was stored; uValue is not used.
HRESULT SaveGameHelper::SetMissionPlayed(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue,
                                         bool bBonus) {
  const ProgressKey key = MissionSetKey("?", uNumber, "Played");
  if (!key.bValid) return E_FAIL;
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  QebScript::Datum* pSection = edit->FindChild(MissionSection(bBonus));
  // A missing section and a missing entry both fall through to the unlock. The null test has to
  // stand first, since SetNumber works on the section.
  if (pSection != nullptr && QebScript::SetNumber(pSection, key.c_str(), uValue) >= 0)
    return edit.Commit() ? S_OK : E_FAIL;
  // No entry: the mission is made an unlocked bonus mission instead (the
  // lock is re-entrant; this edit's copy is dropped).
  return SetBonusMissionUnlocked(uGamerCode, uNumber, 1);
}

HRESULT SaveGameHelper::GetMissionVideoSeen(uint64_t uGamerCode, uint32_t uNumber, bool& bOut, bool bBonus) {
  bOut = false;
  uint32_t uValue = 0;
  const HRESULT hr =
      ReadIn(uGamerCode, MissionSection(bBonus), MissionSetKey("?", uNumber, "VideoSeen"), uValue);
  if (hr >= 0) bOut = uValue != 0;
  return hr;
}

HRESULT SaveGameHelper::SetMissionVideoSeen(uint64_t uGamerCode, uint32_t uNumber, bool bValue, bool bBonus) {
  return WriteIn(uGamerCode, MissionSection(bBonus), MissionSetKey("+", uNumber, "VideoSeen"),
                 bValue ? 1u : 0u);
}

HRESULT SaveGameHelper::GetBonusMissionUnlocked(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut) {
  uOut = 0;
  // uOut was cleared first, so a mission without an entry reads as locked even if the caller
  // ignores the E_FAIL.
  return ReadIn(uGamerCode, "BonusMissionsInfo", MissionSetKey("?", uNumber, "Unlocked"), uOut);
}

// Creates the entry on demand, so it works for a mission the save has not seen. Two names are
// needed: for mission 4 the path "?Mission4.Unlocked" for the value and the plain "Mission4" for
// the new child. The section "BonusMissionsInfo" itself must exist.
HRESULT SaveGameHelper::SetBonusMissionUnlocked(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue) {
  const ProgressKey key = MissionSetKey("?", uNumber, "Unlocked");
  const ProgressKey entry = FormatKey("Mission%d", static_cast<int>(uNumber));
  if (!key.bValid || !entry.bValid) return E_FAIL;
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  QebScript::Datum* pSection = edit->FindChild("BonusMissionsInfo");
  if (pSection == nullptr) return E_FAIL;
  if (QebScript::SetNumber(pSection, key.c_str(), uValue) < 0) {
    if (AppendBonusMission(pSection, entry.c_str()) == nullptr) return E_FAIL;
    // The new entry starts with Unlocked at 0, so the write is repeated to bring in uValue. If it
    // fails again, the function leaves without a commit and the half-made entry is not written
    // back by this call.
    if (QebScript::SetNumber(pSection, key.c_str(), uValue) < 0) return E_FAIL;
  }
  return edit.Commit() ? S_OK : E_FAIL;
}

// Translates a list position into the key of the right kind. A training record with Index 3 reads
// "+Training3.Completed", a campaign record with Index 3 reads "+Campaign03Completed". Other
// mission types give E_FAIL.
HRESULT SaveGameHelper::GetLevelCompleted(uint64_t uGamerCode, uint32_t uRecord, uint32_t& uOut) {
  HRESULT hr = E_FAIL;
  const CampaignStruct* pRecord = LevelRecord(uRecord, hr);
  if (pRecord == nullptr) return hr;
  const uint32_t uNumber = static_cast<uint32_t>(pRecord->Index);
  if (pRecord->eMissionType == kMissionType_Training) return GetTrainingCompleted(uGamerCode, uNumber, uOut);
  if (pRecord->eMissionType == kMissionType_Campaign) return GetCampaignCompleted(uGamerCode, uNumber, uOut);
  return E_FAIL;
}

HRESULT SaveGameHelper::SetLevelCompleted(uint64_t uGamerCode, uint32_t uRecord, uint32_t uValue) {
  HRESULT hr = E_FAIL;
  const CampaignStruct* pRecord = LevelRecord(uRecord, hr);
  if (pRecord == nullptr) return hr;
  const uint32_t uNumber = static_cast<uint32_t>(pRecord->Index);
  // The type tests must mirror those in GetLevelCompleted, so that a value written for a record is
  // read back from the same key.
  if (pRecord->eMissionType == kMissionType_Training)
    return SetTrainingCompleted(uGamerCode, uNumber, uValue);
  if (pRecord->eMissionType == kMissionType_Campaign)
    return SetCampaignCompleted(uGamerCode, uNumber, uValue);
  return E_FAIL;
}

// -- Bonus content, films, banners and achievements ----------------------------------

HRESULT SaveGameHelper::GetBonusCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t& uOut) {
  uOut = 0;
  return ReadIn(uGamerCode, "BonusInfo", FormatKey("?Bonus%02uCompleted", uNumber), uOut);
}

void SaveGameHelper::SetBonusCompleted(uint64_t uGamerCode, uint32_t uNumber, uint32_t uValue) {
  // The key has no prefix here because it also serves as a child name in FindChild and
  // InsertNumber. The getter adds "?" to the same text, so bonus 7 is "Bonus07Completed" in both.
  const ProgressKey key = FormatKey("Bonus%02uCompleted", uNumber);
  if (!key.bValid) return;
  MainDataEdit edit(uGamerCode);
  if (!edit) return;
  QebScript::Datum* pSection = edit->FindChild("BonusInfo");
  QebPtr<QebScript::Datum> pMade;
  if (pSection == nullptr) {
    // A missing section is built detached and held by pMade, while pSection points at whichever
    // section is to be filled. The steps below are then the same for both cases.
    pMade = new QebScript::Datum();
    pMade->SetName("BonusInfo");
    pSection = pMade.Get();
  }
  if (pSection->FindChild(key.c_str()) != nullptr)
    QebScript::SetNumber(pSection, key.c_str(), uValue);
  else
    QebScript::InsertNumber(pSection, key.c_str(), uValue);
  // The new section is attached only after its value is in it, and only when it was made here; a
  // section that was found already belongs to the tree.
  if (pMade) edit->AddChild(pMade.Get());
  edit.Commit();
}

HRESULT SaveGameHelper::GetWatchedFMV(uint64_t uGamerCode, uint32_t uNumber, bool& bOut) {
  return ReadIn(uGamerCode, "Movies", FormatKey("?WatchedFMV%02u", uNumber), bOut);
}

HRESULT SaveGameHelper::SetWatchedFMV(uint64_t uGamerCode, uint32_t uNumber) {
  // There is only a way to mark a film as watched, none to clear it. The key must exist already,
  // since WriteIn creates nothing.
  return WriteIn(uGamerCode, "Movies", FormatKey("+WatchedFMV%02u", uNumber), true);
}

bool SaveGameHelper::IsAchievementUnlocked(uint64_t uGamerCode, const char* pszName) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pSection = LiveSection(pMain, "Achievements");
  // The presence of the child is the whole state; its value is not read. Removing the child would
  // be the way to lock an achievement, and writing another text into it would not.
  return pSection != nullptr && pszName != nullptr && pSection->FindChild(pszName) != nullptr;
}

void SaveGameHelper::SetAchievementUnlocked(uint64_t uGamerCode, const char* pszName) {
  if (pszName == nullptr || !SaveGameHelperEdit::CheckKeyName(pszName, "achievement name")) return;
  MainDataEdit edit(uGamerCode);
  if (!edit) return;
  QebScript::Datum* pSection = FindOrAppend(edit.Get(), "Achievements");
  if (pSection == nullptr) return;
  // An achievement that is already there is left alone, so a second call adds no duplicate child.
  if (pSection->FindChild(pszName) == nullptr) QebScript::InsertText(pSection, pszName, "Unlocked");
  edit.Commit();
}

// -- Rewards and milestones ---------------------------------------------------------------

HRESULT SaveGameHelper::GetRewardState(uint64_t uGamerCode, const char* pszReward, bool& bUnlocked,
                                       bool& bSeen) {
  // A reward is two flags side by side in "Rewards": for a name "Cape" they are "Cape" and
  // "Cape_seen". The first must be readable or the call fails; the second is optional, and a
  // reward that lacks it counts as not seen because of this default.
  bSeen = false;
  if (pszReward == nullptr) return E_FAIL;
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pSection = LiveSection(pMain, "Rewards");
  if (pSection == nullptr) return E_FAIL;
  const ProgressKey unlocked = FormatKey("?%s", pszReward);
  if (!unlocked.bValid || QebScript::ToBool(pSection, unlocked.c_str(), bUnlocked) < 0) return E_FAIL;
  const ProgressKey seen = FormatKey("?%s_seen", pszReward);
  if (seen.bValid) QebScript::ToBool(pSection, seen.c_str(), bSeen);
  return S_OK;
}

void SaveGameHelper::SetRewardState(uint64_t uGamerCode, const char* pszName, bool bFlag) {
  if (pszName == nullptr || !SaveGameHelperEdit::CheckKeyName(pszName, "reward name")) return;
  MainDataEdit edit(uGamerCode);
  if (!edit) return;
  QebScript::Datum* pSection = FindOrAppend(edit.Get(), "Rewards");
  if (pSection == nullptr) return;
  // Flags are inserted on first use and overwritten later. Inserting each time would leave several
  // children of one name.
  if (pSection->FindChild(pszName) != nullptr)
    QebScript::SetBool(pSection, pszName, bFlag);
  else
    QebScript::InsertBool(pSection, pszName, bFlag);
  edit.Commit();
}

void SaveGameHelper::SetRewardSeen(uint64_t uGamerCode, const char* pszReward, bool bSeen) {
  if (pszReward == nullptr) return;
  const ProgressKey key = FormatKey("%s_seen", pszReward);
  // The seen flag is stored by the same function as the unlocked flag, under the longer name. The
  // name check there therefore covers the full key including "_seen".
  if (key.bValid) SetRewardState(uGamerCode, key.c_str(), bSeen);
}

HRESULT SaveGameHelper::GetMilestoneProgress(uint64_t uGamerCode, const char* pszName, float& fOut) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pSection = LiveSection(pMain, "Milestones");
  const QebScript::Datum* pMilestone =
      pSection != nullptr && pszName != nullptr ? pSection->FindChild(pszName) : nullptr;
  if (pMilestone == nullptr) return E_FAIL;
  return QebScript::ToNumber(pMilestone, "Progress", fOut) >= 0 ? S_OK : E_FAIL;
}

// Makes the section, the milestone and its "Progress" child as needed, so the first progress of a
// new milestone can be stored without any setup. The getter creates nothing and gives E_FAIL for
// an unknown milestone.
HRESULT SaveGameHelper::SetMilestoneProgress(uint64_t uGamerCode, const char* pszName, float fValue) {
  if (pszName == nullptr || !SaveGameHelperEdit::CheckKeyName(pszName, "milestone name")) return E_FAIL;
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  QebScript::Datum* pSection = FindOrAppend(edit.Get(), "Milestones");
  QebScript::Datum* pMilestone = pSection != nullptr ? FindOrAppend(pSection, pszName) : nullptr;
  if (pMilestone == nullptr) return E_FAIL;
  HRESULT hr = S_OK;
  if (pMilestone->FindChild("Progress") != nullptr)
    hr = QebScript::SetNumber(pMilestone, "Progress", fValue) >= 0 ? S_OK : E_FAIL;
  else if (QebScript::InsertFloat(pMilestone, "Progress", fValue) == nullptr)
    hr = E_FAIL;
  // The commit runs only after the value went in; a failed write or a failed commit both end as
  // E_FAIL.
  if (hr >= 0 && !edit.Commit()) hr = E_FAIL;
  return hr;
}

// -- Progress locks -------------------------------------------------------------------------

HRESULT SaveGameHelper::GetProgressLock(const QebPlatform::Gamer& rGamer, const char* pszName,
                                        uint32_t& uOut) {
  // Read under the save lock, so no edit's write-back falls into the read.
  SaveGame::Lock();
  // The QebPtr keeps its reference after the unlock, and the section found below points into that
  // tree, so pMain has to live to the end of the function.
  const QebPtr<QebScript::Datum> pMain = LiveMainData(rGamer.GetCode());
  SaveGame::Unlock();
  const QebScript::Datum* pSection = LiveSection(pMain, "ProgressLocks");
  if (pSection == nullptr) {
    Report(__LINE__, "ProgressLocks not found in save main data");
    return E_FAIL;
  }
  // From here on a missing lock is a normal case: it reads as 0 with S_OK. Only a missing section
  // or an unreadable value is a failure, and a missing section leaves uOut as it was.
  uOut = 0;
  const QebScript::Datum* pLock = pszName != nullptr ? pSection->FindChild(pszName) : nullptr;
  if (pLock == nullptr) return S_OK;
  return QebScript::ToNumber(pLock, uOut) >= 0 ? S_OK : E_FAIL;
}

HRESULT SaveGameHelper::SetProgressLock(const QebPlatform::Gamer& rGamer, const char* pszName,
                                        uint32_t uValue) {
  if (pszName == nullptr || !SaveGameHelperEdit::CheckKeyName(pszName, "progress name")) return E_FAIL;
  // The lock is held from the copy to the write-back, so a concurrent edit
  // is never lost between them.
  MainDataEdit edit(rGamer.GetCode());
  if (!edit) return E_FAIL;
  QebScript::Datum* pSection = edit->FindChild("ProgressLocks");
  if (pSection == nullptr) {
    Report(__LINE__, "ProgressLocks not found in save main data");
    return E_FAIL;
  }
  // The name is a plain key (checked above), so it is also its own path.
  if (pSection->FindChild(pszName) != nullptr) {
    if (QebScript::SetNumber(pSection, pszName, uValue) < 0) return E_FAIL;
  } else if (QebScript::InsertNumber(pSection, pszName, uValue) == nullptr) {
    return E_FAIL;
  }
  return edit.Commit() ? S_OK : E_FAIL;
}

// -- Rivals and the activity feed ----------------------------------------------------------------

HRESULT SaveGameHelper::GetNumRivalsMet(uint64_t uGamerCode, uint32_t& uOut) {
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pList = LiveSection(pMain, "RivalsMetList");
  // No save data, no list and an empty list all count as 0, and the call reports S_OK in each
  // case.
  uOut = pList != nullptr ? pList->GetChildCount() : 0;
  return S_OK;
}

HRESULT SaveGameHelper::AddRivalMet(uint64_t uGamerCode, uint32_t uLow, uint32_t uHigh) {
  MainDataEdit edit(uGamerCode);
  QebScript::Datum* pList = edit ? edit->FindChild("RivalsMetList") : nullptr;
  // The list is bounded by kMaxRivalsMet: once it is full, new rivals are dropped without an
  // error. The result is S_OK on every path, so it does not tell whether the rival was added.
  if (pList == nullptr || pList->GetChildCount() >= kMaxRivalsMet) return S_OK;
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    const QebScript::Datum* pRival = pList->GetChild(i);
    // Each half starts as the complement of the value looked for, which can never equal it. For
    // uLow 5 the start is 0xFFFFFFFA, so an entry whose "low" cannot be read does not pass for a
    // match by leftover data.
    uint32_t uHas[2] = {~uLow, ~uHigh};
    if (QebScript::ToNumber(pRival, "?low", uHas[0]) >= 0 &&
        QebScript::ToNumber(pRival, "?high", uHas[1]) >= 0 && uHas[0] == uLow && uHas[1] == uHigh)
      return S_OK;
  }
  QebScript::Datum* pRival = pList->Insert("Rival", "");
  if (pRival == nullptr) return S_OK;
  // One identifier is stored as two 32-bit halves. Both must match for a rival to count as known,
  // so two rivals that share only the low half are kept apart.
  QebScript::InsertNumber(pRival, "low", uLow);
  QebScript::InsertNumber(pRival, "high", uHigh);
  edit.Commit();
  return S_OK;
}

HRESULT SaveGameHelper::GetActivityFeedFlag(uint64_t uGamerCode, const char* pszKey, bool& bOut) {
  if (pszKey == nullptr) return E_FAIL;
  // The key goes through "%s" and is not used as the format itself, so a percent sign in it stays
  // plain text, and the length limit of FormatKey still applies.
  return ReadIn(uGamerCode, "ActivityFeed", FormatKey("%s", pszKey), bOut);
}

HRESULT SaveGameHelper::SetActivityFeedFlag(uint64_t uGamerCode, const char* pszKey) {
  if (pszKey == nullptr) return E_FAIL;
  return WriteIn(uGamerCode, "ActivityFeed", FormatKey("%s", pszKey), true);
}

// -- Sheep ---------------------------------------------------------------------------------------

uint32_t SaveGameHelper::GetSheepCount(uint64_t uGamerCode) {
  // The result of the read is dropped on purpose of the default: with no save data or no key, the
  // count is 0. The null section addresses the top level of the main data.
  uint32_t uValue = 0;
  ReadIn(uGamerCode, nullptr, FormatKey("+SheepCount"), uValue);
  return uValue;
}
void SaveGameHelper::SetSheepCount(uint64_t uGamerCode, uint32_t uValue) {
  WriteIn(uGamerCode, nullptr, FormatKey("+SheepCount"), uValue);
}

// -- Criterion state nodes -----------------------------------------------------------------------

QebScript::Datum* SaveGameHelper::GetNestedDatum(uint64_t uGamerCode, const char* pszFirst,
                                                 const char* pszSecond, const char* pszThird) {
  if (pszFirst == nullptr || pszSecond == nullptr || pszThird == nullptr) return nullptr;
  const QebPtr<QebScript::Datum> pMain = LiveMainData(uGamerCode);
  const QebScript::Datum* pA = pMain ? pMain->FindChild(pszFirst) : nullptr;
  const QebScript::Datum* pB = pA != nullptr ? pA->FindChild(pszSecond) : nullptr;
  return pB != nullptr ? pB->FindChild(pszThird) : nullptr;
}

HRESULT SaveGameHelper::SetNestedDatum(uint64_t uGamerCode, const char* pszFirst, const char* pszSecond,
                                       const QebScript::Datum* pNode) {
  if (pszFirst == nullptr || pszSecond == nullptr || pNode == nullptr) return E_FAIL;
  // All three names become child names in the tree, so they are checked before the edit is opened
  // and a refused name leaves the save untouched.
  if (!SaveGameHelperEdit::CheckKeyName(pszFirst, "section name") ||
      !SaveGameHelperEdit::CheckKeyName(pszSecond, "owner name") ||
      !SaveGameHelperEdit::CheckKeyName(pNode->GetNameText(), "node name"))
    return E_FAIL;
  MainDataEdit edit(uGamerCode);
  if (!edit) return E_FAIL;
  QebScript::Datum* pA = FindOrAppend(edit.Get(), pszFirst);
  QebScript::Datum* pB = pA != nullptr ? FindOrAppend(pA, pszSecond) : nullptr;
  if (pB == nullptr) return E_FAIL;
  // A deep copy goes into the tree, so the caller keeps its own node and can go on changing it
  // without altering the save.
  QebPtr<QebScript::Datum> pCopy = pNode->Clone(true);
  // The node's own name is the third step of the path, the one GetNestedDatum takes as pszThird.
  // An old node of that name is replaced whole, so children that the new node lacks are gone
  // afterwards.
  if (QebScript::Datum* pOld = pB->FindChild(pNode->GetNameText()))
    pB->ReplaceChild(pOld, pCopy.Get());
  else
    pB->AddChild(pCopy.Get());
  edit.Commit();
  return S_OK;
}

SaveGameHelper::MainDataBatch::MainDataBatch(uint64_t uGamerCode) : m_uCode(uGamerCode) {
  SaveGameHelperEdit::OpenBatch& batch = SaveGameHelperEdit::g_OpenBatch;
  // A batch is already open, so this one becomes a passive inner batch: it does not own the copy,
  // and its destructor does nothing. Only the outermost batch writes back.
  if (batch.Copy) return;
  batch.Copy = SaveGame::CloneMainData(uGamerCode);
  if (!batch.Copy) return;
  batch.uCode = uGamerCode;
  batch.bChanged = false;
  // Set last, after the copy is known to exist, because ownership obliges the destructor to write
  // back, reset the shared batch and unlock.
  m_bOwner = true;
}

SaveGameHelper::MainDataBatch::~MainDataBatch() {
  if (!m_bOwner) return;
  SaveGameHelperEdit::OpenBatch& batch = SaveGameHelperEdit::g_OpenBatch;
  // The copy is handed over once for the whole batch, and only if something was changed in it. The
  // order matters: hand over while the copy still exists, then clear the shared state, and unlock
  // last so the lock is still held during both steps.
  if (batch.bChanged) SaveGame::AdoptMainData(m_uCode, batch.Copy.Get());
  batch = SaveGameHelperEdit::OpenBatch();
  SaveGame::Unlock();
}
