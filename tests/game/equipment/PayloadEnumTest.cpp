/*
 * Checks that payload names and ids map to each other both ways, and what unknown ones give.
 */
#include <gtest/gtest.h>

#include "game/equipment/PayloadEnum.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST(PayloadEnum, NamesAndTheirLookUp) {
  EXPECT_EQ(PayloadEnum::FindPayloadID("kpayload_sheep"), 11);
  EXPECT_EQ(PayloadEnum::FindPayloadID("kPayload_None"), 0);
  EXPECT_EQ(PayloadEnum::FindPayloadID("KPAYLOAD_STATICFLAMETHROWER"), 81);
  // The prefix is required: a miss, null included, gives 82, the same id "kPayload_Max" finds.
  EXPECT_EQ(PayloadEnum::FindPayloadID("Sheep"), 82);
  EXPECT_EQ(PayloadEnum::FindPayloadID("kPayload_Max"), 82);
  EXPECT_EQ(PayloadEnum::FindPayloadID(nullptr), 82);
  for (int32_t id = 0; id < PayloadEnum::kPayload_Max; ++id)
    EXPECT_EQ(PayloadEnum::FindPayloadID(PayloadEnum::GetPayloadName(id)), id);
  EXPECT_STREQ(PayloadEnum::GetPayloadName(54), "kPayload_Bullet");
  QebAssertCapture asserts;
  EXPECT_STREQ(PayloadEnum::GetPayloadName(82), "kPayload_Max");
  // 82 is still a named id, so nothing is reported; 83 and -1 bring the count to 2.
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_STREQ(PayloadEnum::GetPayloadName(83), "[unknown payload]");
  EXPECT_STREQ(PayloadEnum::GetPayloadName(-1), "[unknown payload]");
  EXPECT_EQ(asserts.Count(), 2u);
}
