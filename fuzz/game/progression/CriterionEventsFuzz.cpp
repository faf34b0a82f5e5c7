// Criterion events into every built kind: the input is a list of event
// records, each an id byte (ids past the last event too), a count byte and
// that many values of a type byte (unset and unknown types too) and four
// bytes (a bool, a uint32 (its type byte's top bit keeps it whole, else it
// is taken modulo 130), a float's bits or a four-letter text). 48 criteria,
// the kinds with a maker in turn, read a block of every kind's keys, the
// records are sent for its gamer and delivered, then the states are
// written and every criterion's progress read. Reports are expected; a
// crash, a read out of range or a progress value of another type is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/TestCriteria.h"

namespace {

constexpr uint64_t kEventsGamer = 0xE7E7;
constexpr uint32_t kMaxRecords = 400;
constexpr uint32_t kMaxValues = 12;

struct CriterionEventsWorld {
  CriterionEventsWorld() {
    SaveGame::Initialise();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kEventsGamer), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    UserMan::SetTeamPeep(0, 0);
    matchspec_test::OpenThreeTeamsTwoAlliances(2);
    MatchSpec::SetTeamAICharacter(2, "Tapezarn");
    MatchSpec::SetNumVehicles(3);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    NetSetup::Create()->SetLobbyKind(NetSetup::kLobbyType_Local);
    pCriteria = new CriteriaMan;
    pRewards = new RewardsMan;
    const char* pszRewards =
        "Root = { Rewards = { TopHat = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = true; } "
        "Stars = { Type = \"Ranked\"; GUIName = \"g\"; Unlocked = false; } } }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("r", pszRewards, pszRewards + std::strlen(pszRewards));
    pRewards->LoadRewardsFrom(pTree.Get());
    if (!SaveData::HasGamer(kEventsGamer)) SaveData::AddGamer(kEventsGamer);
    // A training level done in gold time, and a missions table of a
    // training and a campaign mission, for the kinds that read them.
    static const char kMain[] = "MainData = { TrainingInfo = { Training1 = { Completed = 1; MedalTime = 5.0; } } }";
    pMain = QebScript::Datum::Parse("save", kMain, kMain + sizeof(kMain) - 1);
    SaveGame::SetMainData(kEventsGamer, pMain.Get());
    pGroups = new ResourceGroupMan;
    static const char kMissions[] =
        "D = { T1 = { Mission = { Index = 1; Type = \"Training\"; MedalTimes = { Gold = 60; } } } "
        "C1 = { Mission = { Index = 2; Type = \"Campaign\"; SubGoal1 = \"G\"; } } }";
    pMissions = QebScript::Datum::Parse("missions", kMissions, kMissions + sizeof(kMissions) - 1);
    for (const char* pszName : {"T1", "C1"})
      RGCampaign::GetController()->AddGroup(ResourceGroup{1, pMissions->FindChild(pszName)});
  }
  QebPtr<CriteriaMan> pCriteria;
  QebPtr<RewardsMan> pRewards;
  QebPtr<QebScript::Datum> pMain;
  QebPtr<ResourceGroupMan> pGroups;
  QebPtr<QebScript::Datum> pMissions;
};

struct Reader {
  const uint8_t* p;
  const uint8_t* pEnd;
  bool Take(uint8_t& u) {
    if (p == pEnd) return false;
    u = *p++;
    return true;
  }
  uint32_t Take32() {
    uint32_t u = 0;
    for (int i = 0; i < 4 && p != pEnd; ++i) u |= static_cast<uint32_t>(*p++) << (8 * i);
    return u;
  }
};

bool IsFlagOrNumber(const CriterionValue& value) {
  return (value.m_eType == CriterionValue::kCVT_bool || value.m_eType == CriterionValue::kCVT_uint32) &&
         value.m_pValue != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;
  static CriterionEventsWorld* s_pWorld = new CriterionEventsWorld;
  CriteriaMan& criteria = *s_pWorld->pCriteria;
  criteria.RemoveAllGamers();
  criteria.ResetUpdateWindow();
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(kEventsGamer);
  test_criteria::AddEveryKind(criteria, gamer, 2, kCT_Invalid);
  criteria.InitialiseGamer(gamer);
  criteria.LogicalUpdate(1.0f / 60.0f);

  Reader in{pData, pData + uSize};
  bool abBools[kMaxValues];
  uint32_t auNumbers[kMaxValues];
  float afFloats[kMaxValues];
  XString astrTexts[kMaxValues];
  CriterionValue aValues[kMaxValues];
  uint8_t uEvent = 0, uCount = 0;
  for (uint32_t uRecord = 0; uRecord < kMaxRecords && in.Take(uEvent) && in.Take(uCount); ++uRecord) {
    uCount %= kMaxValues + 1;
    for (uint32_t u = 0; u < uCount; ++u) {
      uint8_t uType = 0;
      in.Take(uType);
      const uint32_t uBits = in.Take32();
      aValues[u] = {static_cast<int32_t>((uType & 0x7Fu) % 6u), nullptr};
      switch (aValues[u].m_eType) {
        case CriterionValue::kCVT_bool:
          abBools[u] = (uBits & 1u) != 0;
          aValues[u].m_pValue = &abBools[u];
          break;
        case CriterionValue::kCVT_uint32:
          // Small values mostly, so that teams, creatures and equipment match.
          auNumbers[u] = (uType & 0x80u) != 0 ? uBits : uBits % 130u;
          aValues[u].m_pValue = &auNumbers[u];
          break;
        case CriterionValue::kCVT_float32:
          std::memcpy(&afFloats[u], &uBits, sizeof(float));
          aValues[u].m_pValue = &afFloats[u];
          break;
        case CriterionValue::kCVT_xstringP: {
          char szText[5] = {};
          std::memcpy(szText, &uBits, 4);
          astrTexts[u] = XString(szText);
          aValues[u].m_pValue = &astrTexts[u];
          break;
        }
        default:
          aValues[u].m_eType = CriterionValue::kCVT_Unset;
          break;
      }
    }
    criteria.SendEvent(gamer, uEvent % 40u, aValues, uCount);
    if (uRecord % 3 == 2) criteria.LogicalUpdate(1.0f / 60.0f);
  }
  criteria.LogicalUpdate(1.0f / 60.0f);
  criteria.WriteChangedStates();

  const CriteriaMan::GamerCriteria* pRecord = criteria.FindGamer(gamer);
  if (pRecord == nullptr) std::abort();
  for (const auto& pCriterion : pRecord->m_Criteria) {
    if (!pCriterion) continue;
    CriterionValue current, maximum;
    pCriterion->GetProgress(current, maximum);
    if (!IsFlagOrNumber(current) || !IsFlagOrNumber(maximum) || current.m_eType != maximum.m_eType) std::abort();
    if (pCriterion->IsComplete(true) && !pCriterion->IsComplete(false)) std::abort();
  }
  return 0;
}
