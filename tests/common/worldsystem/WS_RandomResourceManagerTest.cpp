// The random generator's store: pieces handed out per theme and group,
// the placed list, the placement checks against exclusion zones, the
// variant order by use and the theme textures finished a slice at a time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "common/worldsystem/WS_RandomResourceManager.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_SGNodeDressing.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_RandomTestSupport.h"

namespace {

using randomtest::Def;
using randomtest::Variant;

class WSRandomResourceManagerTest : public ::testing::Test {
 protected:
  WS_RandomResourceManager& Manager() { return m_Level.Resources(); }
  // The group's template stored for "Farm", its textures finished.
  void Store(const char* pszGroup, const std::vector<Variant>& variants) {
    Manager().StoreGroup("Farm", Def(pszGroup), randomtest::MakeTemplate(variants, ++m_uGroups));
    Manager().LoadTheme("Farm", true);
  }
  // A piece of the group handed out, showing its first variant, at (x, y).
  WS_SGNodePrefabRandom* Place(const char* pszGroup, float x, float y) {
    WS_SGNodePrefabRandom* p = Manager().CreateRandomNode("Farm", Def(pszGroup), false, false, false);
    if (!p) return nullptr;
    p->PickNextVariant();
    p->SetPosition2D(x, y);
    m_Level.Update();
    return p;
  }
  WS_SGNodeBase* AddLevelNode(uint16_t uType, float x, float y, const WS_Rect& rect) {
    WS_SGNodeBase* p = randomtest::AddNode(m_Level.Graph(), uType, nullptr, x, y);
    p->SetLocalRect(rect);
    if (uType == WS_TYPE_NODE_TEXTURE) p->SetResID(randomtest::PieceTexture());
    m_Level.Update();
    return p;
  }
  // The ids of the order, least used first.
  static std::vector<std::pair<int32_t, uint32_t>> Pairs(const std::multimap<int32_t, uint32_t>& order) {
    return {order.begin(), order.end()};
  }
  static uint32_t Res(uint16_t uIndex) { return XID(RM_TYPE_PREFAB_LAND, uIndex).ToU32(); }

