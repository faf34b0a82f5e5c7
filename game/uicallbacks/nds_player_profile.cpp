/*
 * Turns a player's saved statistics into display text and number values for the profile fields.
 * For most fields the query's context names the player: ResolveProfile finds the profile,
 * StatisticsProfile or VehicleProfile adds the defaults for a missing one, and a small formatter
 * writes the literal text and m_Value. The weapon list instead fills the query's store with
 * equipment contexts, which the weapon icon field then reads, and the avatar asks the cache for a
 * picture. Text fields answer 1 when they have something to show, which includes the dash for a
 * hidden figure, and 0 when no profile can be read.
 */
#include "game/uicallbacks/nds_player_profile.h"

#include <cstdio>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/gui/StringFormatHelper.h"
#include "game/netplay/NetServer.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/uicallbacks/UICB_Scene_Home.h"

namespace NDSInterface_player_profile {
namespace {

// The equipment table: ids 0 to 125.
constexpr uint32_t kEquipmentRows = 126;

// The flag goes with the text each time, because the strings set here are finished output and not
// names to look up.
void Literal(cNDS_Query* pQuery, const char* pszText) {
  pQuery->m_DisplayText = pszText;
  pQuery->m_bDisplayTextLiteral = true;
}

// Type 0 or index 0 means no player and is turned away before the lookup. A profile that is found
// but not available also comes back as null, so callers need only one test.
const PlayerProfile* ResolveProfile(XID context) {
  if (context.GetType() == 0 || context.GetIndex() == 0) return nullptr;
  const auto* pProfile = static_cast<const PlayerProfile*>(context.ResolveSecondary(kProfileType));
  return pProfile != nullptr && pProfile->IsAvailable() ? pProfile : nullptr;
}

// The statistics fields' common start: the profile to read, or null with
// the primer's answer in *piAnswer. bRanked: a too-young gamer hides it.
const PlayerProfile* StatisticsProfile(cNDS_Query* pQuery, bool bRanked, bool bNeedsProfiles, int* piAnswer) {
  *piAnswer = 0;
  if (pQuery == nullptr) return nullptr;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // The age test comes before the server and context tests, so a hidden figure shows "-" and
  // answers 1 even when no profile could have been read.
  if (bRanked && ProfileMan::IsAnyGamerTooYoung()) {
    Literal(pQuery, "-");
    pQuery->m_Value = pQuery->m_Value2 = -1;
    *piAnswer = 1;
    return nullptr;
  }
  // bNeedsProfiles makes a missing ProfileMan count as a failure here, so a caller that passes
  // true may use the instance without testing it again.
  if (NetServer::GetInstance() == nullptr || pQuery->m_ContextID.GetType() == 0 ||
      pQuery->m_ContextID.GetIndex() == 0 || (bNeedsProfiles && ProfileMan::GetInstance() == nullptr)) {
    Literal(pQuery, " ");
    pQuery->m_Value = pQuery->m_Value2 = -1;
    return nullptr;
  }
  const PlayerProfile* pProfile = ResolveProfile(pQuery->m_ContextID);
  // A well-formed context whose profile can't be read leaves the answer at 0 and writes no text or
  // values; only the result id has been set by then.
  if (pProfile != nullptr) *piAnswer = 1;
  return pProfile;
}

// A number shown as itself.
int Counter(cNDS_Query* pQuery, bool bRanked, uint32_t (*pfnValue)(const PlayerProfile&)) {
  // Callers return iAnswer as it is when there is no profile, since it tells a hidden figure (1)
  // from a missing one (0).
  int iAnswer = 0;
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, bRanked, false, &iAnswer);
  if (pProfile == nullptr) return iAnswer;
  const uint32_t uValue = pfnValue(*pProfile);
  pQuery->m_Value = static_cast<int32_t>(uValue);
  // The largest 32-bit count, 4294967295, has ten digits, so it fits with its terminator.
  char szText[16];
  std::snprintf(szText, sizeof(szText), "%u", uValue);
  Literal(pQuery, szText);
  return 1;
}

// A figure's whole part as a field value; figures come from saves and the
// web service, so one past what an int holds is held at its limit.
int32_t WholePart(float f) {
  // The negated comparison also catches NaN, for which every ordered comparison is false; zero and
  // negative figures give 0 too.
  if (!(f > 0.0f)) return 0;
  // As a float the limit rounds up to 2147483648, and the next float below it is 2147483520, so
  // whatever reaches the cast fits an int.
  return f >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(f);
}

// A percentage of a fraction (x = f * 100 in single precision).
void Percentage(cNDS_Query* pQuery, float fPercent) {
  // The value is cut to its whole part while the text is rounded to two places: 66.6667 gives 66
  // and "66.67%".
  pQuery->m_Value = WholePart(fPercent);
  char szText[32];
  std::snprintf(szText, sizeof(szText), "%3.2f%%", static_cast<double>(fPercent));
  Literal(pQuery, szText);
}

// The getter returns a fraction, so 0.5 becomes the value 50 and the text "50.00%". Completion
// figures are not subject to the age test.
int Completion(cNDS_Query* pQuery, float (PlayerProfile::*pfnGet)() const) {
  int iAnswer = 0;
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, false, false, &iAnswer);
  if (pProfile == nullptr) return iAnswer;
  Percentage(pQuery, (pProfile->*pfnGet)() * 100.0f);
  pQuery->m_Value2 = -1;
  return 1;
}

