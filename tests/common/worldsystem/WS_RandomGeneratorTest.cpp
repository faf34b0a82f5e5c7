// The random generator: its request states, the growth of start nodes and
// chains into pieces joined at branch and placement markers, the render
// priorities it gives, and the same landscape from the same seed on the
// worker thread and synchronously.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/worldsystem/WS_RandomGenInfo.h"
#include "common/worldsystem/WS_RandomTable.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"
#include "tests/common/worldsystem/WS_RandomTestSupport.h"
#include "tests/common/worldsystem/WS_ShippedRandomData.h"

namespace {

using randomtest::Variant;
using State = WS_RandomGenerator::State;

// Every node of the level graph in walk order: kind, index, final
// position, angle, priority and shown variant, one line each. A piece's own
// name is left out: the editor modes label it after its start node.
std::string Describe(WS_SceneGraph& graph) {
  std::ostringstream out;
  WS_VisitNodesOfClass<WS_SGNodeBase>(
      &graph,
      [&](WS_SGNodeBase* p) {
        const bool bPiece = p->GetID().Type == WS_TYPE_NODE_PREFAB_RANDOM;
        const XVector3f at = p->GetFinalPosition();
        out << (bPiece ? "" : p->GetName()) << ' ' << p->GetID().ToU32() << ' ' << at.x << ',' << at.y << ' '
            << p->GetAngle() << ' ' << p->GetRenderPriority() << ' '
            << (bPiece ? WS_RandomResourceManager::ShownResource(p) : 0u) << '\n';
      },
      [](WS_SGNodeBase*) { return true; });
  return out.str();
}

// The pieces placed, in hand-out order.
std::vector<WS_SGNodePrefabRandom*> Placed(randomtest::Level& level) {
  std::vector<WS_SGNodePrefabRandom*> pieces;
  for (WS_SGNodeBase* p : level.Resources().GetPlacedNodes()) pieces.push_back(static_cast<WS_SGNodePrefabRandom*>(p));
  return pieces;
}

TEST(WSRandomGeneratorStatesTest, RequestsMoveThroughTheStatesAndAreIgnoredOutOfTurn) {
  {
    WS_RandomGenerator fresh;
    EXPECT_EQ(fresh.GetState(), State::WS_RG_UNINITIALISED);
    EXPECT_STREQ(fresh.GetNameField(), "XTThread_Generic");
  }
  randomtest::Level level;
  WS_RandomGenerator& g = level.Generator();
  EXPECT_EQ(g.GetState(), State::WS_RG_UNINITIALISED);
  // Out of turn: nothing changes.
  g.SetTheme("Farm");
  g.RequestClear(&level.Graph());
  EXPECT_EQ(g.GetState(), State::WS_RG_UNINITIALISED);
  EXPECT_TRUE(g.GetCurrentTheme().IsEmpty());

  g.Initialise();
  EXPECT_TRUE(g.IsInitialised());
  EXPECT_EQ(g.GetPriority(), 280);
  EXPECT_EQ(g.GetAffinity(), 2);
  g.WaitForRun();
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);

