// The options' mesh in the round: nothing without "?PaperMesh"; with it, one
// visible BaseMesh under the parent on that resource, in the game's middle
// layer, at "?PaperMeshAt" (the origin when that is missing or incomplete).
#include <gtest/gtest.h>

#include <string>

#include "game/app/GameOptions.h"
#include "game/render/BaseMesh.h"
#include "game/render/PaperMeshShow.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A parent task that holds what the round would hang under its logic.
struct PaperMeshShowParent {
  BaseMesh* p;
  PaperMeshShowParent() : p(static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>()))) {
    p->AddRef();
    p->Initialize();
  }
  ~PaperMeshShowParent() { p->Release(); }
};

class PaperMeshShowTest : public ::testing::Test {
 protected:
  void SetUp() override { GameOptions::Create(); }
  void TearDown() override { GameOptions::Release(); }
};

TEST_F(PaperMeshShowTest, WithoutTheOptionNothingIsMade) {
  PaperMeshShowParent parent;
  EXPECT_FALSE(PaperMeshShow::Start(parent.p));
  GameOptions::SetText("?PaperMesh", "");
  EXPECT_FALSE(PaperMeshShow::Start(parent.p));
  EXPECT_EQ(parent.p->GetChildCount(), 0);
  GameOptions::SetText("?PaperMesh", "PaperPuppet");
  EXPECT_FALSE(PaperMeshShow::Start(nullptr));
}

TEST_F(PaperMeshShowTest, TheNamedMeshStandsVisibleInTheMiddleLayerWhereTheOptionsPlaceIt) {
  struct Case {
    const char* pszWhat;
    bool bX, bY, bZ;
    float afWanted[3];
  };
  const Case kCases[] = {
      {"placed", true, true, true, {560.0f, 100.0f, -2.0f}},
      {"no place", false, false, false, {0.0f, 0.0f, 0.0f}},
      {"no z", true, true, false, {0.0f, 0.0f, 0.0f}},
  };
  QebAssertCapture asserts;  // no clip library: the mesh reports none
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    GameOptions::Release();
    GameOptions::Create();
    GameOptions::SetText("?PaperMesh", "PaperPuppet");
    if (c.bX) GameOptions::SetFloat("?PaperMeshAt.x", 560.0f);
    if (c.bY) GameOptions::SetFloat("?PaperMeshAt.y", 100.0f);
    if (c.bZ) GameOptions::SetFloat("?PaperMeshAt.z", -2.0f);
    PaperMeshShowParent parent;
    ASSERT_TRUE(PaperMeshShow::Start(parent.p));
    ASSERT_EQ(parent.p->GetChildCount(), 1);
    auto* pMesh = dynamic_cast<BaseMesh*>(parent.p->GetFirstChild());
    ASSERT_NE(pMesh, nullptr);
    const BaseMeshLd& ld = pMesh->GetLogicalData();
    EXPECT_EQ(std::string(ld.m_Resource), "PaperPuppet");
    EXPECT_EQ(std::string(ld.m_Layer), PaperMeshShow::kLayer);
    EXPECT_EQ(ld.m_StateFlags & 3u, 3u);
    EXPECT_TRUE(pMesh->IsVisible());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ld.m_Position[i], c.afWanted[i]) << i;
    EXPECT_NE(pMesh->GetDirtyFlags() & kBaseMeshDirty_Create, 0u);
  }
}

}  // namespace
