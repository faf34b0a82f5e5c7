/*
 * Drives the one global loading-callback slot through install, replace and clear; a notification
 * hands back the callback's own result.
 */
#include <gtest/gtest.h>

#include "qeb/xsound/XAudioLoadingCallback.h"

namespace {
int32_t CountLoads(void* pContext, uint32_t uLoaded) {
  *static_cast<uint32_t*>(pContext) += uLoaded;
  return 0;
}
int32_t Stop(void*, uint32_t) { return 1; }
}  // namespace

TEST(XAudioLoadingCallbackTest, OneSlotThatIsReplacedAndEmptied) {
  QebSetAudioLoadingCallback(nullptr, nullptr);
  EXPECT_EQ(QebNotifyAudioLoading(10), 0);  // none installed

  uint32_t uTotal = 0;
  EXPECT_EQ(QebSetAudioLoadingCallback(&CountLoads, &uTotal), nullptr);
  EXPECT_EQ(QebGetAudioLoadingContext(), &uTotal);
  EXPECT_EQ(QebNotifyAudioLoading(10), 0);
  EXPECT_EQ(QebNotifyAudioLoading(5), 0);
  EXPECT_EQ(uTotal, 15u);

  // The context is swapped too, and Stop adds nothing, so the total stays 10 + 5 = 15.
  EXPECT_EQ(QebSetAudioLoadingCallback(&Stop, nullptr), &CountLoads);
  EXPECT_EQ(QebNotifyAudioLoading(1), 1);
  EXPECT_EQ(uTotal, 15u);

  // With a null callback the context passed is dropped, so no pointer to the local uTotal outlives
  // the test.
  EXPECT_EQ(QebSetAudioLoadingCallback(nullptr, &uTotal), &Stop);
  EXPECT_EQ(QebGetAudioLoadingCallback(), nullptr);
  EXPECT_EQ(QebGetAudioLoadingContext(), nullptr);
}
