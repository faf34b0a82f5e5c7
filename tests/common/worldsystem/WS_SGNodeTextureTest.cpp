#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "tests/common/worldsystem/WS_BakeTestSupport.h"

namespace {

constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// The texture table's collision callback: the rectangles of the texture's
// picture.
uint32_t s_uCollisionCalls = 0;
WSRM_Resource* BuildFromPicture(WSRM_Resource* pResource) {
  ++s_uCollisionCalls;
  auto* pTexture = dynamic_cast<WSRM_Texture*>(pResource);
  const WS_BakeTarget::Picture& picture = baketest::Pictures()[pTexture->GetRelativePath().c_str()];
  pTexture->BuildCollisionMask(picture.pixels.data(), picture.uWidth, picture.uHeight, 1, 4);
  return pResource;
}

class WSSGNodeTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pLevel = std::make_unique<baketest::Level>();
    m_Land = m_pLevel->AddTexture("land/rock.png", baketest::MakePicture(128, 64, kWhite));
  }
  std::unique_ptr<baketest::Level> m_pLevel;
  XID m_Land;
};

TEST_F(WSSGNodeTextureTest, ItsOwnObjectIsRequiredAndItsFlagsRoundTrip) {
  WS_SGNodeTexture node;
  EXPECT_TRUE(node.IsBakeable());
  EXPECT_EQ(node.GetColour().a, 1.0f);
  node.SetIndestructible(true);
  node.SetWorldTextureSilhouette(true);
  Json::Value value;
  ASSERT_TRUE(node.SerialiserOut(value));
  EXPECT_TRUE(value["WS_SGNodeTexture"]["m_bIndestructible"].asBool());

  WS_SGNodeTexture read;
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_TRUE(read.IsIndestructible());
  EXPECT_TRUE(read.IsWorldTextureSilhouette());

  // A missing silhouette key reads false; a missing or null object is
  // refused.
  value["WS_SGNodeTexture"].removeMember("m_bWorldTextureSilhouette");
  ASSERT_TRUE(read.SerialiserIn(value));
  EXPECT_FALSE(read.IsWorldTextureSilhouette());
  value["WS_SGNodeTexture"] = Json::Value();
  EXPECT_FALSE(read.SerialiserIn(value));
  value.removeMember("WS_SGNodeTexture");
  EXPECT_FALSE(read.SerialiserIn(value));
}

TEST_F(WSSGNodeTextureTest, ACloneTakesTheLandFlagsButPreparesItsOwnTexture) {
  WS_SGNodeTexture node;
  node.SetResID(m_Land);
  node.SetIndestructible(true);
  node.SetWorldTextureSilhouette(true);
  node.SetDrawFlags(1024);
  (void)node.GetTexture();  // cached, though it has no handle here
  ASSERT_NE(node.GetCachedTexture(), nullptr);
  std::unique_ptr<WS_SGNodeTexture> pCopy(static_cast<WS_SGNodeTexture*>(node.Clone()));
  EXPECT_TRUE(pCopy->IsIndestructible());
  EXPECT_EQ(pCopy->GetDrawFlags(), 1024u);
  EXPECT_FALSE(pCopy->IsWorldTextureSilhouette());
  EXPECT_EQ(pCopy->GetCachedTexture(), nullptr);
  EXPECT_EQ(pCopy->GetResID(), m_Land);
}

TEST_F(WSSGNodeTextureTest, TheTextureIsChosenByFileNameAndGivesTheNodeItsSize) {
  WS_SGNodeTexture node;
  node.SetTextureByFileName("land/none.png");
  EXPECT_FALSE(node.GetResID().IsValid());
  node.SetTextureByFileName("");
  EXPECT_FALSE(node.GetResID().IsValid());
  node.SetTextureByFileName("land/rock.png");
  EXPECT_EQ(node.GetResID(), m_Land);

  auto* pTexture = dynamic_cast<WSRM_Texture*>(m_pLevel->m_pResources->GetManager(RM_TYPE_TEXTURE).GetByID(m_Land.ToU32()));
  ASSERT_NE(pTexture, nullptr);
  pTexture->SetSize(128, 64);
  pTexture->SetTextureHandle(7);  // as a prepared texture has
  EXPECT_EQ(node.GetTexture(), pTexture);
  const WS_Rect& b = node.GetBounds();
  EXPECT_EQ(b.Left, -64.0f);
  EXPECT_EQ(b.Top, 32.0f);
  EXPECT_EQ(b.Right, 64.0f);
  EXPECT_EQ(b.Bottom, -32.0f);
  pTexture->SetTextureHandle(0);
}

