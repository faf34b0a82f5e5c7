/*
 * Checks what makes a frame of the effects helper run, be skipped or end, and when the
 * every-update events are raised. The stop flag, the 2D system and the event system are reached
 * through static calls, so each test puts back or destroys what it changed.
 */
#include "game/effects/EffectsHelper.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(EffectsHelperTest, TheStopFlagAndTheInterfacesHoldEndOrSkipTheFrame) {
  QebPtr<EffectsHelper> pHelper(new EffectsHelper);
  EXPECT_EQ(pHelper->GetUpdateFlags(), 2u);
  EXPECT_EQ(pHelper->GraphicalUpdate(0.0f), 0.0f);
  EXPECT_EQ(pHelper->GetFramesRun(), 1u);

  cVI2_2DSystem::GetInstance()->SetHeld(true);
  EXPECT_EQ(pHelper->GraphicalUpdate(0.1f), 0.0f);
  EXPECT_EQ(pHelper->GetFramesRun(), 1u);
  cVI2_2DSystem::GetInstance()->SetHeld(false);

  EffectsHelper::SetStopFlag(true);
  // A held interface answers 0 and the stop flag answers FLT_MAX; in both cases the frame count
  // stays at 1.
  EXPECT_EQ(pHelper->GraphicalUpdate(0.2f), FLT_MAX);
  EXPECT_EQ(pHelper->GetFramesRun(), 1u);
  EffectsHelper::SetStopFlag(false);
  cVI2_2DSystem::DestroyInstance();
}

TEST(EffectsHelperTest, EveryUpdateEventsAreRaisedOnlyWhenTheEventSystemIsInitialised) {
  ES_System::DestroyInstance();
  EXPECT_FALSE(EffectsHelper::RaiseEveryUpdateEvents());
  ES_System* pEvents = ES_System::GetInstance();
  EXPECT_FALSE(EffectsHelper::RaiseEveryUpdateEvents());
  ASSERT_TRUE(pEvents->Initialise());
  // Updates are switched off first, so the later check shows that the raise itself switched them
  // on again.
  pEvents->SetUpdateEnabled(false);
  EXPECT_TRUE(EffectsHelper::RaiseEveryUpdateEvents());
  EXPECT_TRUE(pEvents->IsUpdateEnabled());
  ES_System::DestroyInstance();
}

}  // namespace