  // No theme: a generation is not taken.
  g.RequestGeneration(&level.Graph(), WS_RandomGenSettings{}, false);
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);

  level.Resources().StoreGroup("Farm", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  g.SetTheme("Farm");
  EXPECT_EQ(g.GetState(), State::WS_RG_LOADING_THEME);
  EXPECT_EQ(level.Resources().GetTextureQueue().size(), 1u);
  g.Update();
  EXPECT_EQ(g.GetState(), State::WS_RG_LOADING_THEME);  // one texture finished
  g.Update();
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);  // the queue was empty

  // A small start node: it grows in a medium request.
  level.AddStart(0.0f, 0.0f, "Strip", {}, {})->SetRandomMapSize(0);
  level.Update();
  WS_RandomGenSettings settings;
  settings.m_bBuildings = 0;
  settings.m_eRandomMapSize = 1;
  g.SetRegenerateRequested(true);
  g.RequestGeneration(&level.Graph(), settings, true);
  // Nothing placed yet: no clear first.
  EXPECT_EQ(g.GetState(), State::WS_RG_GENERATE_REQUESTED);
  EXPECT_FALSE(g.IsRegenerateRequested());
  EXPECT_EQ(g.GetSettings().m_bBuildings, 0u);
  EXPECT_EQ(g.GetSettings().m_eRandomMapSize, 1);
  // A second request while one is pending is ignored.
  g.RequestGeneration(nullptr, WS_RandomGenSettings{}, false);
  EXPECT_EQ(g.GetRequestedSceneGraph(), &level.Graph());
  g.Update();  // 4: the table is filled and the worker starts in 5
  g.WaitForRun();
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);
  EXPECT_EQ(g.GetRequestedSceneGraph(), nullptr);
  EXPECT_EQ(level.Resources().GetPlacedCount(), 1u);
  EXPECT_TRUE(level.m_pWorld->IsRandomGenOutputPending());

  // Again with the clear first: 7, then 4 with the placed pieces gone.
  g.RequestGeneration(&level.Graph(), WS_RandomGenSettings{}, true);
  EXPECT_EQ(g.GetState(), State::WS_RG_CLEAR_THEN_GENERATE);
  g.Update();
  EXPECT_EQ(g.GetState(), State::WS_RG_GENERATE_REQUESTED);
  EXPECT_EQ(level.Resources().GetPlacedCount(), 0u);
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  EXPECT_EQ(level.Resources().GetPlacedCount(), 1u);

  g.RequestClear(&level.Graph());
  EXPECT_EQ(g.GetState(), State::WS_RG_CLEAR_REQUESTED);
  g.Update();
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);
  EXPECT_EQ(level.Resources().GetPlacedCount(), 0u);
  EXPECT_TRUE(g.GetProcessedStartNodes().empty());

  // Another theme: its textures after the old one's are let go (8, 0, 1).
  level.Resources().StoreGroup("Beach", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  g.SetTheme("Beach");
  EXPECT_EQ(g.GetState(), State::WS_RG_UNLOAD_THEME);
  EXPECT_STREQ(g.GetPreviousTheme().c_str(), "Farm");
  g.Update();
  EXPECT_EQ(g.GetState(), State::WS_RG_LOADING_THEME);
  EXPECT_TRUE(g.GetPreviousTheme().IsEmpty());
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  EXPECT_STREQ(g.GetCurrentTheme().c_str(), "Beach");

  g.UnloadTheme();
  EXPECT_EQ(g.GetState(), State::WS_RG_UNLOAD_THEME);
  g.Update();
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);
  EXPECT_TRUE(g.GetCurrentTheme().IsEmpty());
}

