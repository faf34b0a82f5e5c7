// Target: a mission list filled over 100 records, each looking up its goal
// milestone (all complete but the last, so that every record is looked up
// before the list opens on the last one): at most 100 us.
#include <benchmark/benchmark.h>

#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/progression/MilestoneMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/uicallbacks/nds_mission.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

constexpr int kRecords = 100;

// The parser gets the text as a begin and an end pointer, so the length comes from the string and
// not from a terminator. The result can be null, which the loop over the missions tests for.
QebPtr<QebScript::Datum> ParseText(const std::string& strText) {
  return QebScript::Datum::Parse("bench", strText.data(), strText.data() + strText.size());
}

void BM_BonusMissionListFill(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  QebAssertCapture asserts;
  {
    // Both managers and the parsed trees live in this inner block, so their pointers let go before
    // ShutdownSystem runs at the end of the function.
    QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan;
    QebPtr<MilestoneMan> pMilestones = new MilestoneMan;
    std::string strMissions = "R = { ";
    std::string strMilestones = "Root = { Milestones = { ";
    // Numbers run from 1 to 100 and tie the two texts together: record 7 is M7 with Index 7 and
    // Goal "Goal7", and the second text has a milestone Goal7 for it.
    for (int i = 1; i <= kRecords; ++i) {
      const std::string strN = std::to_string(i);
      strMissions += "M" + strN + " = { Mission = { Index = " + strN + "; Type = \"bonus\"; Goal = \"Goal" + strN +
                     "\"; } } ";
      strMilestones += "Goal" + strN + " = { Enabled = 1; } ";
    }
    strMissions += "}";
    strMilestones += "} }";
    const QebPtr<QebScript::Datum> pMissions = ParseText(strMissions);
    const QebPtr<QebScript::Datum> pMilestoneTree = ParseText(strMilestones);
    RGCampaign* pCampaign = RGCampaign::GetController();
    // If the text did not parse, no group is added and the check after the timing reports the
    // wrong count.
    for (uint32_t i = 0; pMissions && i < pMissions->GetChildCount(); ++i)
      pCampaign->AddGroup(ResourceGroup{1, pMissions->GetChild(i)});
    pMilestones->LoadMilestonesFrom(pMilestoneTree.Get());
    // Stops one short of kRecords: Goal1 to Goal99 are completed and Goal100 stays open.
    for (int i = 1; i < kRecords; ++i) {
      const int32_t iMilestone = pMilestones->FindMilestone(("Goal" + std::to_string(i)).c_str());
      // A negative index means that the name was not found; it is tested before the cast, which
      // would turn it into a huge unsigned index.
      if (iMilestone >= 0) pMilestones->SetMilestoneComplete(static_cast<uint32_t>(iMilestone));
    }
    // Kept outside the loop, so the iterations refill one store and the last fill can be read
    // afterwards.
    cNDS_Store store;
    int iAnswer = 0;
    for (auto _ : state) {
      cNDS_Query query;
      query.m_pStore = &store;
      iAnswer = NDSInterface_mission::NDSPRIMER_BonusMissionList(&query);
      benchmark::DoNotOptimize(iAnswer);
    }
    const cVUZ_Filter* pList = store.GetIDList();
    // The null test comes before GetCount. The marker counts from 0, so the record with Index 100
    // is expected at 99.
    if (iAnswer != 1 || pList == nullptr || pList->GetCount() != kRecords || store.GetDataMarker(0) != kRecords - 1) {
      const std::string strWhy = "the list was not filled as the screen needs: " +
                                 std::to_string(pList != nullptr ? pList->GetCount() : -1) + " entries, mark " +
                                 std::to_string(store.GetDataMarker(0));
      state.SkipWithError(strWhy.c_str());
    }
    // The controller is not owned here, so its groups, which came from the parsed tree, are
    // removed before the tree's pointer and the managers go.
    pCampaign->Clear();
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_BonusMissionListFill)->Unit(benchmark::kMicrosecond);

}  // namespace