int WinRate(cNDS_Query* pQuery, uint32_t uWon, uint32_t uLost) {
  // No games: answered with nothing set. The sum of two counts is taken
  // whole, past what 32 bits hold.
  const uint64_t uGames = static_cast<uint64_t>(uWon) + uLost;
  if (uGames == 0) return 1;
  // Three games won and one lost give 3 / 4 * 100, shown as "75.00%" with the value 75. The sum
  // can't be zero here because of the return above.
  Percentage(pQuery, static_cast<float>(uWon) / static_cast<float>(uGames) * 100.0f);
  return 1;
}

int KillRatio(cNDS_Query* pQuery, uint32_t uKills, uint32_t uDeaths) {
  // Without deaths there is no ratio to divide out, so the field shows "-" with the value 0
  // however many kills there are, and still counts as answered.
  if (uDeaths == 0) {
    pQuery->m_Value = 0;
    Literal(pQuery, "-");
    return 1;
  }
  // Seven kills and two deaths give 3.5: the text is "3.50" and the value 3.
  const float fRatio = static_cast<float>(uKills) / static_cast<float>(uDeaths);
  pQuery->m_Value = WholePart(fRatio);
  char szText[32];
  std::snprintf(szText, sizeof(szText), "%3.2f", static_cast<double>(fRatio));
  Literal(pQuery, szText);
  return 1;
}

// The vehicle fields' common start: the profile, or null after setting the
// defaults.
const PlayerProfile* VehicleProfile(cNDS_Query* pQuery) {
  // A null query also comes back as a null profile, so callers answer 0 for both cases without
  // testing the query themselves. Unlike StatisticsProfile, this start asks for neither the server
  // nor the gamer's age.
  if (pQuery == nullptr) return nullptr;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const PlayerProfile* pProfile = ResolveProfile(pQuery->m_ContextID);
  if (pProfile == nullptr) {
    pQuery->m_Value = 0;
    Literal(pQuery, "0");
  }
  return pProfile;
}

// The profile keeps one count per vehicle kind (saved as its "kills").
int VehicleUses(cNDS_Query* pQuery, uint32_t uKind) {
  const PlayerProfile* pProfile = VehicleProfile(pQuery);
  if (pProfile == nullptr) return 0;
  const uint32_t uUses = pProfile->GetVehicleKills(uKind);
  char szText[16];
  std::snprintf(szText, sizeof(szText), "%d", static_cast<int32_t>(uUses));
  Literal(pQuery, szText);
  pQuery->m_Value = static_cast<int32_t>(uUses);
  return 1;
}