// The world asked for waits, under its theme's name, until the front end
// hands it to the resource manager; a request refused changes nothing, an
// empty hand-over keeps the world handed over last, and a reset forgets
// what waits.
TEST(WSRandomGeneratorStatesTest, TheRequestedWorldWaitsUntilItIsHandedToTheResourceManager) {
  randomtest::Level level;
  WS_RandomGenerator& g = level.Generator();
  g.Initialise();
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  g.RequestGeneration(&level.Graph(), WS_RandomGenSettings{}, false);  // no theme: refused
  EXPECT_FALSE(g.HasPendingWorld());
  g.ClearPendingWorld();
  EXPECT_EQ(level.Resources().GetHandOverCount(), 0u);
  EXPECT_TRUE(level.Resources().GetHandedOverWorld().empty());

  level.Resources().StoreGroup("Farm", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  g.SetTheme("Farm");
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  EXPECT_FALSE(g.HasPendingWorld());  // a theme alone is no world
  g.RequestGeneration(&level.Graph(), WS_RandomGenSettings{}, false);
  EXPECT_STREQ(g.GetPendingWorld().c_str(), "Farm");
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  EXPECT_STREQ(g.GetPendingWorld().c_str(), "Farm");  // grown, not yet taken
  g.ClearPendingWorld();
  EXPECT_FALSE(g.HasPendingWorld());
  EXPECT_EQ(level.Resources().GetHandedOverWorld(), "Farm");
  EXPECT_EQ(level.Resources().GetHandOverCount(), 1u);
  g.ClearPendingWorld();  // nothing waits: the last world stays
  EXPECT_EQ(level.Resources().GetHandedOverWorld(), "Farm");
  EXPECT_EQ(level.Resources().GetHandOverCount(), 1u);

  level.Resources().StoreGroup("Beach", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  g.SetTheme("Beach");
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  g.RequestGeneration(&level.Graph(), WS_RandomGenSettings{}, true);
  EXPECT_STREQ(g.GetPendingWorld().c_str(), "Beach");
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  g.Reset();
  EXPECT_FALSE(g.HasPendingWorld());
  g.ClearPendingWorld();
  EXPECT_EQ(level.Resources().GetHandedOverWorld(), "Farm");
}

TEST(WSRandomGeneratorStatesTest, InTheEditorModesJobsRunAtOnceAndAnotherThemeKeepsTheOldLoaded) {
  randomtest::Level level(WS_System::WS_MODE_BOTH);
  WS_RandomGenerator& g = level.Generator();
  g.Initialise();
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);
  level.Resources().StoreGroup("Farm", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  level.Resources().StoreGroup("Beach", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  g.SetTheme("Farm");
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);
  EXPECT_TRUE(level.Resources().GetTextureQueue().empty());
  g.SetTheme("Beach");
  EXPECT_EQ(g.GetState(), State::WS_RG_IDLE);
  EXPECT_STREQ(g.GetPreviousTheme().c_str(), "Farm");
  EXPECT_NE(level.Resources().FindTheme("Farm"), nullptr);
}

TEST(WSRandomGeneratorStatesTest, AThemeAskedForBeforeTheFirstPreloadFollowsItsEnd) {
  randomtest::Level level;
  WS_RandomGenerator& g = level.Generator();
  // A generator reset before it was ever initialised stands idle.
  g.Reset();
  ASSERT_EQ(g.GetState(), State::WS_RG_IDLE);
  level.Resources().StoreGroup("Farm", randomtest::Def("Strip"), randomtest::MakeTemplate({Variant{}}));
  g.SetTheme("Farm");
  // The preload runs on the worker; the theme is not loaded beside it.
  EXPECT_TRUE(g.IsInitialised());
  EXPECT_STREQ(g.GetRequestedTheme().c_str(), "Farm");
  EXPECT_TRUE(g.GetCurrentTheme().IsEmpty());
  g.WaitForRun();
  ASSERT_EQ(g.GetState(), State::WS_RG_IDLE);
  g.Update();
  EXPECT_STREQ(g.GetCurrentTheme().c_str(), "Farm");
  EXPECT_EQ(level.Settle(), State::WS_RG_IDLE);
  EXPECT_FALSE(g.ApplyRequestedTheme());
}

TEST(WSRandomGeneratorTest, APieceWithoutARandomNodeForTheContextIsGivenBackAndASeedOfMinusOneIsDrawn) {
  randomtest::Level level;
  level.Ready({{"Strip", {Variant{}}}});
  // The group's only random node serves another world context.
  level.m_pWorld->GetWorldInfo().m_uCurrentWorldContext = 3;
  level.AddStart(0.0f, 0.0f, "Strip", {}, {});
  {
    QebAssertCapture asserts;
    ASSERT_EQ(level.Generate(6), State::WS_RG_IDLE);
    EXPECT_TRUE(asserts.HasExpression("\"debugStatus\""));
  }
  EXPECT_EQ(level.Generator().GetStats().uPiecesTried, 1u);
  EXPECT_EQ(level.Resources().GetPlacedCount(), 0u);
  EXPECT_EQ(level.Resources().FindDatabase("Farm", "Strip")->m_iCurrentElement, 0);

  // Without a task manager the seed comes from the unchecked draw, below
  // 32,767.
  for (int i = 0; i < 20; ++i) {
    level.Generator().SetSeed(-1);
    EXPECT_LT(level.m_pWorld->GetWorldInfo().m_uSeed, 32767u);
  }
  level.Generator().SetSeed(40000);
  EXPECT_EQ(level.m_pWorld->GetWorldInfo().m_uSeed, 40000u);
}

// A baked world read over a generated landscape (the front end's match on a
// random landscape, then a level from a file) empties the level graph: the
// generated pieces go back to their databases first, which own them, so
// that the shutdown's clear does not reach pieces the graph deleted.
TEST(WSRandomGeneratorTest, ABakedWorldReadOverAGeneratedLandscapeGivesItsPiecesBackFirst) {
  randomtest::Level level;
  level.Ready({{"Strip", {Variant{}}}});
  level.AddStart(0.0f, 0.0f, "Strip", {}, {});
  ASSERT_EQ(level.Generate(6), State::WS_RG_IDLE);
  ASSERT_EQ(level.Resources().GetPlacedCount(), 1u);
  WS_Baker* pBaker = level.m_pWorld->GetBaker();
  ASSERT_NE(pBaker, nullptr);
  const uint8_t* const apPictures[3] = {nullptr, nullptr, nullptr};
  bakedtest::Stream out;
  ASSERT_TRUE(pBaker->SerialiseOutBakedWorld(out.p, apPictures));
  bakedtest::Stream in(out.Bytes());
  level.m_pWorld->SerialiseInBakedWorld(in.p);
  EXPECT_EQ(level.Resources().GetPlacedCount(), 0u);
  EXPECT_EQ(level.Resources().FindDatabase("Farm", "Strip")->m_iCurrentElement, 0);
  EXPECT_TRUE(level.Generator().GetProcessedStartNodes().empty());
  // The world then shuts down without touching a deleted piece (the
  // sanitiser build reports one).
}

TEST(WSRandomGeneratorTest, ARandomTurnIsTheDrawModuloTwiceTheLimitLessTheLimit) {
  struct Row {
    uint32_t uDraw;
    int32_t iMax, iAngle;
  };
  for (const Row& row : {Row{0, 30, -30}, Row{59, 30, 29}, Row{60, 30, -30}, Row{45, 30, 15},
                         Row{0xFFFFFFFFu, 45, static_cast<int32_t>(0xFFFFFFFFu % 90u) - 45}, Row{7, 0, 0}})
    EXPECT_EQ(WS_RandomGenerator::RandomRotation(row.uDraw, row.iMax), row.iAngle) << row.uDraw << " " << row.iMax;

  // The origin of a start node allowed 30 degrees takes one such turn.
  randomtest::Level level;
  level.Ready({{"Strip", {Variant{}}}});
  level.AddStart(0.0f, 0.0f, "Strip", {}, {})->SetOriginNodeMaxAngleVariation(30);
  ASSERT_EQ(level.Generate(11), State::WS_RG_IDLE);
  ASSERT_EQ(Placed(level).size(), 1u);
  const float fAngle = Placed(level)[0]->GetAngle();
  EXPECT_EQ(fAngle, std::floor(fAngle));
  EXPECT_GE(fAngle, -30.0f);
  EXPECT_LE(fAngle, 29.0f);
}

TEST(WSRandomGeneratorTest, OriginsTakePrioritiesThreeToSeventeenThenSortKeysOfTheHighCount) {
  randomtest::Level level;
  level.Ready({{"Strip", {Variant{}}}});
  for (int i = 0; i < 20; ++i) level.AddStart(-3000.0f + 300.0f * static_cast<float>(i), 0.0f, "Strip", {}, {});
  ASSERT_EQ(level.Generate(5), State::WS_RG_IDLE);
  const std::vector<WS_SGNodePrefabRandom*> pieces = Placed(level);
  ASSERT_EQ(pieces.size(), 20u);
  std::vector<float> keys;
  for (size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i]->GetRenderPriority(), std::min(3 + static_cast<int32_t>(i), 17)) << i;
    WS_VisitSubtreeOfClass<WS_SGNodeTexture>(
        pieces[i], [&](WS_SGNodeTexture* t) { keys.push_back(t->GetSortKey()); },
        [](WS_SGNodeBase*) { return true; });
  }
  // The 15th to the 20th: the count goes up once for the origin and once
  // for its one texture, which takes the new value.
  const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 6, 8, 10, 12};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(level.Generator().GetHighSortCount(), 12.0f);
  EXPECT_EQ(level.Generator().GetLowSortCount(), 0.0f);
  EXPECT_EQ(WS_RandomGenInfo::OriginRenderPriority(), 17);
}