TEST_F(WSSGNodeTextureTest, ASilhouetteDrawsAsOneEvenWhileBakingOtherNodesAsBakeDrawsThen) {
  WS_SGNodeTexture plain, silhouette;
  silhouette.SetWorldTextureSilhouette(true);
  EXPECT_EQ(plain.GetRenderKind(), 2u);
  EXPECT_EQ(silhouette.GetRenderKind(), 5u);
  WS_Baker& baker = *m_pLevel->m_pWorld->GetBaker();
  for (int i = 0; i < 3; ++i) baker.UpdateBakeTarget();
  ASSERT_TRUE(baker.BeginBake(nullptr, nullptr, nullptr));
  EXPECT_EQ(plain.GetRenderKind(), 8u);
  EXPECT_EQ(silhouette.GetRenderKind(), 5u);
}

TEST_F(WSSGNodeTextureTest, ATextureWithoutCollisionRectanglesOverlapsNothing) {
  WS_SceneGraph& level = m_pLevel->Graph();
  // Rectangles come from pictures of at least 8 x 8 cells of 20 pixels.
  const XID big = m_pLevel->AddTexture("land/big.png", baketest::MakePicture(200, 200, kWhite));
  WS_SGNodeTexture* pA = baketest::Level::AddTextureNode(level, big, 0.0f, 0.0f, WS_TIER_MID);
  WS_SGNodeTexture* pB = baketest::Level::AddTextureNode(level, big, 10.0f, 0.0f, WS_TIER_MID);
  pA->SetLocalRect({-100, 100, 100, -100});
  pB->SetLocalRect({-100, 100, 100, -100});
  m_pLevel->Update();
  EXPECT_FALSE(pA->Overlaps(*pB));
  // With the picture's rectangles, built once through the table's
  // collision callback, the same two meet; far apart they do not.
  s_uCollisionCalls = 0;
  m_pLevel->m_pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &BuildFromPicture);
  pA->BuildCollisionRects();
  pA->BuildCollisionRects();
  EXPECT_EQ(s_uCollisionCalls, 1u);
  ASSERT_FALSE(pA->GetCachedTexture()->GetCollisionMasks().empty());
  EXPECT_TRUE(pA->Overlaps(*pB));
  pB->SetPosition2D(1000.0f, 0.0f);
  m_pLevel->Update();
  EXPECT_FALSE(pA->Overlaps(*pB));
  pB->SetPosition2D(10.0f, 0.0f);
  m_pLevel->Update();
  pA->ClearCollisionRects();
  EXPECT_FALSE(pA->Overlaps(*pB));
}

TEST(WSSGNodePrefabBuildingTest, TheBuildingIdIsNeitherClonedNorKeptByAReset) {
  WS_SGNodePrefabBuilding building;
  building.SetBuildingID(3);
  std::unique_ptr<WS_SGNodePrefabBuilding> pCopy(static_cast<WS_SGNodePrefabBuilding*>(building.Clone()));
  EXPECT_EQ(pCopy->GetBuildingID(), 0u);
  WS_SGNodePrefabBuilding other;
  other.Assign(building);
  EXPECT_EQ(other.GetBuildingID(), 0u);
  Json::Value value;
  ASSERT_TRUE(building.SerialiserOut(value));
  EXPECT_EQ(value["WS_SGNodePrefabBuilding"]["nothing_here_yet"].asInt(), 0);
  EXPECT_TRUE(value.isMember("WS_SGNodePrefab"));
  building.ResetToDefaults();
  EXPECT_EQ(building.GetBuildingID(), 0u);
}

}  // namespace
