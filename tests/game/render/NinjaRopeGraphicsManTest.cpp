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

TEST(NinjaRopeGraphicsManTest, TheRopeIsDrawnInTheCurrentKind) {
  NinjaRopeGraphicsMan man;
  man.Initialize();
  man.SetCurrentKind(NinjaRopeGraphicsMan::KindFromName("kRopeGraphics_GoatTongue"));
  g_RopePoints.Clear();
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_NinjaRope);  // nothing out: nothing shown
  g_RopePoints.Add(1.0f, 2.0f);
  g_RopePoints.Add(3.0f, 4.0f);
  man.GraphicalUpdate(0.0f);
  EXPECT_EQ(man.GetShownKind(), kRopeGraphics_GoatTongue);
  EXPECT_EQ(man.GetPolyline().size(), 4u);
  g_RopePoints.Clear();
}

}  // namespace