TEST(WSRandomGeneratorTest, AJoinedPieceTakesItsPriorityFromTheChainsDirection) {
  struct Row {
    float dx, dy;
    int32_t iPriority;  // the origin's is 3
  };
  const Row rows[] = {{1, 0, 4}, {-1, 0, 2}, {0, 1, 2}, {0, -1, 4}, {1, 1, 0}, {-1, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.dx << "," << row.dy);
    randomtest::Level level;
    Variant v;
    v.bAllSides = true;
    level.Ready({{"Square", {v}}});
    WS_SGNodeRandomStart* pStart = level.AddStart(0.0f, 0.0f, "Square", {{row.dx, row.dy}}, {"Square"});
    pStart->SetBranchNodeTolerance(0.5f);
    pStart->SetPlacementNodeTolerance(0.5f);
    ASSERT_EQ(level.Generate(3), State::WS_RG_IDLE);
    const std::vector<WS_SGNodePrefabRandom*> pieces = Placed(level);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->GetRenderPriority(), 3);
    EXPECT_EQ(pieces[1]->GetRenderPriority(), row.iPriority);
    const WS_SGNodeBase* pShown = pieces[1]->GetRandomNode()->GetCurrentlyActiveChild();
    EXPECT_EQ(pShown->GetRenderPriority(), row.iPriority);
  }
}