  randomtest::Level m_Level;
  uint16_t m_uGroups = 0;
};

TEST_F(WSRandomResourceManagerTest, AGroupNeverBuiltGivesNullQuietlyAndAFullGroupGivesNull) {
  Store("Strip", {Variant{}});
  {
    QebAssertCapture asserts;
    EXPECT_EQ(Manager().CreateRandomNode("Farm", Def("Missing"), false, false, false), nullptr);
    EXPECT_EQ(Manager().CreateRandomNode("Beach", Def("Strip"), false, false, false), nullptr);
    EXPECT_EQ(asserts.Count(), 0u);
  }
  for (int i = 0; i < 75; ++i) ASSERT_NE(Manager().CreateRandomNode("Farm", Def("Strip"), false, false, false), nullptr);
  EXPECT_EQ(Manager().CreateRandomNode("Farm", Def("Strip"), false, false, false), nullptr);
  EXPECT_EQ(Manager().GetPlacedCount(), 75u);
}

TEST_F(WSRandomResourceManagerTest, AReleaseOfAnUnplacedPieceChangesNothingAndAClearEmptiesEveryDatabase) {
  struct Listener : WS_IRandomResourceListener {
    void OnRandomResourcesChanged(int32_t iReason) override { reasons.push_back(iReason); }
    std::vector<int32_t> reasons;
  } listener;
  Manager().SetListener(&listener);
  Store("Strip", {Variant{}});
  Store("Block", {Variant{2}});
  WS_SGNodePrefabRandom* pA = Place("Strip", 0, 0);
  WS_SGNodePrefabRandom* pB = Place("Block", 500, 0);
  Place("Strip", 1000, 0);
  ASSERT_TRUE(pA && pB);

  // Unplaced: a piece of the template's kind that the list does not hold.
  std::unique_ptr<WS_SGNodePrefabRandom> pStranger(
      static_cast<WS_SGNodePrefabRandom*>(Manager().FindDatabase("Farm", "Strip")->m_pTemplate->Clone()));
  Manager().ReleaseNode("Farm", Def("Strip"), pStranger.get());
  EXPECT_EQ(Manager().GetPlacedCount(), 3u);
  EXPECT_EQ(Manager().FindDatabase("Farm", "Strip")->m_iCurrentElement, 2);

  // A placed one leaves the list (the others keep their order).
  Manager().ReleaseNode("Farm", Def("Strip"), pA);
  ASSERT_EQ(Manager().GetPlacedCount(), 2u);
  EXPECT_EQ(Manager().GetPlacedNodes()[0], pB);
  EXPECT_EQ(Manager().FindDatabase("Farm", "Strip")->m_iCurrentElement, 1);

  Manager().ClearPlacedNodes();
  EXPECT_EQ(Manager().GetPlacedCount(), 0u);
  EXPECT_EQ(Manager().FindDatabase("Farm", "Strip")->m_iCurrentElement, 0);
  EXPECT_EQ(Manager().FindDatabase("Farm", "Block")->m_iCurrentElement, 0);
  EXPECT_EQ(listener.reasons, std::vector<int32_t>{0});
  Manager().SetListener(nullptr);
}

TEST_F(WSRandomResourceManagerTest, AStoredGroupReplacesTheOldOneAndItsPiecesLeaveThePlacedList) {
  Store("Strip", {Variant{}});
  ASSERT_NE(Place("Strip", 0, 0), nullptr);
  Store("Strip", {Variant{5}});
  EXPECT_EQ(Manager().GetPlacedCount(), 0u);
  WS_SGNodePrefabRandom* p = Place("Strip", 0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(WS_RandomResourceManager::ShownResource(p), Res(5));
  EXPECT_EQ(Manager().CountPlacedWithResource(XID(RM_TYPE_PREFAB_LAND, 5)), 1u);
}

// A piece of 200 x 40 at the origin against what the level holds.
TEST_F(WSRandomResourceManagerTest, APlacementIsRefusedWhereTexturesAndExclusionsMeetElsewhere) {
  struct Row {
    const char* pszCase;
    bool bOwnExclusion;        // the piece's own exclusion covers its texture
    uint16_t uLevelType;       // 0: nothing in the level
    float fLevelX;             // where the level node stands
    bool bLevelIsIgnored;      // the level node is the ignored node
    bool bExpected;
  };
  const Row rows[] = {
      {"an empty level", false, 0, 0.0f, false, true},
      {"the piece's texture touches an exclusion", false, WS_TYPE_NODE_EXCLUSION, 90.0f, false, false},
      {"an exclusion far away", false, WS_TYPE_NODE_EXCLUSION, 900.0f, false, true},
      {"the touched exclusion is the ignored node", false, WS_TYPE_NODE_EXCLUSION, 90.0f, true, true},
      {"its own exclusion over its own texture", true, 0, 0.0f, false, true},
      {"its exclusion covers a level texture", true, WS_TYPE_NODE_TEXTURE, 50.0f, false, false},
      {"without its own exclusion a level texture is no matter", false, WS_TYPE_NODE_TEXTURE, 50.0f, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszCase);
    Variant v;
    v.bExclusion = row.bOwnExclusion;
    v.exclusion = {-60.0f, 30.0f, 60.0f, -30.0f};
    Store("Strip", {v});
    WS_SGNodeBase* pLevelNode = nullptr;
    if (row.uLevelType != 0) pLevelNode = AddLevelNode(row.uLevelType, row.fLevelX, 0.0f, {-20, 20, 20, -20});
    WS_SGNodePrefabRandom* pPiece = Place("Strip", 0.0f, 0.0f);
    ASSERT_NE(pPiece, nullptr);
    EXPECT_EQ(Manager().CheckPlacement(pPiece, row.bLevelIsIgnored ? pLevelNode : nullptr), row.bExpected);
    Manager().ClearPlacedNodes();
    if (pLevelNode) m_Level.Graph().DeleteNode(pLevelNode->GetID().Index);
  }
}

TEST_F(WSRandomResourceManagerTest, VariantsGoByUseThenAscendingIdAndAUniquePieceSendsItsVariantLast) {
  // Children in the order 3, 1, 2: the order is by id, not by child.
  Store("Three", {Variant{3}, Variant{1}, Variant{2}});
  WS_SGNodePrefabRandom* pN = Place("Three", 0, 0);
  ASSERT_NE(pN, nullptr);
  const uint32_t uOwn = WS_RandomResourceManager::ShownResource(pN);
  std::map<uint32_t, int32_t> counts;
  auto order = Pairs(Manager().BuildVariantOrder(pN, counts));
  // Alone, the piece counts itself once for each variant it can show and
  // not for its own: its own comes first, the two others (1 each) by id.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], std::make_pair(0, uOwn));
  EXPECT_EQ(order[1].first, 1);
  EXPECT_EQ(order[2].first, 1);
  EXPECT_LT(order[1].second, order[2].second);
  // It shows the variant it started with.
  EXPECT_EQ(WS_RandomResourceManager::ShownResource(pN), uOwn);

  // A unique piece showing another variant sends that one last, placed
  // before or after the ordering piece.
  WS_SGNodePrefabRandom* pUnique = Place("Three", 900, 0);
  ASSERT_NE(pUnique, nullptr);
  pUnique->SetUnique(true);
  while (WS_RandomResourceManager::ShownResource(pUnique) == uOwn) pUnique->PickNextVariant();
  const uint32_t uHeld = WS_RandomResourceManager::ShownResource(pUnique);
  counts.clear();
  order = Pairs(Manager().BuildVariantOrder(pN, counts));
  EXPECT_EQ(order.back(), std::make_pair(9999, uHeld));
  WS_SGNodePrefabRandom* pLater = Place("Three", 1800, 0);
  counts.clear();
  order = Pairs(Manager().BuildVariantOrder(pLater, counts));
  EXPECT_EQ(order.back(), std::make_pair(9999, uHeld));

  // The ordering piece unique itself: 9998 for its own variant.
  pUnique->SetUnique(false);
  pN->SetUnique(true);
  counts.clear();
  order = Pairs(Manager().BuildVariantOrder(pN, counts));
  EXPECT_EQ(counts[uOwn], 9998);

  // Switching to the least used from here: a step on, then on to the
  // first of the order (the piece's own variant is never the least used
  // by others, so a piece placed beside the unique one moves off it).
  pN->SetUnique(false);
  pUnique->SetUnique(true);
  Manager().SelectVariant(pLater, 0);
  EXPECT_NE(WS_RandomResourceManager::ShownResource(pLater), uHeld);
}

TEST_F(WSRandomResourceManagerTest, APlacedPieceHidesTheDressingsItCoversOfOlderPiecesAtOrBelowItsPriority) {
  Variant withDressing;
  withDressing.bDressing = true;
  withDressing.bEngineObject = true;
  withDressing.bParticle = true;
  Store("Dressed", {withDressing});
  Store("Strip", {Variant{2}});
  WS_SGNodePrefabRandom* pLow = Place("Dressed", 0, 0);
  WS_SGNodePrefabRandom* pHigh = Place("Dressed", 1000, 0);
  ASSERT_TRUE(pLow && pHigh);
  pLow->SetRenderPriority(5, false);
  pHigh->SetRenderPriority(12, false);
  const auto dressingOf = [](WS_SGNodePrefabRandom* p) {
    WS_SGNodeDressing* pFound = nullptr;
    WS_VisitSubtreeOfClass<WS_SGNodeDressing>(
        p, [&](WS_SGNodeDressing* d) { pFound = d; }, [](WS_SGNodeBase*) { return true; });
    return pFound;
  };
  // A new piece at priority 8 over both dressings.
  WS_SGNodePrefabRandom* pNew = Place("Strip", 0, 0);
  ASSERT_NE(pNew, nullptr);
  pNew->SetRenderPriority(8, false);
  WS_SGNodePrefabRandom* pOver = Place("Strip", 1000, 0);
  pOver->SetRenderPriority(8, false);
  Manager().OnNodePlaced(pNew);
  Manager().OnNodePlaced(pOver);
  WS_SGNodeDressing* pCovered = dressingOf(pLow);
  WS_SGNodeDressing* pAbove = dressingOf(pHigh);
  ASSERT_TRUE(pCovered && pAbove);
  EXPECT_TRUE(pCovered->IsInvisible());
  EXPECT_FALSE(pCovered->IsActive());
  EXPECT_FALSE(pAbove->IsInvisible());
  EXPECT_TRUE(pAbove->IsActive());
  // The engine objects and particle effects it covers go too: an engine
  // object is hidden by its own visibility, a particle effect made
  // invisible; both leave the active ones.
  const auto objectOf = [](WS_SGNodePrefabRandom* p) {
    WS_RSGNodeQEBObject* pFound = nullptr;
    WS_VisitSubtreeOfClass<WS_RSGNodeQEBObject>(
        p, [&](WS_RSGNodeQEBObject* o) { pFound = o; }, [](WS_SGNodeBase*) { return true; });
    return pFound;
  };
  const auto particleOf = [](WS_SGNodePrefabRandom* p) {
    WS_RSGNodeParticle* pFound = nullptr;
    WS_VisitSubtreeOfClass<WS_RSGNodeParticle>(
        p, [&](WS_RSGNodeParticle* o) { pFound = o; }, [](WS_SGNodeBase*) { return true; });
    return pFound;
  };
  WS_RSGNodeQEBObject* pCoveredObject = objectOf(pLow);
  WS_RSGNodeQEBObject* pObjectAbove = objectOf(pHigh);
  WS_RSGNodeParticle* pCoveredParticle = particleOf(pLow);
  WS_RSGNodeParticle* pParticleAbove = particleOf(pHigh);
  ASSERT_TRUE(pCoveredObject && pObjectAbove && pCoveredParticle && pParticleAbove);
  EXPECT_FALSE(pCoveredObject->IsVisible());
  EXPECT_FALSE(pCoveredObject->IsInvisible());
  EXPECT_FALSE(pCoveredObject->IsActive());
  EXPECT_TRUE(pObjectAbove->IsVisible());
  EXPECT_TRUE(pObjectAbove->IsActive());
  EXPECT_TRUE(pCoveredParticle->IsInvisible());
  EXPECT_FALSE(pCoveredParticle->IsActive());
  EXPECT_FALSE(pParticleAbove->IsInvisible());
  EXPECT_TRUE(pParticleAbove->IsActive());
}

// The editor's switch shows or hides every active node that tells the
// generator about the level (random starts, markers); a theme's unload
// gives back every piece's resources of that theme's groups only.
TEST_F(WSRandomResourceManagerTest, TheProvidersSwitchAndAThemesUnloadTouchOnlyWhatTheyName) {
  // Two placement markers and an exclusion in the level, one marker
  // inactive; a texture, which tells the generator nothing.
  WS_SGNodeBase* pMarker = AddLevelNode(WS_TYPE_NODE_PLACEMENT, 0, 0, {-10, 10, 10, -10});
  WS_SGNodeBase* pAsleep = AddLevelNode(WS_TYPE_NODE_PLACEMENT, 50, 0, {-10, 10, 10, -10});
  WS_SGNodeBase* pExclusion = AddLevelNode(WS_TYPE_NODE_EXCLUSION, 100, 0, {-10, 10, 10, -10});
  WS_SGNodeBase* pTexture = AddLevelNode(WS_TYPE_NODE_TEXTURE, 150, 0, {-10, 10, 10, -10});
  ASSERT_TRUE(pMarker && pAsleep && pExclusion && pTexture);
  pAsleep->SetActive(false);
  Manager().ShowRandomProviders(false);
  EXPECT_TRUE(pMarker->IsInvisible());
  EXPECT_TRUE(pExclusion->IsInvisible());
  EXPECT_FALSE(pAsleep->IsInvisible());
  EXPECT_FALSE(pTexture->IsInvisible());
  Manager().ShowRandomProviders(true);
  EXPECT_FALSE(pMarker->IsInvisible());
  EXPECT_FALSE(pExclusion->IsInvisible());

  // A piece of a farm group and one of a snow group, their textures taken.
  Store("Strip", {Variant{2}});
  Manager().StoreGroup("Snow", Def("Drift"), randomtest::MakeTemplate({Variant{3}}, ++m_uGroups));
  Manager().LoadTheme("Snow", true);
  WS_SGNodePrefabRandom* pFarm = Place("Strip", 0, 0);
  WS_SGNodePrefabRandom* pSnow = Manager().CreateRandomNode("Snow", Def("Drift"), false, false, false);
  ASSERT_TRUE(pFarm && pSnow);
  pSnow->PickNextVariant();
  m_Level.Update();
  const auto textures = [](WS_SGNodePrefabRandom* p) {
    std::vector<WS_SGNodeTexture*> found;
    WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
        p, [&](WS_SGNodeTexture* t) { found.push_back(t); }, [](WS_SGNodeBase*) { return true; });
    return found;
  };
  const std::vector<WS_SGNodeTexture*> farmTextures = textures(pFarm), snowTextures = textures(pSnow);
  ASSERT_FALSE(farmTextures.empty());
  ASSERT_FALSE(snowTextures.empty());
  for (WS_SGNodeTexture* p : farmTextures) ASSERT_NE(p->GetTexture(), nullptr);
  for (WS_SGNodeTexture* p : snowTextures) ASSERT_NE(p->GetTexture(), nullptr);
  Manager().UnloadThemeResources("Desert");  // no such theme: nothing changes
  Manager().UnloadThemeResources(nullptr);
  for (WS_SGNodeTexture* p : farmTextures) EXPECT_NE(p->GetCachedTexture(), nullptr);
  Manager().UnloadThemeResources("Farm");
  for (WS_SGNodeTexture* p : farmTextures) EXPECT_EQ(p->GetCachedTexture(), nullptr);
  for (WS_SGNodeTexture* p : snowTextures) EXPECT_NE(p->GetCachedTexture(), nullptr);
}

// A texture's finishing step that takes 15 ms.
uint32_t s_uSlowSteps = 0;
WSRM_Resource* SlowBuild(WSRM_Resource* pResource) {
  ++s_uSlowSteps;
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  return randomtest::BuildFromPicture(pResource);
}

TEST_F(WSRandomResourceManagerTest, AFinaliseStepAnswersFalseOnAnEmptyQueueAndLeavesWhatASliceCannotFinish) {
  EXPECT_FALSE(Manager().FinaliseStep());
  // Three textures of their own resources, each 15 ms to finish: a slice
  // of 20 ms finishes one or two of them, the next call the rest.
  m_Level.m_pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &SlowBuild);
  auto* pTemplate = randomtest::MakeTemplate({Variant{1}, Variant{2}, Variant{3}});
  uint16_t uTexture = 10;
  WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
      pTemplate,
      [&](WS_SGNodeTexture* p) {
        const std::string strName = "pieces/slow" + std::to_string(uTexture) + ".png";
        static constexpr uint8_t kSolid[4] = {255, 255, 255, 255};
        baketest::Pictures()[strName] = baketest::MakePicture(200, 200, kSolid);
        WSRM_Resource* pResource =
            m_Level.m_pResources->CreateResource(XID(RM_TYPE_TEXTURE, uTexture++).ToU32(), strName.c_str());
        randomtest::Level::Prepare(pResource, 200, 40);
        p->SetResID(pResource->GetID());
      },
      [](WS_SGNodeBase*) { return true; });
  Manager().StoreGroup("Farm", Def("Slow"), pTemplate);
  s_uSlowSteps = 0;
  Manager().LoadTheme("Farm", false);
  ASSERT_EQ(Manager().GetTextureQueue().size(), 3u);
  EXPECT_TRUE(Manager().FinaliseStep());
  EXPECT_GE(s_uSlowSteps, 1u);
  EXPECT_LE(s_uSlowSteps, 2u);
  EXPECT_EQ(Manager().GetTextureQueue().size(), 3u - s_uSlowSteps);
  while (Manager().FinaliseStep()) {
  }
  EXPECT_EQ(s_uSlowSteps, 3u);
  EXPECT_TRUE(Manager().GetTextureQueue().empty());
  // Finished once: queued again, nothing is built twice.
  Manager().LoadTheme("Farm", true);
  EXPECT_EQ(s_uSlowSteps, 3u);
}

}  // namespace
