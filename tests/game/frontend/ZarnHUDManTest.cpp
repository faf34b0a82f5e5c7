#include <gtest/gtest.h>

#include "game/frontend/ZarnHUDMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(ZarnHUDManTest, ReadyOnlyOnceEveryEntryHasFinishedOnLogicTime) {
  QebPtr<ZarnHUDMan> pHud(new ZarnHUDMan);
  EXPECT_EQ(ZarnHUDMan::GetInstance(), pHud.Get());
  EXPECT_TRUE(pHud->IsReady());
  pHud->AnimateEntry(3, 0.5f);
  pHud->AnimateEntry(47, 0.25f);
  pHud->AnimateEntry(3, 0.1f);  // a shorter request does not cut a running one
  int iTicks = 0;
  while (!pHud->IsReady() && iTicks < 1000) {
    pHud->LogicUpdate(0.0f);
    ++iTicks;
  }
  EXPECT_GE(iTicks, 29);
  EXPECT_LE(iTicks, 31);
  QebAssertCapture capture;
  pHud->AnimateEntry(48, 1.0f);
  EXPECT_TRUE(capture.HasExpression("iEntry < kNumEntries"));
  EXPECT_TRUE(pHud->IsReady());
}

TEST(ZarnHUDManTest, PickupsFillTheFirstFreeSlotAndLeaveAfterTheirTime) {
  QebPtr<ZarnHUDMan> pHud(new ZarnHUDMan);
  EXPECT_EQ(pHud->ShowCratePickup(-1, 0, 5, 1), -1);
  EXPECT_EQ(pHud->ShowCratePickup(45, 0, 5, 1), -1);
  for (int32_t i = 0; i < ZarnHUDMan::kNumPickupSlots; ++i) ASSERT_EQ(pHud->ShowCratePickup(i, 1, 7, 2), i);
  EXPECT_EQ(pHud->ShowCratePickup(3, 1, 7, 2), -1);  // every slot is showing one
  EXPECT_EQ(pHud->GetPickup(4).m_Content, 4);
  EXPECT_EQ(pHud->GetPickup(4).m_Equipment, 7);
  EXPECT_TRUE(pHud->IsReady());  // pickups do not hold the flow
  for (int i = 0; i < 130; ++i) pHud->LogicUpdate(0.0f);
  EXPECT_FALSE(pHud->GetPickup(0).m_bInUse);
  EXPECT_EQ(pHud->ShowCratePickup(9, 2, 1, 1), 0);
}

}  // namespace
