#include "game/render/NinjaRopeGraphicsMan.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(NinjaRopeGraphicsManTest, KindsAreFoundByNameInAnyCase) {
  struct Case {
    const char* pszName;
    int32_t iKind;
  };
  const Case kCases[] = {
      {"kRopeGraphics_EasyModeRope", kRopeGraphics_EasyModeRope},
      {"KROPEGRAPHICS_EASYMODEROPE", kRopeGraphics_EasyModeRope},
      {"krOpegraphics_goattongue", kRopeGraphics_GoatTongue},
      {"kRopeGraphics_NinjaRopePro", kRopeGraphics_NinjaRopePro},
      {"kRopeGraphics_RopeMax", kRopeGraphics_NinjaRope},  // the count is no kind
      {"kRopeGraphics_EasyModeRope ", kRopeGraphics_NinjaRope},
      {"", kRopeGraphics_NinjaRope},
      {nullptr, kRopeGraphics_NinjaRope},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(NinjaRopeGraphicsMan::KindFromName(c.pszName), c.iKind) << (c.pszName ? c.pszName : "null");
  EXPECT_STREQ(NinjaRopeGraphicsMan::KindName(kRopeGraphics_GoatTongue), "kRopeGraphics_GoatTongue");
  QebAssertCapture asserts;
  EXPECT_STREQ(NinjaRopeGraphicsMan::KindName(9), "[unknown graphics]");
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(NinjaRopeGraphicsManTest, EachFrameDrawsWhatTheRopeCodeWroteAndEmptiesTheTable) {
  NinjaRopeGraphicsMan man;
  man.Initialize();
  // Drawing only: the logic tick has nothing to do with it.
  EXPECT_EQ(man.GetUpdateFlags(), TaskObject::kUpdateGraphical);
  man.SetCurrentKind(NinjaRopeGraphicsMan::KindFromName("kRopeGraphics_GoatTongue"));
  g_RopePoints.Clear();
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_NinjaRope);  // nothing out: nothing shown
  EXPECT_FALSE(man.IsRopeVisible());
  g_RopePoints.Add(1.0f, 2.0f);
  g_RopePoints.Add(3.0f, 4.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_GoatTongue);
  EXPECT_TRUE(man.IsRopeVisible());
  EXPECT_EQ(man.GetPolyline(), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_EQ(g_RopePoints.m_Count, 0u);
  // A frame in which the rope code wrote nothing hides the rope.
  man.GraphicalUpdate(0.0f);
  EXPECT_FALSE(man.IsRopeVisible());
  EXPECT_TRUE(man.GetPolyline().empty());
  // A single point is no rope either; switching the look shows the new one.
  g_RopePoints.Add(5.0f, 6.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_FALSE(man.IsRopeVisible());
  man.SetCurrentKind(kRopeGraphics_NinjaRopePro);
  g_RopePoints.Add(5.0f, 6.0f);
  g_RopePoints.Add(7.0f, 8.0f);
  g_RopePoints.Add(9.0f, 8.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_NinjaRopePro);
  EXPECT_EQ(man.GetPolyline().size(), 6u);
  // Released graphics: nothing shown until the rope code writes again.
  man.ReleaseGraphics();
  EXPECT_FALSE(man.IsRopeVisible());
  EXPECT_TRUE(man.GetPolyline().empty());
  g_RopePoints.Clear();
}

}  // namespace
