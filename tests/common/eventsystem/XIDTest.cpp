/*
 * Pins the packing of type and index into 32 bits, the validity rule, equality, and the bound
 * below which a type number counts as old.
 */
#include "common/eventsystem/XID.h"

#include <gtest/gtest.h>

namespace {

TEST(XIDTest, ThirtyTwoBitFormAndValidity) {
  struct Case {
    uint16_t uType, uIndex;
    uint32_t uRaw;
    bool bValid;
  };
  // The raw value is type * 65536 + index, so 14002 and 1 give 917635073. An id is valid only when
  // both halves are non-zero.
  const Case cases[] = {
      {14002, 1, 917635073u, true},  // the first event sequence
      {2001, 7, 131137543u, true},
      {0, 7, 7u, false},
      {2001, 0, 131137536u, false},
      {0, 0, 0u, false},
      {0xFFFF, 0xFFFF, 0xFFFFFFFFu, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uRaw);
    const XID id(c.uType, c.uIndex);
    EXPECT_EQ(id.ToU32(), c.uRaw);
    EXPECT_EQ(id.IsValid(), c.bValid);
    const XID back = XID::FromU32(c.uRaw);
    EXPECT_EQ(back.GetType(), c.uType);
    EXPECT_EQ(back.GetIndex(), c.uIndex);
    EXPECT_EQ(back, id);
  }
}

TEST(XIDTest, EqualityTakesBothHalves) {
  XID a(2005, 3);
  const XID sameIndex(2006, 3);
  EXPECT_NE(a, sameIndex);
  a.SetType(2006);
  EXPECT_EQ(a, sameIndex);
  a.Clear();
  EXPECT_EQ(a.ToU32(), 0u);
  EXPECT_TRUE(XID::IsLegacyType(999));
  EXPECT_FALSE(XID::IsLegacyType(1000));
}

}  // namespace
