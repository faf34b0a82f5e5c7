// The slot flags of a bitmap layer: searches from their hints across word
// boundaries, hints lowered by writes, and indices outside the list.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/FlagList.h"

namespace {

TEST(FlagListTest, SearchesFindTheLowestFlagAcrossWordsAndWritesLowerTheHints) {
  FlagList flags;
  EXPECT_EQ(flags.FindClear(), FlagList::kNone);
  EXPECT_EQ(flags.FindSet(), FlagList::kNone);
  for (uint32_t i = 0; i < 70; ++i) EXPECT_EQ(flags.Append(true), i);
  EXPECT_EQ(flags.GetNumFlags(), 70u);
  EXPECT_EQ(flags.FindClear(), FlagList::kNone);  // bits past the end are not flags
  EXPECT_EQ(flags.FindSet(), 0u);
  flags.Clear(65);
  flags.Clear(40);
  EXPECT_EQ(flags.FindClear(), 40u);
  flags.Set(40);
  EXPECT_EQ(flags.FindClear(), 65u);  // found past the set hint, in the third word
  for (uint32_t i = 0; i < 70; ++i) flags.Clear(i);
  EXPECT_EQ(flags.FindSet(), FlagList::kNone);
  flags.Set(33);
  EXPECT_EQ(flags.FindSet(), 33u);
  EXPECT_EQ(flags.FindClear(), 0u);
  EXPECT_EQ(flags.Append(false), 70u);
  EXPECT_FALSE(flags.Get(70));
  EXPECT_TRUE(flags.Get(33));
}

TEST(FlagListTest, AnIndexOutsideTheListIsReportedAndChangesNothing) {
  QebAssertCapture asserts;
  FlagList flags;
  flags.Append(false);
  flags.Set(1);
  EXPECT_FALSE(flags.Get(1));
  EXPECT_EQ(flags.GetNumFlags(), 1u);
  EXPECT_EQ(flags.FindSet(), FlagList::kNone);
  EXPECT_TRUE(asserts.HasExpression("uFlagIndex < m_uNumFlags"));
}

}  // namespace
