// The random-start node: its map size and colour, its chains and their
// JSON, and its icon, drawn only while random information is shown.
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <set>
#include <string>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/SceneLayer.h"
#include "tests/support/PrimitiveRecords.h"

namespace {

// The text in strOwn is spliced in unquoted, so it must be a complete JSON object such as
// {"m_eRandomMapSize": 1}. A parse failure is reported with the whole text, but the helper still
// returns v and the caller carries on.
Json::Value RandomStartParse(const std::string& strOwn) {
  Json::Value v;
  Json::Reader reader;
  const std::string strText = R"({"WS_SGNodeBase": {}, "WS_SGNodeRandomStart": )" + strOwn + "}";
  EXPECT_TRUE(reader.parse(strText, v)) << strText;
  return v;
}

TEST(WSRandomStartTest, TheMapSizeColoursTheNode) {
  struct Row {
    uint32_t uSize;
    WS_Colour colour;
    bool bReported;
  };
  // No channel here is 0 or 1, so a colour left untouched can't be mistaken for one of the three
  // that a map size sets.
  const WS_Colour kStart{0.25f, 0.5f, 0.75f, 0.5f};
  // Sizes 0, 1 and 2 give yellow, green and cyan. Sizes 3 and 4 both leave the earlier colour
  // alone, but only 4 is expected to raise an assert.
  for (const Row& row : {Row{0, {1, 1, 0, 1}, false}, Row{1, {0, 1, 0, 1}, false}, Row{2, {0, 1, 1, 1}, false},
                         Row{3, kStart, false}, Row{4, kStart, true}}) {
    // A new node and a new capture for each row keep one row's colour or assert from deciding the
    // next row's result.
    WS_SGNodeRandomStart node;
    node.SetColour(kStart);
    QebAssertCapture asserts;
    ASSERT_TRUE(node.SerialiserIn(RandomStartParse(R"({"m_eRandomMapSize": )" + std::to_string(row.uSize) + "}")));
    // The size is kept as read even when it has no colour: 4 is reported below and still comes
    // back as 4.
    EXPECT_EQ(node.GetRandomMapSize(), static_cast<int32_t>(row.uSize));
    const WS_Colour& c = node.GetColour();
    EXPECT_EQ(c.r, row.colour.r) << row.uSize;
    EXPECT_EQ(c.g, row.colour.g) << row.uSize;
    EXPECT_EQ(c.b, row.colour.b) << row.uSize;
    EXPECT_EQ(c.a, row.colour.a) << row.uSize;
    // The match is on the text of the assert's expression, so rewording that assert breaks this
    // line. Rows 0 to 3 also prove that it stays silent.
    EXPECT_EQ(asserts.HasExpression("0 && \"Error! not implemented\""), row.bReported) << row.uSize;
  }
  // Missing, the size reads large; a reset goes back to large and cyan.
  WS_SGNodeRandomStart node;
  ASSERT_TRUE(node.SerialiserIn(RandomStartParse("{}")));
  EXPECT_EQ(node.GetRandomMapSize(), 2);
  // Moves the size away from 2 first. The read above already left it at 2, so without this the
  // reset could do nothing and still pass.
  node.SetRandomMapSize(0);
  node.ResetToDefaults();
  EXPECT_EQ(node.GetRandomMapSize(), 2);
  // Red 0 with blue 1 is enough to tell cyan from yellow (red 1, blue 0) and from green (blue 0).
  EXPECT_EQ(node.GetColour().r, 0.0f);
  EXPECT_EQ(node.GetColour().b, 1.0f);
}

TEST(WSRandomStartTest, ChainsReadWithTheirDefaultsAndBoundedCounts) {
  WS_SGNodeRandomStart node;
  // Each chain leaves out something different: chain 0 is full apart from its second step's empty
  // definition, chain 1 has a zero direction and no steps, and chain 2 has no y.
  ASSERT_TRUE(node.SerialiserIn(RandomStartParse(R"({
      "m_OriginNodeDef": {"m_SpawnProbability": 0.5},
      "NumberOfChains": 3,
      "Direction_0": {"m_Enabled": true, "m_Name": "east", "m_vDirection": {"x": 3, "y": 4},
                      "NumberOfChainSteps": 2, "m_MaxAngleVariation": 15,
                      "Node_[0]": {"RandomResourceDef": {"m_Filename": "a.rnd", "m_SpawnProbability": 0.25}},
                      "Node_[1]": {"RandomResourceDef": {}}},
      "Direction_1": {"m_vDirection": {"x": 0, "y": 0}},
      "Direction_2": {"m_vDirection": {"x": -2}}})")));
  // A missing file name reads as empty for the origin but as "NoName" for a chain step, so the two
  // defaults can't be merged.
  EXPECT_STREQ(node.GetOriginNodeDef().m_Filename.c_str(), "");
  EXPECT_FLOAT_EQ(node.GetOriginNodeDef().m_SpawnProbability, 0.5f);
  EXPECT_FLOAT_EQ(node.GetPlacementNodeTolerance(), 0.8f);
  EXPECT_FLOAT_EQ(node.GetBranchNodeTolerance(), 0.8f);
  const std::vector<WS_RandomChain>& chains = node.GetChains();
  ASSERT_EQ(chains.size(), 3u);
  EXPECT_TRUE(chains[0].m_Enabled);
  EXPECT_STREQ(chains[0].m_Name.c_str(), "east");
  // Directions are normalised on reading: (3, 4) has length 5 and becomes (0.6, 0.8).
  EXPECT_FLOAT_EQ(chains[0].m_vDirection[0], 0.6f);
  EXPECT_FLOAT_EQ(chains[0].m_vDirection[1], 0.8f);
  EXPECT_EQ(chains[0].m_MaxAngleVariation, 15);
  ASSERT_EQ(chains[0].m_Steps.size(), 2u);
  EXPECT_STREQ(chains[0].m_Steps[0].m_Filename.c_str(), "a.rnd");
  EXPECT_FLOAT_EQ(chains[0].m_Steps[0].m_SpawnProbability, 0.25f);
  EXPECT_STREQ(chains[0].m_Steps[1].m_Filename.c_str(), "NoName");
  EXPECT_FLOAT_EQ(chains[0].m_Steps[1].m_SpawnProbability, 1.0f);
  // (0, 0) stays; a missing component reads 0 before the normalising.
  EXPECT_FALSE(chains[1].m_Enabled);
  // Dividing (0, 0) by its zero length would give NaN, which never equals 0, so this exact
  // comparison catches a normalising step that lacks the zero case.
  EXPECT_EQ(chains[1].m_vDirection[0], 0.0f);
  EXPECT_EQ(chains[1].m_vDirection[1], 0.0f);
  EXPECT_FLOAT_EQ(chains[2].m_vDirection[0], -1.0f);
  EXPECT_EQ(chains[2].m_vDirection[1], 0.0f);

  // A reset keeps the origin and the chains.
  node.ResetToDefaults();
  EXPECT_EQ(node.GetChains().size(), 3u);
  EXPECT_FLOAT_EQ(node.GetOriginNodeDef().m_SpawnProbability, 0.5f);

  // Hostile counts are held to the limit, wrong types read their defaults,
  // and a node without its object is refused.
  ASSERT_TRUE(node.SerialiserIn(RandomStartParse(R"({"NumberOfChains": 4000000000, "m_BranchNodeTolerance": "x",
      "Direction_0": {"NumberOfChainSteps": 4000000000, "m_vDirection": [1, 2]}})")));
  // 4000000000 is too big for a signed 32-bit integer but fits an unsigned one, so it counts as a
  // valid number and has to be cut to the limit. Chains without a Direction_ object are still
  // made, with defaults and no steps.
  ASSERT_EQ(node.GetChains().size(), WS_SGNodeRandomStart::kMaxEntries);
  EXPECT_EQ(node.GetChains()[0].m_Steps.size(), WS_SGNodeRandomStart::kMaxEntries);
  EXPECT_TRUE(node.GetChains()[1].m_Steps.empty());
  EXPECT_FLOAT_EQ(node.GetBranchNodeTolerance(), 0.8f);
  Json::Value bare;
  bare["WS_SGNodeBase"] = Json::objectValue;
  EXPECT_FALSE(node.SerialiserIn(bare));
  // The key is now present but null. A test for the key's presence alone would accept it, yet it
  // must be refused just like the missing key above.
  bare["WS_SGNodeRandomStart"] = Json::Value();
  EXPECT_FALSE(node.SerialiserIn(bare));
}

// Compares the chains only, so callers check the origin, tolerances and map size themselves. The
// size checks are ASSERTs to keep the indexing in range; a failing one leaves this helper but not
// the calling test.
void ExpectSameChains(const WS_SGNodeRandomStart& a, const WS_SGNodeRandomStart& b) {
  ASSERT_EQ(a.GetChains().size(), b.GetChains().size());
  for (size_t i = 0; i < a.GetChains().size(); ++i) {
    const WS_RandomChain& x = a.GetChains()[i];
    const WS_RandomChain& y = b.GetChains()[i];
    EXPECT_EQ(x.m_Enabled, y.m_Enabled) << i;
    EXPECT_STREQ(x.m_Name.c_str(), y.m_Name.c_str()) << i;
    EXPECT_FLOAT_EQ(x.m_vDirection[0], y.m_vDirection[0]) << i;
    EXPECT_FLOAT_EQ(x.m_vDirection[1], y.m_vDirection[1]) << i;
    EXPECT_EQ(x.m_MaxAngleVariation, y.m_MaxAngleVariation) << i;
    ASSERT_EQ(x.m_Steps.size(), y.m_Steps.size()) << i;
    for (size_t s = 0; s < x.m_Steps.size(); ++s) {
      EXPECT_STREQ(x.m_Steps[s].m_Filename.c_str(), y.m_Steps[s].m_Filename.c_str()) << i << "/" << s;
      EXPECT_FLOAT_EQ(x.m_Steps[s].m_SpawnProbability, y.m_Steps[s].m_SpawnProbability) << i << "/" << s;
    }
  }
}

TEST(WSRandomStartTest, TwoChainsOfThreeStepsRoundTripAndCopy) {
  WS_SGNodeRandomStart node;
  node.SetOriginNodeDef("origin.rnd", 0.75f);
  node.SetOriginNodeMaxAngleVariation(30);
  node.SetPlacementNodeTolerance(0.5f);
  node.SetBranchNodeTolerance(0.25f);
  node.SetRandomMapSize(1);
  // Counts come before contents: a chain or step index past the current count is reported and the
  // value dropped, so naming chain 1 before this call would have no effect.
  node.SetNumberOfChains(2);
  for (uint32_t c = 0; c < 2; ++c) {
    node.SetChainEnabled(c, c == 0);
    node.SetChainName(c, c == 0 ? "up" : "left");
    // The setter normalises as the reader does: (0, 2) is stored as (0, 1) and (-5, 0) as (-1, 0).
    node.SetChainDirection(c, c == 0 ? 0.0f : -5.0f, c == 0 ? 2.0f : 0.0f);
    node.SetChainMaxAngleVariation(c, 10 + static_cast<int32_t>(c));
    node.SetChainNumberOfSteps(c, 3);
    for (uint32_t s = 0; s < 3; ++s)
      node.SetChainStep(c, s, ("step" + std::to_string(c) + std::to_string(s) + ".rnd").c_str(), 0.5f + 0.125f * s);
  }
  EXPECT_FLOAT_EQ(node.GetChains()[1].m_vDirection[0], -1.0f);
  {
    // Past the end is reported and changes nothing.
    QebAssertCapture asserts;
    // Chain 2 and step 3 are the first indices past the end of two chains and three steps, so an
    // off-by-one in either bound shows up here.
    node.SetChainName(2, "none");
    node.SetChainStep(0, 3, "none", 1.0f);
    EXPECT_TRUE(asserts.HasExpression("chain < m_Chains.size()"));
    EXPECT_TRUE(asserts.HasExpression("step < m_Steps.size()"));
  }
  Json::Value saved;
  ASSERT_TRUE(node.SerialiserOut(saved));
  // Indexing a non-const Json::Value adds a null member when the key is absent. A missing object
  // would therefore appear as an empty key list and fail the comparison below.
  const Json::Value& own = saved["WS_SGNodeRandomStart"];
  const std::vector<std::string> keys = own.getMemberNames();
  // Whole sets are compared, so an extra key fails as surely as a missing one, while order is
  // ignored. A new saved field must be added here too.
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()),
            (std::set<std::string>{"m_PlacementNodeTolerance", "m_BranchNodeTolerance", "m_OriginNodeDef",
                                   "NumberOfChains", "m_OriginNodeMaxAngleVariation", "m_eRandomMapSize",
                                   "Direction_0", "Direction_1"}));
  const std::vector<std::string> chainKeys = own["Direction_1"].getMemberNames();
  EXPECT_EQ(std::set<std::string>(chainKeys.begin(), chainKeys.end()),
            (std::set<std::string>{"m_Enabled", "m_Name", "m_vDirection", "NumberOfChainSteps", "m_MaxAngleVariation",
                                   "Node_[0]", "Node_[1]", "Node_[2]"}));

  WS_SGNodeRandomStart read;
  ASSERT_TRUE(read.SerialiserIn(saved));
  EXPECT_STREQ(read.GetOriginNodeDef().m_Filename.c_str(), "origin.rnd");
  EXPECT_FLOAT_EQ(read.GetOriginNodeDef().m_SpawnProbability, 0.75f);
  EXPECT_EQ(read.GetOriginNodeMaxAngleVariation(), 30);
  EXPECT_FLOAT_EQ(read.GetPlacementNodeTolerance(), 0.5f);
  EXPECT_FLOAT_EQ(read.GetBranchNodeTolerance(), 0.25f);
  EXPECT_EQ(read.GetRandomMapSize(), 1);
  EXPECT_EQ(read.GetColour().b, 0.0f);
  ExpectSameChains(node, read);

  // The caller owns what Clone returns, hence the unique_ptr. The copy is taken from the node that
  // was read back but compared with the first one, so it covers both steps.
  std::unique_ptr<WS_SGNodeRandomStart> pCopy(static_cast<WS_SGNodeRandomStart*>(read.Clone()));
  EXPECT_STREQ(pCopy->GetOriginNodeDef().m_Filename.c_str(), "origin.rnd");
  EXPECT_EQ(pCopy->GetRandomMapSize(), 1);
  EXPECT_FLOAT_EQ(pCopy->GetBranchNodeTolerance(), 0.25f);
  ExpectSameChains(node, *pCopy);
  // The copy's chains are its own.
  pCopy->SetChainName(0, "changed");
  EXPECT_STREQ(read.GetChains()[0].m_Name.c_str(), "up");
}

// Stands in for real texture loading. Handle 91 and size 40 x 20 are the values that the bounds
// and the drawn record are checked against later. The cast relies on this callback being
// registered for RM_TYPE_TEXTURE alone.
void* PrepareStartIcon(WSRM_Resource* pResource) {
  auto* pTexture = static_cast<WSRM_Texture*>(pResource);
  pTexture->SetTextureHandle(91);
  pTexture->SetSize(40, 20);
  return pTexture;
}
bool ReleaseStartIcon(WSRM_Resource*) { return true; }

TEST(WSRandomStartTest, TheIconIsLoadedAndDrawnOnlyWhileRandomInformationIsShown) {
  test_support::InstalledRenderManager rm;
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_BOTH, "", false));
  SceneLayer tier;
  tier.SetIndex(10);
  SceneLayer overlay;
  overlay.SetIndex(11);
  rm.Primitives().CreateLayerStorage(tier.GetIndex(), -1);
  rm.Primitives().CreateLayerStorage(overlay.GetIndex(), -1);
  pWorld->SetSceneLayer(1, &tier);
  pWorld->SetSceneLayer(2, &overlay);
  WSRM_System* pResources = WSRM_System::GetInstance();
  ASSERT_TRUE(pResources->InitialiseTables(2, "/base", false, true));
  pResources->RegisterCallbacks(RM_TYPE_TEXTURE, &PrepareStartIcon, &ReleaseStartIcon, nullptr, false);
  // The icon resource has to exist before the node renders, since the node is expected to find it
  // under texture index 1001.
  ASSERT_NE(pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1001).ToU32(), "system/icon1001.png"), nullptr);

  WS_SceneGraph* pGraph = pWorld->GetCurrentSceneGraph();
  auto* pStart = static_cast<WS_SGNodeRandomStart*>(
      pGraph->CreateNode(WS_TYPE_NODE_RANDOM_START, XID(), XID(), true, true));
  ASSERT_NE(pStart, nullptr);
  pStart->SetPosition2D(200.0f, 100.0f);
  pStart->SetRandomMapSize(0);
  const uint32_t uNone = 0;
  pGraph->UpdateAll(&uNone, true, XMatrix4f::c_Identity, 0.0f);

  pWorld->SetDisplayFlags(0);
  EXPECT_TRUE(pStart->Render());
  // Rendered twice on purpose: with the flag on, the first call only loads and the second draws,
  // so one call here would not prove that drawing is held back.
  EXPECT_TRUE(pStart->Render());
  EXPECT_EQ(pStart->GetIcon(), nullptr);
  EXPECT_FALSE(pStart->GetResID().IsValid());
  EXPECT_TRUE(rm.Records(tier.GetIndex()).empty());
  EXPECT_FALSE(pStart->RenderWithColour({1, 0, 0, 1}, true, false));  // no icon yet

  pWorld->SetDisplayFlags(1);
  // False means not drawn yet: this call fetches the icon and sets the bounds, and the layer stays
  // empty until the next Render.
  EXPECT_FALSE(pStart->Render());  // loads the icon and takes its size
  ASSERT_NE(pStart->GetIcon(), nullptr);
  EXPECT_EQ(pStart->GetResID(), XID(RM_TYPE_TEXTURE, 1001));
  // The 40 x 20 icon is centred on the node with y pointing up, so left is -40 / 2 = -20 and top
  // is 20 / 2 = 10.
  EXPECT_FLOAT_EQ(pStart->GetBounds().Left, -20.0f);
  EXPECT_FLOAT_EQ(pStart->GetBounds().Top, 10.0f);
  EXPECT_TRUE(rm.Records(tier.GetIndex()).empty());
  EXPECT_TRUE(pStart->Render());
  ASSERT_EQ(rm.Records(tier.GetIndex()).size(), 1u);
  const XPrimitive& icon = rm.Records(tier.GetIndex())[0];
  EXPECT_EQ(icon.m_TexID[0], 91u);
  // Node position plus bounds: 200 - 20 = 180 across and 100 + 10 = 110 up.
  EXPECT_FLOAT_EQ(icon.fX, 180.0f);
  EXPECT_FLOAT_EQ(icon.fY, 110.0f);
  EXPECT_FLOAT_EQ(icon.fWidth, 40.0f);
  EXPECT_FLOAT_EQ(icon.aafCornerColours[0][0], 1.0f);  // small: yellow
  EXPECT_FLOAT_EQ(icon.aafCornerColours[0][2], 0.0f);
  // With the icon loaded, the same kind of call that failed earlier succeeds, and its record goes
  // to the overlay layer instead of the tier's.
  EXPECT_TRUE(pStart->RenderWithColour({0.5f, 0.0f, 0.0f, 1.0f}, true, false));
  ASSERT_EQ(rm.Records(overlay.GetIndex()).size(), 1u);
  EXPECT_EQ(rm.Records(overlay.GetIndex())[0].uKind, 4u);

  // The world system was given pointers to layers that live on this test's stack, so they are
  // taken back before the layers go out of scope.
  pWorld->SetSceneLayer(1, nullptr);
  pWorld->SetSceneLayer(2, nullptr);
  WSRM_System::DestroyInstance();
  WS_System::DestroyInstance();
}

}  // namespace