// The second piece cannot be joined: its variants are buildings and the
// settings allow none, or every placement meets an exclusion.
TEST(WSRandomGeneratorTest, ATriedBranchOrPlacementCostsARepeatNotAnAttempt) {
  {
    randomtest::Level level;
    Variant building;
    building.bBuilding = true;
    level.Ready({{"Strip", {Variant{}}}, {"Hut", {building}}});
    level.AddStart(0.0f, 0.0f, "Strip", {{1, 0}}, {"Hut"});
    WS_RandomGenSettings noBuildings;
    noBuildings.m_bBuildings = 0;
    ASSERT_EQ(level.Generate(9, noBuildings), State::WS_RG_IDLE);
    // The origin and one hut, given back; the one branch again and again
    // uses up the 20 repeats, not four more attempts.
    EXPECT_EQ(level.Generator().GetStats().uPiecesTried, 2u);
    EXPECT_EQ(level.Resources().GetPlacedCount(), 1u);
    EXPECT_EQ(level.Resources().FindDatabase("Farm", "Hut")->m_iCurrentElement, 0);

    // With buildings the hut stands, on the chain's priority 20.
    ASSERT_EQ(level.Generate(9), State::WS_RG_IDLE);
    ASSERT_EQ(level.Resources().GetPlacedCount(), 2u);
    EXPECT_EQ(Placed(level)[1]->GetRenderPriority(), 20);
  }
  for (uint32_t uPlacements : {2u, 6u}) {
    SCOPED_TRACE(uPlacements);
    randomtest::Level level;
    Variant blocked;
    blocked.uPlacements = uPlacements;
    level.Ready({{"Strip", {Variant{}}}, {"Blocked", {blocked}}});
    level.AddStart(0.0f, 0.0f, "Strip", {{1, 0}}, {"Blocked"});
    // An exclusion wherever the second piece could go.
    WS_SGNodeBase* pZone = randomtest::AddNode(level.Graph(), WS_TYPE_NODE_EXCLUSION, nullptr, 300.0f, 0.0f);
    pZone->SetLocalRect({-40, 40, 40, -40});
    ASSERT_EQ(level.Generate(4), State::WS_RG_IDLE);
    EXPECT_EQ(level.Resources().GetPlacedCount(), 1u);
    // The origin's check, then per piece (one attempt: the branch repeats
    // after it) each distinct placement up to four.
    EXPECT_EQ(level.Generator().GetStats().uPiecesTried, 2u);
    EXPECT_EQ(level.Generator().GetStats().uPlacementsTested, 1u + std::min(uPlacements, 4u));
  }
}

TEST(WSRandomGeneratorTest, ChainsStopAtADisabledChainOrAFailedSpawnAndSizesAboveTheRequestGrowNothing) {
  struct Row {
    const char* pszCase;
    bool bMiddleEnabled;
    float fFirstProbability;
    int32_t iStartSize, iRequestSize;
    size_t uPieces;
  };
  const Row rows[] = {
      {"three chains", true, 1.0f, 2, 2, 4},
      {"a disabled middle chain ends the last", false, 1.0f, 2, 2, 2},
      {"a failed first step ends all chains", true, 0.0f, 2, 2, 1},
      {"a large start node in a medium request", true, 1.0f, 2, 1, 0},
      {"a small start node in a medium request", true, 1.0f, 0, 1, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pszCase);
    randomtest::Level level;
    Variant v;
    v.bAllSides = true;
    level.Ready({{"Square", {v}}});
    WS_SGNodeRandomStart* pStart =
        level.AddStart(0.0f, 0.0f, "Square", {{1, 0}, {0, 1}, {-1, 0}}, {"Square"});
    pStart->SetChainEnabled(1, row.bMiddleEnabled);
    pStart->SetChainStep(0, 0, "Square", row.fFirstProbability);
    pStart->SetRandomMapSize(row.iStartSize);
    WS_RandomGenSettings settings;
    settings.m_eRandomMapSize = row.iRequestSize;
    ASSERT_EQ(level.Generate(21, settings), State::WS_RG_IDLE);
    EXPECT_EQ(level.Resources().GetPlacedCount(), row.uPieces);
    // Grown or not, the start node counts as processed.
    EXPECT_EQ(level.Generator().GetProcessedStartNodes().size(), 1u);
  }
}

