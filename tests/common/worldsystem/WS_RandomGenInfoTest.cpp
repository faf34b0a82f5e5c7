// The random generator's generation context: its start-up values, and a
// generation's reset that restores exactly them.
#include <gtest/gtest.h>

#include "common/worldsystem/WS_IRandomInformationProvider.h"
#include "common/worldsystem/WS_RandomGenInfo.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldComponents.h"

namespace {

// Reads the one shared context, so the result depends on whatever ran before in the process.
// EXPECT rather than ASSERT lets one run report every field that differs, with pszWhen naming the
// moment.
void ExpectStartUpValues(const char* pszWhen) {
  const WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  EXPECT_EQ(info.m_pStartNode, nullptr) << pszWhen;
  EXPECT_EQ(info.m_fBranchTolerance, 0.8f) << pszWhen;
  EXPECT_EQ(info.m_fPlacementTolerance, 0.8f) << pszWhen;
  EXPECT_EQ(info.m_pRandomResource, nullptr) << pszWhen;
  EXPECT_EQ(info.m_vDirection[0], 0.0f) << pszWhen;
  EXPECT_EQ(info.m_vDirection[1], 0.0f) << pszWhen;
  EXPECT_EQ(info.m_iMaxAngleVariation, 0) << pszWhen;
  EXPECT_EQ(WS_RandomGenInfo::OriginRenderPriority(), 3) << pszWhen;
}

// Every field away from its start-up value.
void Disturb() {
  WS_RandomGenInfo& info = WS_RandomGenInfo::Current();
  // Static because the context keeps this address after the function returns.
  static WS_RandomResourceDef s_Def;
  // Only a non-null marker: the address is not a start node's, so nothing may follow it before a
  // reset.
  info.m_pStartNode = reinterpret_cast<WS_SGNodeRandomStart*>(&info);
  info.m_fBranchTolerance = 0.1f;
  info.m_fPlacementTolerance = 0.95f;
  info.m_pRandomResource = &s_Def;
  info.m_vDirection[0] = 1.0f;
  info.m_vDirection[1] = -1.0f;
  info.m_iMaxAngleVariation = 45;
  // The accessor returns a reference, so this overwrites the shared priority, 3 at start-up.
  WS_RandomGenInfo::OriginRenderPriority() = 11;
}

}  // namespace

TEST(WS_RandomGenInfoTest, StartsAndResetsToTwoTolerancesOfPointEightAndPriorityThree) {
  ExpectStartUpValues("at start-up");
  Disturb();
  WS_RandomGenInfo::Reset();
  ExpectStartUpValues("after a reset");
}

TEST(WS_RandomGenInfoTest, EachGenerationStartsFromTheStartUpValues) {
  WS_RandomGenerator& generator = WS_System::GetInstance()->GetRandomGenerator();
  Disturb();
  // The level has no start nodes, so no origin moves the priority on from 3 after the reset.
  generator.GenerateWorld(&WS_System::GetInstance()->GetLevelSceneGraph());
  ExpectStartUpValues("a generation of an empty level");
  WS_System::DestroyInstance();
}
