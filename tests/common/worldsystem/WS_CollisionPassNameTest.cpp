// The collision pass's land-state image carries the name the world system
// builds for it at start-up.
#include <gtest/gtest.h>

#include "common/worldsystem/WS_CollisionPass.h"
#include "common/worldsystem/WS_RenderData.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"

TEST(WSCollisionPassTest, TheLandStateImageIsNamedLandstateTexture) {
  xrmbundletest::StartClasses();
  XInteriorNode* pRoot = WS_NewContainer<XInteriorNode>();
  ASSERT_NE(pRoot, nullptr);
  {
    WS_CollisionPass pass;
    EXPECT_EQ(pass.GetLandStateImage(), nullptr);
    ASSERT_TRUE(pass.BuildShape(pRoot));
    ASSERT_NE(pass.GetLandStateImage(), nullptr);
    EXPECT_STREQ(pass.GetLandStateImage()->m_Name.c_str(), "LandstateTexture");
    EXPECT_EQ(pass.GetLandStateImage()->m_Width, WS_CollisionPass::kLandWidth);
  }
  pRoot->Release();
}
