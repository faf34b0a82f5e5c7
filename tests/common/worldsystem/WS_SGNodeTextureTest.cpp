/*
 * Checks texture nodes from their saved form to the records they draw. A node holds a resource id,
 * looks the texture up when it is needed and keeps the result; size, draw kind and collision
 * rectangles then come from that texture together with the node's own flags. The plain fixture
 * supplies a world with one land texture, and the drawing fixture adds two scene layers whose
 * records the tests read back. Positions take effect in the world after the level's update, so
 * each move is followed by one before overlaps or draws are checked.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/SceneLayer.h"
#include "tests/common/worldsystem/WS_BakeTestSupport.h"
#include "tests/support/PrimitiveRecords.h"

namespace {

// With all four bytes at 255 the order of the channels does not matter, and the pictures have no
// transparent pixel.
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// The texture table's collision callback: the rectangles of the texture's
// picture.
uint32_t s_uCollisionCalls = 0;
// Finds the picture under the texture's relative path, so the texture must have been added through
// the level's AddTexture. The call counter is static and keeps its value between tests; a test
// that checks it has to set it to 0 first.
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
    // The texture has a resource id but no handle yet. Tests that draw it or take its size set
    // both by hand.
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
  // An object that is present but null counts as missing, so the optional silhouette key does not
  // make its parent object optional.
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
  // The caller owns the clone. Its resource id is copied but the looked-up texture is not, so the
  // clone does its own lookup on first use, and the silhouette flag has to be set on it again if
  // it is wanted.
  std::unique_ptr<WS_SGNodeTexture> pCopy(static_cast<WS_SGNodeTexture*>(node.Clone()));
  EXPECT_TRUE(pCopy->IsIndestructible());
  EXPECT_EQ(pCopy->GetDrawFlags(), 1024u);
  EXPECT_FALSE(pCopy->IsWorldTextureSilhouette());
  EXPECT_EQ(pCopy->GetCachedTexture(), nullptr);
  EXPECT_EQ(pCopy->GetResID(), m_Land);
}

TEST_F(WSSGNodeTextureTest, TheTextureIsChosenByFileNameAndGivesTheNodeItsSize) {
  WS_SGNodeTexture node;
  // Neither an unknown name nor an empty one gives the node an id, and both are accepted without a
  // crash or an assert being expected.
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
  // This call is also what sizes the node, so the bounds are read after it: 128 by 64 around the
  // centre gives -64 to 64 across and 32 down to -32.
  EXPECT_EQ(node.GetTexture(), pTexture);
  const WS_Rect& b = node.GetBounds();
  EXPECT_EQ(b.Left, -64.0f);
  EXPECT_EQ(b.Top, 32.0f);
  EXPECT_EQ(b.Right, 64.0f);
  EXPECT_EQ(b.Bottom, -32.0f);
  // The 7 is a made-up handle, so it is taken back before the level is torn down.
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
  // No setter ran in between: the kind is worked out at each request from the baker's state. The
  // silhouette flag is decided ahead of that state, so 5 stays 5 while the plain node goes from 2
  // to 8.
  EXPECT_EQ(plain.GetRenderKind(), 8u);
  EXPECT_EQ(silhouette.GetRenderKind(), 5u);
}

TEST_F(WSSGNodeTextureTest, ATextureWithoutCollisionRectanglesOverlapsNothing) {
  WS_SceneGraph& level = m_pLevel->Graph();
  // Rectangles come from pictures of at least 8 x 8 cells of 20 pixels.
  const XID big = m_pLevel->AddTexture("land/big.png", baketest::MakePicture(200, 200, kWhite));
  WS_SGNodeTexture* pA = baketest::Level::AddTextureNode(level, big, 0.0f, 0.0f, WS_TIER_MID);
  WS_SGNodeTexture* pB = baketest::Level::AddTextureNode(level, big, 10.0f, 0.0f, WS_TIER_MID);
  // The two squares of 200 lie 10 apart and cover each other almost entirely, yet that is not
  // enough: the node's bounds alone do not make an overlap.
  pA->SetLocalRect({-100, 100, 100, -100});
  pB->SetLocalRect({-100, 100, 100, -100});
  m_pLevel->Update();
  EXPECT_FALSE(pA->Overlaps(*pB));
  // With the picture's rectangles, built once through the table's
  // collision callback, the same two meet; far apart they do not.
  s_uCollisionCalls = 0;
  m_pLevel->m_pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &BuildFromPicture);
  pA->BuildCollisionRects();
  // The second call finds the rectangles ready and must not run the callback again. They are held
  // by the texture, which both nodes share, so the other node needs no build of its own.
  pA->BuildCollisionRects();
  EXPECT_EQ(s_uCollisionCalls, 1u);
  ASSERT_FALSE(pA->GetCachedTexture()->GetCollisionMasks().empty());
  EXPECT_TRUE(pA->Overlaps(*pB));
  pB->SetPosition2D(1000.0f, 0.0f);
  m_pLevel->Update();
  EXPECT_FALSE(pA->Overlaps(*pB));
  // Back at the place where the two met, so the missing rectangles are the one thing that can turn
  // the answer to false.
  pB->SetPosition2D(10.0f, 0.0f);
  m_pLevel->Update();
  pA->ClearCollisionRects();
  EXPECT_FALSE(pA->Overlaps(*pB));
}

// The tier's layer and the overlay (the foreground's) with record storage,
// through an installed render manager.
class WSSGNodeTextureDrawTest : public WSSGNodeTextureTest {
 protected:
  void SetUp() override {
    // The base comes first because it creates the level whose world receives the layers below.
    // Each layer needs its index before storage can be made for it.
    WSSGNodeTextureTest::SetUp();
    m_Mid.SetIndex(10);
    m_Overlay.SetIndex(11);
    m_Rm.Primitives().CreateLayerStorage(m_Mid.GetIndex(), -1);
    m_Rm.Primitives().CreateLayerStorage(m_Overlay.GetIndex(), -1);
    m_pLevel->m_pWorld->SetSceneLayer(1, &m_Mid);
    m_pLevel->m_pWorld->SetSceneLayer(2, &m_Overlay);
  }
  // The layers are members of this class and are destroyed before the base's level. The world
  // therefore has to let go of them here, or it would keep pointers to dead layers.
  void TearDown() override {
    m_pLevel->m_pWorld->SetSceneLayer(1, nullptr);
    m_pLevel->m_pWorld->SetSceneLayer(2, nullptr);
  }
  WSRM_Texture* Texture(XID id) {
    return dynamic_cast<WSRM_Texture*>(m_pLevel->m_pResources->GetManager(RM_TYPE_TEXTURE).GetByID(id.ToU32()));
  }
  test_support::InstalledRenderManager m_Rm;
  SceneLayer m_Mid, m_Overlay;
};

TEST_F(WSSGNodeTextureDrawTest, ADrawFillsOneRecordFromTheTextureAndTheNode) {
  WSRM_Texture* pTexture = Texture(m_Land);
  ASSERT_NE(pTexture, nullptr);
  pTexture->SetSize(128, 64);
  pTexture->SetTextureHandle(7);
  pTexture->SetPointSample(true);
  pTexture->SetUVRect({{0.25f, 0.5f, 0.75f, 1.0f}});
  WS_SGNodeTexture* pNode = baketest::Level::AddTextureNode(m_pLevel->Graph(), m_Land, 100.0f, 50.0f, WS_TIER_MID);
  pNode->SetDrawFlags(0x20000u | 0x100u);  // the cleared flag goes, the others stay
  pNode->SetSortKey(3.0f);
  m_pLevel->Update();
  // A live view of the layer's records, not a copy: taken before the first draw, it grows with
  // each later one, and the indices below count on that.
  const auto mid = m_Rm.Records(m_Mid.GetIndex());
  ASSERT_TRUE(pNode->Render());
  ASSERT_EQ(mid.size(), 1u);
  const XPrimitive& r = mid[0];
  EXPECT_EQ(r.uKind, 2u);
  EXPECT_EQ(r.m_TexID[0], 7u);
  EXPECT_FLOAT_EQ(r.fX, -64.0f);  // the bounds, placed by the world matrix
  EXPECT_FLOAT_EQ(r.fY, 32.0f);
  EXPECT_FLOAT_EQ(r.fWidth, 128.0f);
  EXPECT_FLOAT_EQ(r.fHeight, 64.0f);
  EXPECT_FLOAT_EQ(r.afMatrix[12], 100.0f);
  EXPECT_FLOAT_EQ(r.afMatrix[13], 50.0f);
  EXPECT_FLOAT_EQ(r.fDepth, 10.0f);
  // Of the node's two flags 0x20000 is gone and 0x100 is kept; the draw adds the other three.
  EXPECT_EQ(r.uFlags, 0x100u | 0x2u | 0x4u | 0x10000u);
  EXPECT_EQ(r.iOrder, 3);
  EXPECT_FLOAT_EQ(r.afTexCoords[0], 0.25f);
  EXPECT_FLOAT_EQ(r.afTexCoords[1], 0.5f);
  EXPECT_FLOAT_EQ(r.afTexCoords[2], 0.75f);
  EXPECT_FLOAT_EQ(r.afTexCoords[3], 1.0f);
  EXPECT_FLOAT_EQ(r.aafCornerColours[2][1], 1.0f);

  // A silhouette carries the world details and the damaged-land picture,
  // whose absence is reported.
  pNode->SetWorldTextureSilhouette(true);
  {
    // The capture covers this one draw. The missing picture is reported but does not stop the
    // draw, which still returns true and leaves a record with texture 0 in the second slot.
    QebAssertCapture asserts;
    ASSERT_TRUE(pNode->Render());
    EXPECT_TRUE(asserts.HasExpression("drawSub->m_TexID[1] != XPRIM_INVALID_TEXTURE_HANDLE"));
  }
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_EQ(mid[1].uKind, 5u);
  EXPECT_EQ(mid[1].m_TexID[1], 0u);
  EXPECT_FLOAT_EQ(mid[1].afKey[0], 8092.0f);
  EXPECT_FLOAT_EQ(mid[1].afKey[3], 4.0f);
  // A silhouette would stay at kind 5 during the bake, so the flag has to go before kind 8 can be
  // seen.
  pNode->SetWorldTextureSilhouette(false);
  WS_Baker& baker = *m_pLevel->m_pWorld->GetBaker();
  for (int i = 0; i < 3; ++i) baker.UpdateBakeTarget();
  ASSERT_TRUE(baker.BeginBake(nullptr, nullptr, nullptr));
  ASSERT_TRUE(pNode->Render());
  EXPECT_EQ(mid[2].uKind, 8u);

  // Picking colours: a tinted draw without the render flag on the overlay.
  ASSERT_TRUE(pNode->RenderWithColour({1.0f, 0.0f, 0.0f, 0.5f}, true, false));
  const auto overlay = m_Rm.Records(m_Overlay.GetIndex());
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0].uKind, 4u);
  EXPECT_FLOAT_EQ(overlay[0].afKey[0], 1.0f);
  EXPECT_FLOAT_EQ(overlay[0].afKey[3], 0.5f);
  EXPECT_EQ(overlay[0].uFlags, 0x100u | 0x4u | 0x10000u);
  pNode->SetActive(false);
  EXPECT_FALSE(pNode->RenderWithColour({1.0f, 0.0f, 0.0f, 0.5f}, true, false));
  pNode->SetActive(true);

  // A hidden layer draws nothing; a texture that lost its handle leaves
  // the record it took empty.
  m_Mid.SetEnabled(false);
  EXPECT_FALSE(pNode->Render());
  EXPECT_EQ(mid.size(), 3u);
  m_Mid.SetEnabled(true);
  pTexture->SetTextureHandle(0);
  EXPECT_FALSE(pNode->Render());
  ASSERT_EQ(mid.size(), 4u);
  EXPECT_EQ(mid[3].uKind, XPrimitive::kEmpty);
}

TEST_F(WSSGNodeTextureDrawTest, ADressingIsMetByTheRectanglesAndTurnsTheDebugPictureRed) {
  WS_SceneGraph& level = m_pLevel->Graph();
  const XID big = m_pLevel->AddTexture("land/big.png", baketest::MakePicture(200, 200, kWhite));
  m_pLevel->m_pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &BuildFromPicture);
  WS_SGNodeTexture* pLand = baketest::Level::AddTextureNode(level, big, 0.0f, 0.0f, WS_TIER_MID);
  pLand->SetLocalRect({-100, 100, 100, -100});
  auto* pDressing = static_cast<WS_SGNodeDressing*>(level.CreateNode(WS_TYPE_NODE_DRESSING, XID(), XID(), true, true));
  ASSERT_NE(pDressing, nullptr);
  // At (50, 0) the dressing spans x 18 to 82, well inside the node's -100 to 100, so the first
  // negative answer is due to the missing rectangles and not to the placement.
  pDressing->SetLocalRect({-32, 32, 32, -32});
  pDressing->SetPosition2D(50.0f, 0.0f);
  m_pLevel->Update();
  // Without rectangles nothing is met, not even a dressing over the node.
  EXPECT_FALSE(pLand->Overlaps(*pDressing));

  // The debug picture builds them first; the overlapping dressing turns
  // every rectangle red.
  pLand->DrawCollisionDebug();
  const WSRM_Texture* pTexture = pLand->GetCachedTexture();
  ASSERT_NE(pTexture, nullptr);
  ASSERT_TRUE(pTexture->AreCollisionMasksReady());
  const size_t uRects = pTexture->GetCollisionMasks().size();
  ASSERT_GT(uRects, 0u);
  EXPECT_TRUE(pLand->Overlaps(*pDressing));
  const auto mid = m_Rm.Records(m_Mid.GetIndex());
  const auto overlay = m_Rm.Records(m_Overlay.GetIndex());
  // The debug picture is spread over two layers: two records for the node's bounds on the tier's
  // layer, and one record per collision rectangle on the overlay.
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_FLOAT_EQ(mid[0].fX, -100.0f);  // the world rectangle, magenta
  EXPECT_FLOAT_EQ(mid[0].fWidth, 200.0f);
  EXPECT_FLOAT_EQ(mid[0].aafCornerColours[0][1], 0.0f);
  EXPECT_FLOAT_EQ(mid[1].fWidth, 32.0f);  // and its corner, white
  EXPECT_FLOAT_EQ(mid[1].fY, 100.0f);
  ASSERT_EQ(overlay.size(), uRects);
  for (const XPrimitive& r : overlay) {
    EXPECT_EQ(r.uKind, 2u);
    EXPECT_EQ(r.m_TexID[0], 0u);
    EXPECT_EQ(r.uFlags, 4u);
    EXPECT_FLOAT_EQ(r.aafCornerColours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(r.aafCornerColours[0][1], 0.0f);
    EXPECT_FLOAT_EQ(r.aafCornerColours[0][3], 0.3f);
    // Each rectangle lies inside the picture, in the node's frame.
    EXPECT_GE(r.fX, -100.0f);
    EXPECT_LE(r.fX + r.fWidth, 100.0f);
    EXPECT_LE(r.fY, 100.0f);
    // A record's y is its top edge and y points up, so the lower edge is y less the height.
    EXPECT_GE(r.fY - r.fHeight, -100.0f);
  }

  // Far away the dressing is not met and the picture is green.
  pDressing->SetPosition2D(1000.0f, 0.0f);
  m_pLevel->Update();
  EXPECT_FALSE(pLand->Overlaps(*pDressing));
  pLand->DrawCollisionDebug();
  // Records add up over the draws, so the second picture's rectangles start at index uRects.
  ASSERT_EQ(overlay.size(), 2 * uRects);
  EXPECT_FLOAT_EQ(overlay[uRects].aafCornerColours[0][0], 0.0f);
  EXPECT_FLOAT_EQ(overlay[uRects].aafCornerColours[0][1], 1.0f);

  // A texture that names no resource meets nothing, on either side.
  pDressing->SetPosition2D(50.0f, 0.0f);
  WS_SGNodeTexture* pMissing = baketest::Level::AddTextureNode(level, XID(RM_TYPE_TEXTURE, 999), 0.0f, 0.0f, WS_TIER_MID);
  pMissing->SetLocalRect({-100, 100, 100, -100});
  m_pLevel->Update();
  // The control for the three checks after it: the dressing is back in reach and the land still
  // meets it, so the refusals come from the texture that cannot be found.
  EXPECT_TRUE(pLand->Overlaps(*pDressing));
  EXPECT_FALSE(pMissing->Overlaps(*pDressing));
  EXPECT_FALSE(pMissing->Overlaps(*pLand));
  EXPECT_FALSE(pLand->Overlaps(*pMissing));
}

// Uses no level, as a building node can be made and saved on its own. An id of 3 on the source
// reads 0 on a clone and on an assigned node, so whoever copies a building has to give the copy
// its id.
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
  // The base class writes its own object next to the derived one, under its own name, instead of
  // inside it.
  EXPECT_TRUE(value.isMember("WS_SGNodePrefab"));
  building.ResetToDefaults();
  EXPECT_EQ(building.GetBuildingID(), 0u);
}

}  // namespace
