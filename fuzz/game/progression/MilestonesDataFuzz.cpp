// The milestones file and the saved "Milestones" section: the input is a
// milestones file, a NUL byte and the saved section. Both are read into the
// manager (criteria of the test kind read their saved nodes), then 200 ticks
// of evaluation run. Reports are expected; a crash, an index out of range, a
// progress outside 0..1 or a held save lock is not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/input/UserMan.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/TestCriteria.h"

namespace {

// Loads the input into milestone and criteria managers that live as long as the process, drives
// them through events, ticks and a save pass, and aborts when a reported value breaks its limits.
// The managers are made once, on the first call, so each run first clears the milestones, gamers
// and test log left by the last one. The saved section is then installed as the gamer's main data
// and the milestones file loaded, both before the gamer's criteria are initialised.
constexpr uint64_t kMilestonesGamer = 0xF022;

struct MilestonesFuzzWorld {
  MilestonesFuzzWorld() {
    SaveGame::Initialise();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kMilestonesGamer), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    pGroups = new ResourceGroupMan();
    pCriteria = new CriteriaMan;
    pRewards = new RewardsMan;  // the rewards file is not mounted: an empty catalogue
    const char* pszRewards =
        "Root = { Rewards = { TopHat = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; } "
        "Cross = { Type = \"Gravestone\"; GUIName = \"g\"; Unlocked = false; } } }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("r", pszRewards, pszRewards + std::strlen(pszRewards));
    pRewards->LoadRewardsFrom(pTree.Get());
    pMilestones = new MilestoneMan;
  }
  // Declared first, so the test kinds are in place before the constructor's body makes a manager,
  // and would go last on destruction.
  test_criteria::TestKindScope kinds;
  QebPtr<ResourceGroupMan> pGroups;
  QebPtr<CriteriaMan> pCriteria;
  QebPtr<RewardsMan> pRewards;
  QebPtr<MilestoneMan> pMilestones;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;
  // Held by a plain pointer and never deleted, so no destructor order matters at exit.
  static MilestonesFuzzWorld* s_pWorld = new MilestonesFuzzWorld;
  const char* pText = reinterpret_cast<const char*>(pData);
  // Only the first NUL splits. In ten bytes with the NUL at offset 4, the file is bytes 0 to 3 and
  // the section bytes 5 to 9; with no NUL everything is the file and the section is empty.
  const char* pSplit = static_cast<const char*>(std::memchr(pText, '\0', uSize));
  const char* pFileEnd = pSplit != nullptr ? pSplit : pText + uSize;
  const char* pSaved = pSplit != nullptr ? pSplit + 1 : pText + uSize;

  MilestoneMan& milestones = *s_pWorld->pMilestones;
  CriteriaMan& criteria = *s_pWorld->pCriteria;
  milestones.ClearMilestones();
  milestones.ReadSettings();
  criteria.RemoveAllGamers();
  criteria.ResetUpdateWindow();
  test_criteria::TestCriterion::Log().clear();

  // The saved section becomes the gamer's "Milestones".
  if (!SaveData::HasGamer(kMilestonesGamer)) SaveData::AddGamer(kMilestonesGamer);
  // The section is pasted in as raw text, so a stray brace in it can close the block early or
  // spoil the whole parse. Later NUL bytes are kept, since the string is built from a range.
  const std::string strMain = "MainData = { Milestones = { " + std::string(pSaved, pText + uSize) + " } }";
  QebPtr<QebScript::Datum> pMain = QebScript::Datum::Parse("save", strMain.data(), strMain.data() + strMain.size());
  static const char kEmpty[] = "MainData = { }";
  // When the parse fails an empty tree is installed instead, so the previous input's section does
  // not stay with the gamer.
  if (!pMain) pMain = QebScript::Datum::Parse("save", kEmpty, kEmpty + sizeof(kEmpty) - 1);
  if (pMain) SaveGame::SetMainData(kMilestonesGamer, pMain.Get());

  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Parse("Milestones.txt", pText, pFileEnd);
  // The tree may be null here, and is passed on all the same.
  milestones.LoadMilestonesFrom(pFile.Get());
  const QebPlatform::Gamer gamer = MilestoneMan::GetPrimaryGamer();
  criteria.InitialiseGamer(gamer);

  const uint32_t uValue = static_cast<uint32_t>(uSize);
  // Holds the address of uValue, which therefore has to outlive the tick loop.
  const CriterionValue value{CriterionValue::kCVT_uint32, &uValue};
  for (uint32_t uTick = 0; uTick < 200; ++uTick) {
    // Ticks 0, 7, 14 up to 196 send 29 events, each carrying the input's length.
    if (uTick % 7 == 0) criteria.SendEvent(gamer, uTick % kNumCriterionEvents, &value, 1);
    if (uTick == 100) criteria.PrepareSave();
    criteria.LogicalUpdate(1.0f / 60.0f);
    milestones.LogicalUpdate(1.0f / 60.0f);
  }
  milestones.BeginSavePass();
  while (!milestones.IsPassComplete()) milestones.LogicalUpdate(1.0f / 60.0f);
  milestones.SaveProgress();
  criteria.WriteChangedStates();

  const uint32_t uCount = milestones.GetNumMilestones();
  // Goes one past the last index on purpose: with three milestones, index 3 must still give a
  // progress in range and counts within the limits.
  for (uint32_t u = 0; u <= uCount; ++u) {
    const float fProgress = milestones.GetMilestoneProgress(u);
    // Written as a negated range test so that NaN, which fails both comparisons, aborts too.
    if (!(fProgress >= 0.0f && fProgress <= 1.0f)) std::abort();
    for (uint32_t d = 0; d < milestones.GetNumDependencies(u); ++d) {
      const int32_t iDependency = milestones.GetDependencyIndex(u, d);
      // -1 is accepted as a dependency without an index.
      if (iDependency < -1 || iDependency >= static_cast<int32_t>(uCount)) std::abort();
    }
    if (milestones.GetNumDependencies(u) > Milestone::kuMaxDependencies ||
        milestones.GetNumCriteria(u) > Milestone::kuMaxCriteria || milestones.GetNumRewards(u) > Milestone::kuMaxRewards)
      std::abort();
    const char* pszText = milestones.GetMilestoneProgressText(u);
    if (u < uCount && (pszText == nullptr || std::strlen(pszText) >= Milestone::kProgressTextSize)) std::abort();
  }
  if (SaveGame::GetLockDepth() != 0) std::abort();
  return 0;
}