TEST(WSRandomGeneratorTest, AStartNodeInsideAGeneratedPieceGrowsInTheNextPass) {
  randomtest::Level level;
  WS_SGNodePrefabRandom* pSeeded = randomtest::MakeTemplate({Variant{7}}, 40);
  WS_SceneGraph& local = pSeeded->GetLocalSceneGraph();
  WS_SGNodeBase* pVariant = nullptr;
  WS_VisitNodesOfType(WS_TYPE_NODE_PREFAB, &local, [&](WS_SGNodeBase* p) { pVariant = p; });
  ASSERT_NE(pVariant, nullptr);
  auto* pInner =
      static_cast<WS_SGNodeRandomStart*>(randomtest::AddNode(local, WS_TYPE_NODE_RANDOM_START, pVariant, 0, 500));
  pInner->SetOriginNodeDef("Strip", 1.0f);
  level.Ready({{"Strip", {Variant{}}}});
  level.Resources().StoreGroup("Farm", randomtest::Def("Seeded"), pSeeded);
  level.AddStart(0.0f, 0.0f, "Seeded", {}, {});
  ASSERT_EQ(level.Generate(2), State::WS_RG_IDLE);
  const std::vector<WS_SGNodePrefabRandom*> pieces = Placed(level);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(WS_RandomResourceManager::ShownResource(pieces[0]), XID(RM_TYPE_PREFAB_LAND, 7).ToU32());
  // The inner origin stands on the start node that came with the piece.
  ASSERT_EQ(level.Generator().GetProcessedStartNodes().size(), 2u);
  const WS_SGNodeRandomStart* pGrown = level.Generator().GetProcessedStartNodes()[1];
  EXPECT_NE(pGrown, pInner);
  EXPECT_GT(pGrown->GetFinalPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(pieces[1]->GetFinalPosition().y, pGrown->GetFinalPosition().y);
}

// Four start nodes with chains every way through pieces of three variants,
// and exclusions that refuse some of them.
std::string GrowSample(int32_t iRunMode, uint32_t uSeed, uint32_t* puPlaced) {
  randomtest::Level level(iRunMode);
  std::vector<Variant> variants;
  for (uint16_t i = 1; i <= 3; ++i) {
    Variant v;
    v.uResIndex = i;
    v.fWidth = 120.0f + 40.0f * i;
    v.bAllSides = true;
    variants.push_back(v);
  }
  level.Ready({{"Square", variants}, {"Strip", {Variant{9}}}});
  for (int s = 0; s < 4; ++s) {
    WS_SGNodeRandomStart* pStart = level.AddStart(-2000.0f + 1300.0f * static_cast<float>(s), 0.0f, "Square",
                                                  {{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, {"Square", "Square", "Strip"});
    pStart->SetOriginNodeMaxAngleVariation(10);
    pStart->SetChainMaxAngleVariation(0, 5);
    pStart->SetBranchNodeTolerance(0.5f);
    pStart->SetPlacementNodeTolerance(0.5f);
  }
  for (int z = 0; z < 3; ++z)
    randomtest::AddNode(level.Graph(), WS_TYPE_NODE_EXCLUSION, nullptr, -1700.0f + 1300.0f * z, 150.0f)
        ->SetLocalRect({-60, 60, 60, -60});
  EXPECT_EQ(level.Generate(uSeed), State::WS_RG_IDLE);
  *puPlaced = static_cast<uint32_t>(level.Resources().GetPlacedCount());
  return Describe(level.Graph());
}

TEST(WSRandomGeneratorTest, TheSameSeedGrowsTheSameTreeOnTheWorkerAndSynchronously) {
  uint32_t uThreaded = 0, uSynchronous = 0, uOther = 0;
  const std::string strThreaded = GrowSample(WS_System::WS_MODE_RUNTIME, 1234, &uThreaded);
  const std::string strSynchronous = GrowSample(WS_System::WS_MODE_BOTH, 1234, &uSynchronous);
  EXPECT_GT(uThreaded, 8u);
  EXPECT_EQ(uThreaded, uSynchronous);
  EXPECT_EQ(strThreaded, strSynchronous);
  const std::string strOther = GrowSample(WS_System::WS_MODE_RUNTIME, 4321, &uOther);
  EXPECT_NE(strThreaded, strOther);
}

// A shipped theme (the farm unless named): the random groups preloaded from
// the resource list's prefabs, the theme's seed template grown with the
// seed, buildings allowed. Each piece is named as its group and the
// variant it shows ("FarmHills/Knoll").
struct ShippedGrowth {
  std::string strTree, strWhy;
  uint32_t uPlaced = 0, uDressings = 0, uDecals = 0;
  std::vector<std::string> pieces;
  // With the generation awaited: whether it had ended (the generator idle,
  // its worker done) when the step that started it returned.
  bool bEndedInItsStep = false;
};
ShippedGrowth GrowShipped(int32_t iRunMode, uint32_t uSeed, const char* pszTheme = "Farm",
                          const char* pszSeedTemplate = "FarmSeed.wld", bool bAwaited = false) {
  ShippedGrowth growth;
  if (!shippedrandom::Load(iRunMode, growth.strWhy, pszSeedTemplate)) {
    shippedrandom::Unload();
    return growth;
  }
  WS_RandomGenerator& g = WS_System::GetInstance()->GetRandomGenerator();
  const auto settle = [&g] {
    for (int i = 0; i < 500 && g.GetState() != State::WS_RG_IDLE; ++i) {
      g.WaitForRun();
      if (g.GetState() != State::WS_RG_IDLE) g.Update();
    }
    g.WaitForRun();
  };
  g.Initialise();
  settle();
  g.SetTheme(pszTheme);
  settle();
  g.SetSeed(static_cast<int32_t>(uSeed));
  g.RequestGeneration(&WS_System::GetInstance()->GetLevelSceneGraph(), WS_RandomGenSettings{}, false);
  if (bAwaited) {
    WS_RandomGenerator::SetGenerationsAwaited(true);
    g.Update();
    growth.bEndedInItsStep = g.GetState() == State::WS_RG_IDLE && !g.IsWorkerRunning();
    WS_RandomGenerator::SetGenerationsAwaited(false);
  }
  settle();
  growth.uPlaced = static_cast<uint32_t>(g.GetResourceManager().GetPlacedCount());
  for (const WS_SGNodeBase* p : g.GetResourceManager().GetPlacedNodes()) {
    growth.uDressings += p->GetRenderPriority() == WS_RandomGenerator::kDressingPriority;
    growth.uDecals += p->GetRenderPriority() == WS_RandomGenerator::kDecalPriority;
    const auto nameOf = [](uint32_t uID) -> std::string {
      const WSRM_Resource* pResource = WSRM_System::GetInstance()->GetManager(RM_TYPE_PREFAB).GetByID(uID);
      return pResource ? pResource->GetOwnName().c_str() : std::to_string(uID);
    };
    growth.pieces.push_back(nameOf(p->GetResID().ToU32()) + "/" + nameOf(WS_RandomResourceManager::ShownResource(p)));
  }
  growth.strTree = Describe(WS_System::GetInstance()->GetLevelSceneGraph());
  shippedrandom::Unload();
  return growth;
}

TEST(WSRandomGeneratorTest, TheShippedFarmGrowsTheSameOnTheWorkerAndSynchronouslyWithItsDressingAndDecal) {
  const ShippedGrowth threaded = GrowShipped(WS_System::WS_MODE_RUNTIME, 777);
  ASSERT_EQ(threaded.strWhy, "");
  const ShippedGrowth synchronous = GrowShipped(WS_System::WS_MODE_BOTH, 777);
  ASSERT_EQ(synchronous.strWhy, "");
  // The origin and pieces of both chains, and the markers of the pieces
  // filled: the meadow's tuft and the rocky land's mark.
  EXPECT_GE(threaded.uPlaced, 4u);
  EXPECT_EQ(threaded.uPlaced, synchronous.uPlaced);
  EXPECT_EQ(threaded.uDressings + threaded.uDecals > 0, true);
  EXPECT_EQ(threaded.strTree, synchronous.strTree);
  EXPECT_NE(GrowShipped(WS_System::WS_MODE_RUNTIME, 123).strTree, threaded.strTree);
}

// On repeatable frames a generation is waited for by the step that starts
// it: the world is grown when that step returns, on a busy machine as on a
// quiet one, and it is the world the worker grows when nobody waits.
TEST(WSRandomGeneratorTest, AnAwaitedGenerationHasEndedWhenTheStepThatStartedItReturnsAndGrowsTheSameWorld) {
  const ShippedGrowth awaited = GrowShipped(WS_System::WS_MODE_RUNTIME, 777, "Farm", "FarmSeed.wld", true);
  ASSERT_EQ(awaited.strWhy, "");
  EXPECT_TRUE(awaited.bEndedInItsStep);
  EXPECT_FALSE(WS_RandomGenerator::AreGenerationsAwaited());
  const ShippedGrowth threaded = GrowShipped(WS_System::WS_MODE_RUNTIME, 777);
  EXPECT_GE(awaited.uPlaced, 4u);
  EXPECT_EQ(awaited.strTree, threaded.strTree);
}

// Every shipped theme grows land of its own from its own seed template: its
// chains and the markers of its pieces name the theme's own random groups,
// which the generator looks up in the theme alone. A group of another
// theme is not found there, and its piece, dressing or decal never grows.
TEST(WSRandomGeneratorTest, EveryShippedThemeGrowsItsOwnGroupsFromItsSeedTemplateWithDressingsOrDecals) {
  struct Case {
    const char* pszTheme;
    const char* pszSeedTemplate;
  };
  for (const Case& c : {Case{"Farm", "FarmSeed.wld"}, Case{"Beach", "BeachSeed.wld"}, Case{"China", "ChinaSeed.wld"}}) {
    SCOPED_TRACE(c.pszTheme);
    for (const uint32_t uSeed : {777u, 123u, 4242u}) {
      SCOPED_TRACE(uSeed);
      const ShippedGrowth growth = GrowShipped(WS_System::WS_MODE_BOTH, uSeed, c.pszTheme, c.pszSeedTemplate);
      ASSERT_EQ(growth.strWhy, "");
      ASSERT_EQ(growth.pieces.size(), growth.uPlaced);
      for (const std::string& strPiece : growth.pieces) {
        EXPECT_EQ(strPiece.rfind(c.pszTheme, 0), 0u) << strPiece;
        // The variant shown is a land piece or building of the list.
        EXPECT_EQ(strPiece.find_first_of("0123456789"), std::string::npos) << strPiece;
      }
      // Land: the origin and a chain's piece at least (a chain's step can
      // find no fit for its angle, as on the farm's seed 4242).
      EXPECT_GE(growth.uPlaced - growth.uDressings - growth.uDecals, 2u);
    }
    // A tuft or mark of the theme's own groups on some seed's land.
    uint32_t uMarkers = 0;
    for (const uint32_t uSeed : {777u, 123u, 4242u, 9u, 31337u})
      uMarkers += [&] {
        const ShippedGrowth growth = GrowShipped(WS_System::WS_MODE_BOTH, uSeed, c.pszTheme, c.pszSeedTemplate);
        return growth.uDressings + growth.uDecals;
      }();
    EXPECT_GT(uMarkers, 0u);
  }
}

TEST(WSRandomGeneratorTest, TheEditorModesLabelEachPieceAfterItsStartNode) {
  randomtest::Level level(WS_System::WS_MODE_BOTH);
  level.Ready({{"Strip", {Variant{}}}});
  level.AddStart(0.0f, 0.0f, "Strip", {{1, 0}}, {"Strip"});
  ASSERT_EQ(level.Generate(8), State::WS_RG_IDLE);
  ASSERT_EQ(level.Resources().GetPlacedCount(), 2u);
  for (WS_SGNodePrefabRandom* p : Placed(level)) EXPECT_STREQ(p->GetName(), "Start origin node ");
}

}  // namespace
