#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace {
constexpr const char* kPass = "Pass_PrimScratch";
constexpr const char* kLayer = "Pass_PrimScratch:Layer_PrimScratch";
constexpr const char* kLayer3D = "Pass_PrimScratch:Layer_PrimScratch3D";
}  // namespace

TEST(XPrimitiveSystemTest, WithoutPassesTheCaptureIsRefusedQuietly) {
  XPrimitiveSystem system;
  QebAssertCapture asserts;
  EXPECT_FALSE(system.SetUpCapture(kPass, kLayer, kLayer3D));
  EXPECT_FALSE(system.IsCaptureSetUp());
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(XPrimitiveSystemTest, CapturesIntoTheLayersOfAKnownPass) {
  XPrimitiveSystem system;
  EXPECT_TRUE(system.AddPass("Pass_Other"));
  EXPECT_TRUE(system.AddPass(kPass));
  EXPECT_FALSE(system.AddPass(kPass));
  EXPECT_FALSE(system.AddPass(""));
  EXPECT_EQ(system.GetPassCount(), 2u);

  EXPECT_TRUE(system.SetUpCapture(kPass, kLayer, kLayer3D));
  EXPECT_EQ(system.GetCapturePass(), kPass);
  EXPECT_EQ(system.GetCaptureLayer(), kLayer);
  EXPECT_EQ(system.GetCaptureLayer3D(), kLayer3D);

  system.Reset();
  EXPECT_EQ(system.GetPassCount(), 0u);
  EXPECT_FALSE(system.IsCaptureSetUp());
}

TEST(XPrimitiveSystemTest, AWrongPassOrLayerIsReportedAndKeepsTheEarlierCapture) {
  struct Case {
    const char* pszPass;
    const char* pszLayer;
    const char* pszLayer3D;
  };
  const Case kCases[] = {
      {"Pass_Unknown", "Pass_Unknown:Layer", "Pass_Unknown:Layer3D"},
      {kPass, "Pass_Other:Layer_PrimScratch", kLayer3D},  // layer of another pass
      {kPass, kLayer, "Pass_PrimScratch:"},               // no layer name
      {kPass, "Pass_PrimScratchX:Layer", kLayer3D},       // a longer pass name
      {kPass, nullptr, kLayer3D},
      {nullptr, kLayer, kLayer3D},
  };
  XPrimitiveSystem system;
  system.AddPass(kPass);
  system.AddPass("Pass_Other");
  ASSERT_TRUE(system.SetUpCapture(kPass, kLayer, kLayer3D));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszLayer ? c.pszLayer : "(null layer)");
    QebAssertCapture asserts;
    EXPECT_FALSE(system.SetUpCapture(c.pszPass, c.pszLayer, c.pszLayer3D));
    EXPECT_TRUE(asserts.HasExpression("Problem Initialising the capture system"));
    EXPECT_EQ(system.GetCaptureLayer(), kLayer);
    EXPECT_EQ(system.GetCaptureLayer3D(), kLayer3D);
  }
}