// The profile keeps seconds and the formatter is given milliseconds: 90.5 seconds is formatted
// from 90500, while the field's value is the whole seconds, 90.
int VehicleTime(cNDS_Query* pQuery, uint32_t uKind) {
  const PlayerProfile* pProfile = VehicleProfile(pQuery);
  if (pProfile == nullptr) return 0;
  const float fSeconds = pProfile->GetVehicleTime(uKind);
  XString strTime;
  // The clock shows at most what its 32-bit count of milliseconds holds.
  const float fMillis = fSeconds * 1000.0f;
  // The limit rounds to 4294967296 as a float, so the last cast only sees figures that fit 32
  // bits. NaN and negative times become 0 through the negated comparison.
  const uint32_t uMillis = !(fMillis > 0.0f) ? 0u : fMillis >= 4294967295.0f ? UINT32_MAX : static_cast<uint32_t>(fMillis);
  StringFormatHelper::FormatTime(uMillis, strTime, 6);
  Literal(pQuery, strTime.c_str());
  pQuery->m_Value = WholePart(fSeconds);
  return 1;
}

// Answers 0 without touching the query, so the fields that use it accept even a null one.
int Unserved(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

}  // namespace

int NDSPRIMER_ProfileLevel(cNDS_Query* pQuery) {
  const int iAnswer = Counter(pQuery, false, [](const PlayerProfile& p) { return p.GetLevel(); });
  // Only a filled level gets a second value of 0; on failure the -1 that StatisticsProfile may
  // have set stays in place.
  if (iAnswer == 1) pQuery->m_Value2 = 0;
  return iAnswer;
}

int NDSPRIMER_ProfileLevelProgress(cNDS_Query* pQuery) {
  int iAnswer = 0;
  // The third argument asks for ProfileMan to exist, which the unchecked GetInstance call below
  // depends on.
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, false, true, &iAnswer);
  if (pProfile == nullptr) return iAnswer;
  const float fProgress = ProfileMan::GetInstance()->GetLevelProgress(static_cast<int32_t>(pProfile->GetTotalXP()));
  // The fraction is cut to a whole percentage, and the text is printed from that value so the two
  // agree: 0.425 gives 42 and "42%".
  pQuery->m_Value = static_cast<int32_t>(fProgress * 100.0f);
  // The second value is 0 while the home scene's fading flag is set and -1 otherwise.
  pQuery->m_Value2 = gUICB_Home_bFading ? 0 : -1;
  char szText[16];
  std::snprintf(szText, sizeof(szText), "%i%%", pQuery->m_Value);
  Literal(pQuery, szText);
  return 1;
}

int NDSPRIMER_ProfileTrainingCompletion(cNDS_Query* pQuery) {
  return Completion(pQuery, &PlayerProfile::GetTrainingCompletion);
}
int NDSPRIMER_ProfileCampaignCompletion(cNDS_Query* pQuery) {
  return Completion(pQuery, &PlayerProfile::GetCampaignCompletion);
}
int NDSPRIMER_ProfileChallengeCompletion(cNDS_Query* pQuery) {
  return Completion(pQuery, &PlayerProfile::GetChallengeCompletion);
}

// The true argument puts this rank under the age test, so it shows "-" when any gamer is too
// young.
int NDSPRIMER_ProfileHighestRank(cNDS_Query* pQuery) {
  return Counter(pQuery, true, [](const PlayerProfile& p) { return p.GetHighestRank(); });
}

int NDSPRIMER_ProfileStub014D(cNDS_Query* pQuery) { return Unserved(pQuery); }
int NDSPRIMER_ProfileStub014E(cNDS_Query* pQuery) { return Unserved(pQuery); }

int NDSPRIMER_ProfileRankedGames(cNDS_Query* pQuery) {
  return Counter(pQuery, true, [](const PlayerProfile& p) { return p.GetRankedWins() + p.GetRankedLosses(); });
}

int NDSPRIMER_ProfileRankedWinRate(cNDS_Query* pQuery) {
  int iAnswer = 0;
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, true, false, &iAnswer);
  return pProfile == nullptr ? iAnswer : WinRate(pQuery, pProfile->GetRankedWins(), pProfile->GetRankedLosses());
}

int NDSPRIMER_ProfileRankedKillRatio(cNDS_Query* pQuery) {
  int iAnswer = 0;
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, true, false, &iAnswer);
  return pProfile == nullptr ? iAnswer : KillRatio(pQuery, pProfile->GetRankedKills(), pProfile->GetRankedDeaths());
}

// The unranked figures pass bRanked as well, so the age test hides them just like the ranked ones.
int NDSPRIMER_ProfileUnrankedGames(cNDS_Query* pQuery) {
  return Counter(pQuery, true, [](const PlayerProfile& p) { return p.GetUnrankedWins() + p.GetUnrankedLosses(); });
}

