// Activity owners in a played match: every activity names its owner by a
// logical reference, so a second match in the same process, whose objects
// got other trackable handles, saves the same register every tick.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "game/creatures/ZarnMan.h"
#include "game/match/ActivityMan.h"
#include "game/tasktree/BaseEntity.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

struct OwnerRun {
  MatchRun run;
  std::set<int> sources;     // the sources seen among live activities
  uint32_t uUnresolved = 0;  // live owners (other than none) that named no object
  uint32_t uByHandle = 0;    // live owners that were trackable handles
};

// Computer teams whose creatures and vehicles are hurt now and then, so
// creatures, vehicles, explosions, gadgets and turns all hold activities.
// iExtraTrackables objects take trackable slots before the match starts.
OwnerRun PlayMatch(int iExtraTrackables) {
  SpecOptions o;
  o.aiTeams = {true, true};
  o.uZarnsPerTeam = 3;
  BuildMatchSpec(o);
  FlowHarness harness;
  std::vector<QebPtr<BaseEntity>> extra;
  for (int i = 0; i < iExtraTrackables; ++i) extra.emplace_back(new BaseEntity);
  OwnerRun out;
  auto onTick = [&out](uint32_t uTick) {
    if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr) {
      for (int32_t i = 0; i < pActivities->GetCount(); ++i) {
        const ActivityOwner owner = pActivities->GetRecord(i).GetOwner();
        if (owner.IsNone()) continue;
        out.sources.insert(owner.m_Source);
        if (owner.m_Source == kActivitySource_Trackable) ++out.uByHandle;
        if (ActivityMan::ResolveOwner(owner) == nullptr) ++out.uUnresolved;
      }
    }
    HurtCreaturesAndVehiclesNowAndThen(uTick);
  };
  out.run = RunMatch(harness, 60 * 60 * 4, true, onTick);
  return out;
}

TEST(ActivityOwnerMatchTest, ASecondMatchWithOtherTrackableHandlesSavesTheSameStateEveryTick) {
  QebAssertCapture asserts;
  const OwnerRun first = PlayMatch(0);
  const OwnerRun second = PlayMatch(37);
  ASSERT_TRUE(first.run.bDead);
  EXPECT_GT(first.run.uDeaths, 1u);
  // The owners the match produced: creatures, vehicles, explosions and the
  // turn at least, each one found through its manager, none by handle.
  for (int iSource : {int(kActivitySource_Zarn), int(kActivitySource_Vehicle), int(kActivitySource_Explosion),
                      int(kActivitySource_Turn)})
    EXPECT_EQ(first.sources.count(iSource), 1u) << "source " << iSource;
  EXPECT_EQ(first.uByHandle, 0u);
  EXPECT_EQ(first.uUnresolved, 0u);
  EXPECT_EQ(first.sources, second.sources);
  ASSERT_EQ(first.run.checksums.size(), second.run.checksums.size());
  for (size_t i = 0; i < first.run.checksums.size(); ++i)
    ASSERT_EQ(first.run.checksums[i], second.run.checksums[i]) << "tick " << i;
}

}  // namespace