int NDSPRIMER_ProfileUnrankedWinRate(cNDS_Query* pQuery) {
  int iAnswer = 0;
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, true, false, &iAnswer);
  return pProfile == nullptr ? iAnswer : WinRate(pQuery, pProfile->GetUnrankedWins(), pProfile->GetUnrankedLosses());
}

int NDSPRIMER_ProfileUnrankedKillRatio(cNDS_Query* pQuery) {
  int iAnswer = 0;
  const PlayerProfile* pProfile = StatisticsProfile(pQuery, true, false, &iAnswer);
  return pProfile == nullptr ? iAnswer
                             : KillRatio(pQuery, pProfile->GetUnrankedKills(), pProfile->GetUnrankedDeaths());
}

int NDSPRIMER_ProfileTopCraftedWeaponList(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const PlayerProfile* pProfile = ResolveProfile(pQuery->m_ContextID);
  if (pProfile == nullptr || pQuery->m_pStore == nullptr) return 0;
  // The result id is cleared before the list is made and set only once it is filled, so a failure
  // in between leaves no id that points to a list.
  pQuery->m_ResultID = XID();
  if (!pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  // The list gets one place more than the entries added below.
  pList->Allocate(PlayerProfile::kTopCraftedCount + 1);
  // Entries are stored as equipment id + 1, because index 0 stands for nothing. A place without a
  // weapon is added too, as kNoEquipment + 1, which the icon field below draws as blank.
  for (uint32_t i = 0; i < PlayerProfile::kTopCraftedCount; ++i)
    pList->Add(XID(kEquipType, static_cast<uint16_t>(pProfile->GetTopCrafted(i) + 1)));
  pQuery->m_ResultID = XID(kProfileType, 1);
  return pList->GetCount();
}

int NDSPRIMER_ProfileWeaponIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // An index from outside is an equipment id + 1 only within the table;
  // 36 is the profile's "no weapon".
  const XID context = pQuery->m_ContextID;
  const uint32_t uIndex = context.GetIndex();
  // Index 1 is equipment 0 and index 126 is equipment 125, the last row. Index 0 has to be refused
  // before the subtraction, which would otherwise wrap around. Whatever fails a test gets the
  // blank texture, and the field still answers 1.
  if (NetServer::GetInstance() != nullptr && context.GetType() == kEquipType && uIndex != 0 &&
      uIndex != PlayerProfile::kNoEquipment + 1 && uIndex <= kEquipmentRows)
    pQuery->SetTexture(XID(cNDS_Query::kTextureType, EquipEnum::GetIconResourceID(static_cast<int32_t>(uIndex - 1))));
  else
    pQuery->SetBlankTexture();
  return 1;
}

// No profile is resolved here: the whole context, packed into 32 bits, is the key for the cache's
// picture lookup. The texture is set even when it is invalid, and then the answer is 0.
int NDSPRIMER_ProfileAvatar(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Value = pQuery->m_Value2 = 0;
  Literal(pQuery, " ");
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const XID texture = pCache != nullptr ? XID::FromU32(pCache->GetGamerPictureID(pQuery->m_ContextID.ToU32())) : XID();
  pQuery->SetTexture(texture);
  return texture.IsValid() ? 1 : 0;
}

// The number passed on is the vehicle kind under which the profile keeps both the count and the
// time, so each pair of fields must use the same one.
int NDSPRIMER_ProfileVehicle1Uses(cNDS_Query* pQuery) { return VehicleUses(pQuery, 1); }
int NDSPRIMER_ProfileVehicle2Uses(cNDS_Query* pQuery) { return VehicleUses(pQuery, 2); }
int NDSPRIMER_ProfileVehicle3Uses(cNDS_Query* pQuery) { return VehicleUses(pQuery, 3); }
int NDSPRIMER_ProfileVehicle1Time(cNDS_Query* pQuery) { return VehicleTime(pQuery, 1); }
int NDSPRIMER_ProfileVehicle2Time(cNDS_Query* pQuery) { return VehicleTime(pQuery, 2); }
int NDSPRIMER_ProfileVehicle3Time(cNDS_Query* pQuery) { return VehicleTime(pQuery, 3); }

// Shares the vehicle fields' start, so a missing profile shows "0" and answers 0.
int NDSPRIMER_ProfileExperience(cNDS_Query* pQuery) {
  const PlayerProfile* pProfile = VehicleProfile(pQuery);
  if (pProfile == nullptr) return 0;
  const uint32_t uXP = pProfile->GetTotalXP();
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  const int32_t iNext = pProfiles != nullptr ? pProfiles->GetXPForLevel(pProfile->GetLevel()) : -1;
  char szText[32];
  // -1 stands both for a missing ProfileMan and for a level without a figure, and then the total
  // is shown alone. With 1500 points and a figure of 2000 for the level the text is "1500/2000";
  // the value is the total, 1500, either way.
  if (iNext == -1)
    std::snprintf(szText, sizeof(szText), "%u", uXP);
  else
    std::snprintf(szText, sizeof(szText), "%u/%u", uXP, static_cast<uint32_t>(iNext));
  Literal(pQuery, szText);
  pQuery->m_Value = static_cast<int32_t>(uXP);
  return 1;
}

int NDSPRIMER_ProfileStub01EA(cNDS_Query* pQuery) { return Unserved(pQuery); }
int NDSPRIMER_ProfileStub01EB(cNDS_Query* pQuery) { return Unserved(pQuery); }
int NDSPRIMER_ProfileStub01EC(cNDS_Query* pQuery) { return Unserved(pQuery); }

// Each row ties a handler to its field id. The size is written out, so a new field needs the 27
// raised along with its row, and a removed row needs it lowered, or an empty row would be
// registered.
const NDS_PrimerRow kPrimers[27] = {
    {&NDSPRIMER_ProfileLevel, kFieldProfileLevel},
    {&NDSPRIMER_ProfileLevelProgress, kFieldProfileLevelProgress},
    {&NDSPRIMER_ProfileTrainingCompletion, kFieldProfileTrainingCompletion},
    {&NDSPRIMER_ProfileCampaignCompletion, kFieldProfileCampaignCompletion},
    {&NDSPRIMER_ProfileChallengeCompletion, kFieldProfileChallengeCompletion},
    {&NDSPRIMER_ProfileHighestRank, kFieldProfileHighestRank},
    {&NDSPRIMER_ProfileStub014D, kFieldProfileStub014D},
    {&NDSPRIMER_ProfileStub014E, kFieldProfileStub014E},
    {&NDSPRIMER_ProfileRankedGames, kFieldProfileRankedGames},
    {&NDSPRIMER_ProfileRankedWinRate, kFieldProfileRankedWinRate},
    {&NDSPRIMER_ProfileRankedKillRatio, kFieldProfileRankedKillRatio},
    {&NDSPRIMER_ProfileUnrankedGames, kFieldProfileUnrankedGames},
    {&NDSPRIMER_ProfileUnrankedWinRate, kFieldProfileUnrankedWinRate},
    {&NDSPRIMER_ProfileUnrankedKillRatio, kFieldProfileUnrankedKillRatio},
    {&NDSPRIMER_ProfileTopCraftedWeaponList, kFieldProfileTopCraftedWeaponList},
    {&NDSPRIMER_ProfileWeaponIcon, kFieldProfileWeaponIcon},
    {&NDSPRIMER_ProfileAvatar, kFieldProfileAvatar},
    {&NDSPRIMER_ProfileVehicle1Uses, kFieldProfileVehicle1Uses},
    {&NDSPRIMER_ProfileVehicle2Uses, kFieldProfileVehicle2Uses},
    {&NDSPRIMER_ProfileVehicle3Uses, kFieldProfileVehicle3Uses},
    {&NDSPRIMER_ProfileVehicle1Time, kFieldProfileVehicle1Time},
    {&NDSPRIMER_ProfileVehicle2Time, kFieldProfileVehicle2Time},
    {&NDSPRIMER_ProfileVehicle3Time, kFieldProfileVehicle3Time},
    {&NDSPRIMER_ProfileExperience, kFieldProfileExperience},
    {&NDSPRIMER_ProfileStub01EA, kFieldProfileStub01EA},
    {&NDSPRIMER_ProfileStub01EB, kFieldProfileStub01EB},
    {&NDSPRIMER_ProfileStub01EC, kFieldProfileStub01EC},
};

// The registrations' results are not looked at.
bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_player_profile
