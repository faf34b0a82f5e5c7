// The object pane over a real world system and editor window: the button
// pool, the sheets each kind of object gets, edits reaching the object and
// marking the world changed once with the refresh of the object's domain,
// the random-group drop-downs, the rows that rebuild the pane (later, on
// the event loop) and an object deleted while the pane shows it; then the
// random-start and trigger sheets.
#include "editor/WE_PropertiesView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointF>
#include <QSize>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <filesystem>
#include <fstream>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_RSGNodeParticle.h"
#include "common/worldsystem/WS_RSGNodeQEBObject.h"
#include "common/worldsystem/WS_RSGNodeSound.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_SGNodeBranch.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "qeb/xrm/SceneLayer.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_RandomStartSheet.h"
#include "editor/WE_TriggerSheets.h"
#include "editor/WE_UndoState.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/editor/WE_PaneTestSupport.h"
#include "tests/editor/WE_PropertiesPaneFixture.h"
#include "tests/game/render/BaseMeshTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

namespace fs = std::filesystem;

// An event-system object: base information only.
class ShownEventObject : public XIDBase {
 public:
  ShownEventObject() { SetID(XID(14001, 3)); }
  // No copy is ever handed out, so the only instance is the one the test itself declares.
  XIDBase* Clone() const override { return nullptr; }
  const char* GetName() const override { return "Event 3"; }
};

class WE_PropertiesViewTest : public wetest::PropertiesPaneFixture {
 protected:
  WE_PropertiesViewTest() : PropertiesPaneFixture("we_properties_view_test") {}
};

}  // namespace

// Uses the pool up with one request per row, then shows a node and checks that the rows are handed
// out again from the first one.
TEST_F(WE_PropertiesViewTest, ThePoolHasTwoHundredRowsThatComeBackForEachSheet) {
  ASSERT_NE(m_pPane, nullptr);
  EXPECT_TRUE(m_pPane->properties().isEmpty());
  for (uint32_t i = 0; i < WE_PropertiesView::MAX_BUTTON_MANAGERS; ++i) {
    ASSERT_NE(m_pPane->GetPoolRow(i), nullptr);
    EXPECT_EQ(m_pPane->GetPoolRow(i)->propertyName(), QStringLiteral("Select : "));
    EXPECT_EQ(m_pPane->GetPoolRow(i)->valueText(), QString());
  }
  // Rows are handed out in pool order, so request number i must give back exactly pool row i. The
  // loop leaves the pool used up for the next check.
  for (uint32_t i = 0; i < WE_PropertiesView::MAX_BUTTON_MANAGERS; ++i)
    EXPECT_EQ(m_pPane->GetButtonProperty(QStringLiteral("Row %1").arg(i)), m_pPane->GetPoolRow(i));
  // With every row taken the answer is null. It does not wrap round to row 0, so code that builds
  // sheets has to expect a null row.
  EXPECT_EQ(m_pPane->GetButtonProperty(QStringLiteral("One too many")), nullptr);

  auto* pNode = Make<WS_SGNodeBase>(WS_TYPE_NODE_PLACEMENT);
  m_pPane->ShowProperties(pNode);
  // Showing an object starts the pool over, and a placement node's sheets take no button row. The
  // index is therefore 0 and the next request gets row 0, although the pool was used up a moment
  // ago.
  EXPECT_EQ(m_pPane->GetButtonPoolIndex(), 0u);
  EXPECT_EQ(m_pPane->GetButtonProperty(QStringLiteral("Again")), m_pPane->GetPoolRow(0));
  EXPECT_NE(m_pPane->GetParentProperty(), nullptr);

  // An empty pane holds nothing, and nothing it held does anything.
  m_pPane->ShowProperties(nullptr);
  EXPECT_TRUE(m_pPane->properties().isEmpty());
  EXPECT_EQ(m_pPane->GetObject(), nullptr);
  EXPECT_EQ(m_pPane->GetParentProperty(), nullptr);
  EXPECT_EQ(m_pPane->GetButtonPoolIndex(), 0u);
  // Both managers must be empty too. Rows merely taken out of the tree would still exist in their
  // manager and could still report changes.
  EXPECT_TRUE(m_pPane->GetVariantManager().properties().isEmpty());
  EXPECT_TRUE(m_pPane->GetEnumManager().properties().isEmpty());
  // Showing an object and emptying the pane are not edits, so the world stays unmarked.
  EXPECT_FALSE(m_Host.pWindow->IsWorldChanged());
}

// Creates one node of each listed type, shows it and compares group and row names in their exact
// order. A row added to or moved in a sheet has to be changed here as well.
TEST_F(WE_PropertiesViewTest, EachKindOfObjectGetsItsSheets) {
  // Two expected layouts: a node with the three common groups, and the same with "Specific
  // Information" as the fourth. Several types have that fourth group with no rows in it, which is
  // not the same as lacking it.
  const QStringList node = {"Base Information", "General Information", "Transformations"};
  const QStringList specific = node + QStringList{"Specific Information"};
  struct Case {
    uint16_t uType;
    QStringList groups;
    QStringList specificRows;
  } const cases[] = {
      {WS_TYPE_NODE_PLACEMENT, specific, {}},
      {WS_TYPE_NODE_EXCLUSION, specific, {}},
      {WS_TYPE_NODE_GROUP, specific, {}},
      {WS_TYPE_NODE_TRIGGER, specific, {}},
      {WS_TYPE_NODE_PREFAB_RANDOM, specific, {}},
      {WS_TYPE_NODE_ROOT, node, {}},
      {WS_TYPE_NODE_ENTITY, node, {}},
      {WS_TYPE_NODE_PREFAB, specific, {"Unique"}},
      {WS_TYPE_NODE_PREFAB_BUILDING, specific, {"Unique", "Building ID"}},
      {WS_TYPE_NODE_TEXTURE, specific, {"Indestructible", "World Texture Solhouette"}},
      {WS_TYPE_NODE_LAYER, specific, {"Collidable", "Depth"}},
      {WS_TYPE_NODE_RANDOM, specific, {"Context"}},
      {WS_TYPE_NODE_BRANCH, specific, {"Default Random Groups"}},
      {WS_TYPE_NODE_DECAL, specific, {"Default Random Groups"}},
      {WS_TYPE_NODE_DRESSING, specific, {"Default Random Groups"}},
      {WS_TYPE_NODE_TEXT, specific, {"Text"}},
  };
  for (const Case& c : cases) {
    WS_SGNodeBase* pNode = Graph()->CreateNode(c.uType, XID(c.uType, 0), XID(), true, false);
    ASSERT_NE(pNode, nullptr) << c.uType;
    m_pPane->ShowProperties(pNode);
    EXPECT_EQ(Names(), c.groups) << c.uType;
    EXPECT_EQ(Names(Row("Base Information")), (QStringList{"Type", "Name", "ID"})) << c.uType;
    EXPECT_EQ(Names(Row("General Information")),
              (QStringList{"Active", "Editable", "Invisible", "Bakeable", "Allow vehicle spawns", "Parent", "Tier"}))
        << c.uType;
    // The guard matters: for a type without this group, Group gives null, and Names takes null to
    // mean the top level. It would then list the groups themselves instead of an empty list.
    if (c.groups.contains(QStringLiteral("Specific Information"))) {
      EXPECT_EQ(Names(Group("Specific Information")), c.specificRows) << c.uType;
    }
    EXPECT_EQ(Variant("Name")->attributeValue(QStringLiteral("readOnly")).toBool(), false);
    // The id is shown as a signed 32-bit number, so an id with its top bit set reads as negative:
    // 0x80000000 appears as -2147483648.
    EXPECT_EQ(Row("ID")->valueText(), QString::number(static_cast<int32_t>(pNode->GetID().ToU32())));
  }
  // The pane still shows the last case, the text node, so the order of the transformation rows is
  // compared for that node.
  EXPECT_EQ(Names(Row("Transformations")),
            (QStringList{"Render Priority", "Position", "Dimensions", "Scale", "Rotation Origin", "Rotation", "Colour"}));

  // A resource: its details, and a name that is only shown.
  WSRM_Resource* pTexture = WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_TEXTURE, 0).ToU32(), "rock.png");
  ASSERT_NE(pTexture, nullptr);
  pTexture->SetVirtualFolder("Rocks");
  m_pPane->ShowProperties(pTexture);
  EXPECT_EQ(Names(), (QStringList{"Base Information", "Resource Details"}));
  EXPECT_EQ(Names(Row("Resource Details")), (QStringList{"Virtual Folder", "Point Sampled"}));
  EXPECT_EQ(Row("Virtual Folder")->valueText(), QStringLiteral("Rocks"));
  EXPECT_TRUE(Variant("Name")->attributeValue(QStringLiteral("readOnly")).toBool());
  // The nodes shown before had a parent row. A resource has none, so the pointer must be cleared
  // and not left on a row of the previous sheet.
  EXPECT_EQ(m_pPane->GetParentProperty(), nullptr);
  // An event-system object: its base information alone.
  ShownEventObject event;
  m_pPane->ShowProperties(&event);
  EXPECT_EQ(Names(), QStringList{"Base Information"});
  EXPECT_TRUE(Variant("Name")->attributeValue(QStringLiteral("readOnly")).toBool());
  EXPECT_EQ(Row("Name")->valueText(), QStringLiteral("Event 3"));
}

// Makes a series of edits through the property managers, as the row editors would, and after them
// checks the node, the undo record and the number of scene refreshes. The counts build on one
// another, so an edit added in the middle shifts the totals further down.
TEST_F(WE_PropertiesViewTest, AnEditReachesTheNodeMarksTheWorldOnceAndRefreshesTheScene) {
  auto* pNode = Make<WS_SGNodeBase>(WS_TYPE_NODE_PLACEMENT);
  pNode->SetPosition3D({10.0f, 20.0f, 30.0f});
  // The order is left, top, right, bottom, with top above bottom. The width is 50 - (-50) = 100
  // and the height 25 - (-25) = 50, which the row shows as "100 x 50".
  pNode->SetLocalRect({-50.0f, 25.0f, 50.0f, -25.0f});
  pNode->SetTier(WS_TIER_MID);
  m_pPane->ShowProperties(pNode);
  EXPECT_EQ(Row("Position")->valueText(), QStringLiteral("(10.00, 20.00, 30.00)"));
  EXPECT_EQ(Row("Dimensions")->valueText(), QStringLiteral("100 x 50"));
  EXPECT_EQ(Row("Tier")->valueText(), QStringLiteral("Landscape"));
  // The setters above went straight to the node and recorded nothing, so the count starts at 1 and
  // each edit below adds one to it.
  ASSERT_EQ(Steps(), 1);
  wetest::LogLines log("WE_PropertiesView::itemChanged");

  Variant("X", Row("Position"))->setValue(12.5);
  EXPECT_FLOAT_EQ(pNode->GetPosition3D().x, 12.5f);
  EXPECT_FLOAT_EQ(pNode->GetPosition3D().y, 20.0f);
  EXPECT_FLOAT_EQ(pNode->GetPosition3D().z, 30.0f);
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  EXPECT_EQ(Steps(), 2) << "one undo step for one edit";
  EXPECT_EQ(m_Host.pScene->m_iPrimes, 1);
  // Exactly one line is expected although two rows change: the typed X and the text of the
  // Position row above it, which the pane rewrites itself.
  EXPECT_EQ(log.m_Lines, QStringList{"Property: X"});
  EXPECT_EQ(Row("Position")->valueText(), QStringLiteral("(12.50, 20.00, 30.00)"));
  EXPECT_EQ(Steps(), 2) << "the summary's own change is no edit";

  // The same width with a new height moves only the top and the bottom.
  Variant("Dimensions")->setValue(QSize(100, 80));
  // The height of 80 is split evenly about the rectangle's middle, which is 0 here, so the top
  // goes from 25 to 40 and the bottom from -25 to -40. Left and right must come out unchanged.
  EXPECT_FLOAT_EQ(pNode->GetBounds().Left, -50.0f);
  EXPECT_FLOAT_EQ(pNode->GetBounds().Right, 50.0f);
  EXPECT_FLOAT_EQ(pNode->GetBounds().Top, 40.0f);
  EXPECT_FLOAT_EQ(pNode->GetBounds().Bottom, -40.0f);
  EXPECT_EQ(Steps(), 3);

  // A drop-down row belongs to the enum manager, and its value is the position in the list.
  // Position 2 stands for the foreground tier constant.
  m_pPane->GetEnumManager().setValue(Row("Tier"), 2);
  EXPECT_EQ(pNode->GetTier(), WS_TIER_FG);
  Variant("Name")->setValue(QStringLiteral("Crossing"));
  EXPECT_STREQ(pNode->GetName(), "Crossing");
  // Colour parts are converted from 0..255 to 0..1, alpha included: 51 / 255 = 0.2.
  Variant("Colour")->setValue(QColor(255, 0, 0, 51));
  EXPECT_FLOAT_EQ(pNode->GetColour().g, 0.0f);
  EXPECT_FLOAT_EQ(pNode->GetColour().a, 0.2f);
  // Each part is limited by itself: x is taken as 2 while y, typed as -1, becomes 0.
  Variant("Scale")->setValue(QPointF(2.0, -1.0));
  EXPECT_FLOAT_EQ(pNode->GetScale().x, 2.0f);
  EXPECT_FLOAT_EQ(pNode->GetScale().y, 0.0f) << "a scale is at least 0";
  Variant("Active")->setValue(false);
  EXPECT_FALSE(pNode->IsActive());
  // Seven edits so far: X, Dimensions, Tier, Name, Colour, Scale and Active. Each refreshed the
  // scene once and added one undo step to the first, which gives 7 refreshes and 8 steps.
  EXPECT_EQ(m_Host.pScene->m_iPrimes, 7);
  EXPECT_EQ(Steps(), 8);
  // A row that only shows changes nothing.
  Variant("Position")->setValue(QStringLiteral("(1, 2, 3)"));
  // The Position row is only a summary of X, Y and Z. Its text is never read back into the node,
  // so x keeps the 12.5 set earlier.
  EXPECT_FLOAT_EQ(pNode->GetPosition3D().x, 12.5f);
  EXPECT_EQ(Steps(), 8);
}

TEST_F(WE_PropertiesViewTest, ATexturesDimensionsAreShownAndNotEdited) {
  auto* pTexture = Make<WS_SGNodeBase>(WS_TYPE_NODE_TEXTURE);
  pTexture->SetLocalRect({-8.0f, 4.0f, 8.0f, -4.0f});
  m_pPane->ShowProperties(pTexture);
  QtVariantProperty* pDimensions = Variant("Dimensions");
  EXPECT_EQ(pDimensions->valueText(), QStringLiteral("16 x 8"));
  EXPECT_TRUE(pDimensions->attributeValue(QStringLiteral("readOnly")).toBool());
  // The rows for the parts must be locked as well, or the size could still be changed through one
  // of them.
  for (QtProperty* pPart : pDimensions->subProperties())
    EXPECT_TRUE(m_pPane->GetVariantManager().attributeValue(pPart, QStringLiteral("readOnly")).toBool());
  const QList<QtBrowserItem*> items = m_pPane->items(pDimensions);
  ASSERT_EQ(items.size(), 1);
  EXPECT_TRUE(m_pPane->treeItem(items.front())->isDisabled());
  // Setting the value in code goes past the locked editor, so the pane itself must refuse the
  // edit. A width of 2 taken about the middle would have moved the right side from 8 to 1.
  pDimensions->setValue(QSize(2, 2));
  EXPECT_FLOAT_EQ(pTexture->GetBounds().Right, 8.0f);
}

// A change to a texture resource has to reach the resource list on disk as well as the object, so
// the test reads the file back from its own data folder.
TEST_F(WE_PropertiesViewTest, PointSamplingATextureWritesTheResourceList) {
  auto* pTexture = dynamic_cast<WSRM_Texture*>(
      WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_TEXTURE, 0).ToU32(), "root:/UIData/land/rock.png"));
  ASSERT_NE(pTexture, nullptr);
  m_pPane->ShowProperties(pTexture);
  wetest::LogLines log("WE_ResourceTreeView::Apply");
  Variant("Point Sampled")->setValue(true);
  EXPECT_TRUE(pTexture->IsPointSample());
  ASSERT_EQ(log.m_Lines.size(), 1);
  EXPECT_TRUE(log.m_Lines.front().startsWith(QStringLiteral("Success! List saved to: ")));
  EXPECT_TRUE(log.m_Lines.front().endsWith(QStringLiteral("reslist.txt")));
  std::ifstream in(m_Root / "UIData" / "system" / "reslist.txt");
  // The extra parentheses round the first iterator are needed: without them the line would be read
  // as the declaration of a function and not as a string.
  const std::string strList((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(strList.find("rock.png"), std::string::npos) << strList;
  EXPECT_EQ(m_Host.pScene->m_iPrimes, 1);
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
}

TEST_F(WE_PropertiesViewTest, RandomGroupDropDownsListTheGroupsAndCountsRebuildThePaneLater) {
  // The order of adding matters below. The drop-down lists an empty entry first, then "Hills" as 1
  // and "Rocks" as 2.
  ASSERT_TRUE(WE_RandomGroupManager::GetInstance()->AddRandomGroup("Hills", "None").m_bSuccessful);
  ASSERT_TRUE(WE_RandomGroupManager::GetInstance()->AddRandomGroup("Rocks", "None").m_bSuccessful);
  auto* pBranch = Make<WS_SGNodeBranch>(WS_TYPE_NODE_BRANCH);
  pBranch->SetNumberOfRandomGroups(2);
  pBranch->SetRandomGroupFilename(0, "Rocks");
  // This name is not among the groups added above, so the second slot covers a node that refers to
  // a group the manager does not know.
  pBranch->SetRandomGroupFilename(1, "Gone");
  m_pPane->ShowProperties(pBranch);
  QtProperty* pDefaults = Row("Default Random Groups");
  ASSERT_NE(pDefaults, nullptr);
  EXPECT_EQ(Names(pDefaults), (QStringList{"Count", "Random Group", "Random Group"}));
  // Both slots have the same row name, so they are told apart by position: child 0 is the count,
  // children 1 and 2 the slots. The drop-down is the first child of each slot.
  QtProperty* pFirst = pDefaults->subProperties()[1]->subProperties().front();
  QtProperty* pSecond = pDefaults->subProperties()[2]->subProperties().front();
  EXPECT_EQ(m_pPane->GetEnumManager().enumNames(pFirst), (QStringList{"", "Hills", "Rocks"}));
  EXPECT_EQ(m_pPane->GetEnumManager().value(pFirst), 2);
  EXPECT_EQ(m_pPane->GetEnumManager().value(pSecond), 0) << "an unknown group shows the empty entry";
  m_pPane->GetEnumManager().setValue(pFirst, 1);
  EXPECT_STREQ(pBranch->GetRandomGroup(0).m_Filename.c_str(), "Hills");
  // The empty entry is a real choice: it clears the stored name and does not leave "Hills" in
  // place.
  m_pPane->GetEnumManager().setValue(pFirst, 0);
  EXPECT_STREQ(pBranch->GetRandomGroup(0).m_Filename.c_str(), "");

  // The count changes the list at once; the rows follow on the event loop.
  const int iSteps = Steps();
  // The old rows remain until the event loop runs, because the change comes from one of them.
  // After Settle they have been replaced, so the row pointers fetched above must not be used again
  // and rows are looked up anew by name.
  Variant("Count")->setValue(3);
  EXPECT_EQ(pBranch->GetNumberOfRandomGroups(), 3u);
  EXPECT_TRUE(m_pPane->IsRebuildPending());
  EXPECT_EQ(Steps(), iSteps + 1);
  Settle();
  EXPECT_EQ(m_pPane->GetObject(), pBranch);
  EXPECT_EQ(Names(Row("Default Random Groups")), (QStringList{"Count", "Random Group", "Random Group", "Random Group"}));
  Variant("Count")->setValue(0);
  Settle();
  EXPECT_EQ(Names(Row("Default Random Groups")), QStringList{"Count"});
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
}

TEST_F(WE_PropertiesViewTest, ANodeDeletedWhileShownEmptiesThePaneInsteadOfBeingUsed) {
  auto* pBranch = Make<WS_SGNodeBranch>(WS_TYPE_NODE_BRANCH);
  m_pPane->ShowProperties(pBranch);
  // This edit is only a means to an end: it leaves a rebuild waiting for the event loop, so that
  // the node can be deleted between the request and its execution.
  Variant("Count")->setValue(2);
  ASSERT_TRUE(m_pPane->IsRebuildPending());
  // The node is deleted directly in the graph, without telling the pane first. The waiting rebuild
  // must notice that the node has gone and empty the pane.
  Graph()->DeleteNode(pBranch->GetID().GetIndex());
  Settle();
  EXPECT_EQ(m_pPane->GetObject(), nullptr);
  EXPECT_TRUE(m_pPane->properties().isEmpty());

  // The editor's own deletion lets the pane go first.
  auto* pOther = Make<WS_SGNodeBase>(WS_TYPE_NODE_PLACEMENT);
  m_pPane->ShowProperties(pOther);
  m_pPane->ForgetObject(pOther);
  // ForgetObject takes effect at once. No event loop runs in between, so the caller can delete the
  // object straight afterwards.
  EXPECT_EQ(m_pPane->GetObject(), nullptr);
}

// --- random start ---------------------------------------------------------------

TEST_F(WE_PropertiesViewTest, ARandomStartNodeShowsPercentsChainsAndStepsAsTheyChange) {
  auto* pStart = Make<WS_SGNodeRandomStart>(WS_TYPE_NODE_RANDOM_START);
  // Fractions are shown as whole percents, cut and not rounded: 0.257 is 25.7 percent and shows as
  // 25, where rounding would give 26.
  pStart->SetPlacementNodeTolerance(0.257f);
  m_pPane->ShowProperties(pStart);
  QtProperty* pSpecific = Group("Specific Information");
  ASSERT_NE(pSpecific, nullptr);
  EXPECT_EQ(Names(pSpecific), (QStringList{"Node Size Group", "Placement Tolerance", "Branch Tolerance", "Origin Node",
                                           "Chain Count"}));
  EXPECT_EQ(Names(Row("Origin Node")), (QStringList{"Random Group", "Probability", "Angle Variation"}));
  EXPECT_EQ(Row("Node Size Group")->valueText(), QStringLiteral("Large"));
  EXPECT_EQ(Row("Placement Tolerance")->valueText(), QStringLiteral("25"));
  Variant("Placement Tolerance")->setValue(30);
  EXPECT_FLOAT_EQ(pStart->GetPlacementNodeTolerance(), 0.3f);
  // The parent row is passed because the steps of a chain have a "Probability" row too, and the
  // lookup needs to know which one is meant.
  Variant("Probability", Row("Origin Node"))->setValue(45);
  EXPECT_FLOAT_EQ(pStart->GetOriginNodeDef().m_SpawnProbability, 0.45f);

  Variant("Chain Count")->setValue(2);
  Settle();
  // The change of the count rebuilt the pane, so the group fetched earlier no longer exists and
  // has to be looked up again.
  pSpecific = Group("Specific Information");
  EXPECT_EQ(Names(pSpecific), (QStringList{"Node Size Group", "Placement Tolerance", "Branch Tolerance", "Origin Node",
                                           "Chain Count", "Chain [1]", "Chain [2]"}));
  // A chain that is not enabled shows only these three rows. The rows for its angle and steps
  // appear once it is ticked.
  const QStringList disabled = {"Chain Step Name", "Enabled", "Direction"};
  EXPECT_EQ(Names(Row("Chain [1]")), disabled);
  EXPECT_EQ(Names(Row("Chain [2]")), disabled);

  // A typed direction is stored with length 1: (3, 4) has length 5 and becomes (0.6, 0.8), and (0,
  // -2) becomes (0, -1). The zero vector has no length to divide by and stays zero.
  struct Direction {
    QPointF typed;
    float x, y;
  } const directions[] = {{{3.0, 4.0}, 0.6f, 0.8f}, {{0.0, 0.0}, 0.0f, 0.0f}, {{0.0, -2.0}, 0.0f, -1.0f}};
  for (const Direction& d : directions) {
    Variant("Direction", Row("Chain [2]"))->setValue(d.typed);
    // Row names count from 1 and the list from 0, so "Chain [2]" is entry 1. The steps further
    // down follow the same rule.
    EXPECT_FLOAT_EQ(pStart->GetChains()[1].m_vDirection[0], d.x);
    EXPECT_FLOAT_EQ(pStart->GetChains()[1].m_vDirection[1], d.y);
  }
  Variant("Chain Step Name", Row("Chain [1]"))->setValue(QStringLiteral("North"));
  EXPECT_STREQ(pStart->GetChains()[0].m_Name.c_str(), "North");

  Variant("Enabled", Row("Chain [1]"))->setValue(true);
  Settle();
  // Only the ticked chain gains rows. The second keeps its three, so whether a chain is enabled is
  // decided for each one separately.
  EXPECT_EQ(Names(Row("Chain [1]")), (disabled + QStringList{"Max Angle Variation", "Max Steps"}));
  EXPECT_EQ(Names(Row("Chain [2]")), disabled);
  Variant("Max Steps", Row("Chain [1]"))->setValue(3);
  Settle();
  QtProperty* pSteps = Row("RandomChain Steps", Row("Chain [1]"));
  ASSERT_NE(pSteps, nullptr);
  EXPECT_EQ(Names(pSteps), (QStringList{"RandomChain Step [1]", "RandomChain Step [2]", "RandomChain Step [3]"}));
  EXPECT_EQ(Names(Row("RandomChain Step [2]")), (QStringList{"Random Group", "Probability"}));
  Variant("Probability", Row("RandomChain Step [2]"))->setValue(20);
  EXPECT_FLOAT_EQ(pStart->GetChains()[0].m_Steps[1].m_SpawnProbability, 0.2f);

  // At most 100 steps.
  Variant("Max Steps", Row("Chain [1]"))->setValue(5000);
  Settle();
  // The typed 5000 is cut to 100 before the list is resized. Each step has rows of its own, so
  // this limit also bounds the size of the rebuilt pane.
  EXPECT_EQ(pStart->GetChains()[0].m_Steps.size(), 100u);
  Variant("Chain Count")->setValue(0);
  Settle();
  EXPECT_EQ(Names(Group("Specific Information")).size(), 5);
  EXPECT_EQ(m_pPane->GetObject(), pStart);
}

// The rows that rebuild the pane, changed through their own editors as a
// person changes them: the editor that sent the change outlives it.
TEST_F(WE_PropertiesViewTest, RowsThatRebuildThePaneAreChangedThroughTheirOwnEditors) {
  auto* pStart = Make<WS_SGNodeRandomStart>(WS_TYPE_NODE_RANDOM_START);
  pStart->SetNumberOfChains(1);
  // The editors here are real widgets that get clicks and keys, so the window must be on screen
  // first, and tall enough to leave room for the rows.
  m_Host.pWindow->resize(800, 1000);
  m_Host.pWindow->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Host.pWindow.get()));
  m_pPane->ShowProperties(pStart);
  // Scrolls to the row, opens its editor and lets the event loop run, so that the editor widget
  // exists when the caller searches for it. Only the row's first item in the tree is used.
  auto edit = [this](QtProperty* pRow) {
    QtBrowserItem* pItem = m_pPane->items(pRow).front();
    m_pPane->treeWidget()->scrollToItem(m_pPane->treeItem(pItem));
    m_pPane->editItem(pItem);
    Settle();
  };

  edit(Row("Enabled", Row("Chain [1]")));
  // The tree places an open editor as a child of its viewport, so the search starts there and not
  // at the pane.
  auto* pCheck = m_pPane->treeWidget()->viewport()->findChild<QCheckBox*>();
  ASSERT_NE(pCheck, nullptr);
  // The click changes a row that rebuilds the pane while the check box is still sending its
  // signal. If the rebuild ran at once, it would destroy the sender in the middle of that signal.
  // After Settle the pointer is stale and must not be used.
  pCheck->click();
  Settle();
  EXPECT_TRUE(pStart->GetChains()[0].m_Enabled);
  EXPECT_NE(Row("Max Steps", Row("Chain [1]")), nullptr);

  edit(Row("Max Steps", Row("Chain [1]")));
  auto* pSpin = m_pPane->treeWidget()->viewport()->findChild<QSpinBox*>();
  ASSERT_NE(pSpin, nullptr);
  // Selecting the old number makes the typed digits replace it. Otherwise "12" would be added to
  // what is already there.
  pSpin->selectAll();
  QTest::keyClicks(pSpin, QStringLiteral("12"));
  EXPECT_TRUE(pStart->GetChains()[0].m_Steps.empty()) << "nothing is taken before Return";
  QTest::keyClick(pSpin, Qt::Key_Return);
  Settle();
  EXPECT_EQ(pStart->GetChains()[0].m_Steps.size(), 12u);
  ASSERT_NE(Row("RandomChain Steps"), nullptr);
  EXPECT_EQ(Row("RandomChain Steps")->subProperties().size(), 12);
  EXPECT_EQ(m_pPane->GetObject(), pStart);
}

// --- trigger nodes --------------------------------------------------------------

namespace {

// Responses are keyed by the hash of a message's name, so the tests pass the same text here and to
// WS_MessageHash.
RT_Message TriggerMessage(const char* pszName) {
  RT_Message message;
  message.SetName(pszName);
  return message;
}

// Answers the next file dialog with a path, or cancels it.
class ParticleChooserAnswer {
 public:
  // A modal dialog blocks the code that opened it but runs an event loop of its own. The timer
  // keeps firing in that loop, looks for the dialog every 10 ms and answers it from inside.
  explicit ParticleChooserAnswer(const QString& path) : m_Path(path) {
    m_Timer.setInterval(10);
    QObject::connect(&m_Timer, &QTimer::timeout, [this] {
      auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!pDialog) return;
      // Stopped before answering, so that a later tick cannot answer the same dialog again or
      // catch another one.
      m_Timer.stop();
      m_Caption = pDialog->windowTitle();
      m_Filters = pDialog->nameFilters();
      if (m_Path.isEmpty()) {
        pDialog->reject();
      } else {
        // The name field is found by the object name Qt gives it inside its own dialog, so this
        // needs Qt's dialog and not one drawn by the platform.
        auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        pName->setText(m_Path);
        // The cast is needed because accept is protected in QFileDialog but public in QDialog. The
        // call is virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(pDialog)->accept();
      }
      m_bAnswered = true;
    });
    m_Timer.start();
  }
  bool m_bAnswered = false;
  QString m_Caption;
  QStringList m_Filters;

 private:
  QString m_Path;
  // The timer is a member so that it ends together with this object. Its callback holds the
  // object's address and must not fire afterwards.
  QTimer m_Timer;
};

}  // namespace

TEST_F(WE_PropertiesViewTest, AParticleFileChosenAnywhereIsStoredByItsBaseName) {
  // Folders are dropped, the name is cut at its first dot and ".txt" is added: "smoke.big.txt"
  // gives "smoke" and then "smoke.txt". If nothing stands before the first dot, as in ".hidden",
  // the result is empty and no bare ".txt" is stored.
  struct Case {
    const char* pszChosen;
    const char* pszStored;
  } const cases[] = {{"/any/where/smoke.big.txt", "smoke.txt"}, {"C:/fx/fire.txt", "fire.txt"},
                     {"spark", "spark.txt"},                   {"", ""},
                     {"/fx/.hidden", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(WE_TriggerSheets::ParticleFileName(QString::fromUtf8(c.pszChosen)), QString::fromUtf8(c.pszStored))
        << c.pszChosen;

  auto* pParticle = Make<WS_RSGNodeParticle>(WS_TYPE_NODE_PARTICLE);
  pParticle->GetIdleParticleEvent().m_Filename = "idle.txt";
  pParticle->AddRTMessage(TriggerMessage("Boom"));
  // The message gets a response before the pane is shown, so "Boom" appears already ticked, with
  // its rows below it.
  pParticle->AddResponse(WS_MessageHash("Boom"));
  m_pPane->ShowProperties(pParticle);
  EXPECT_EQ(Names(Group("Specific Information")),
            (QStringList{"Idle Particle Filename", "Select Particle File:", "Boom"}));
  EXPECT_EQ(Names(Row("Boom")), (QStringList{"Particle Filename", "Select Particle File:"}));
  // A message's file leaves the idle one.
  Variant("Particle Filename", Row("Boom"))->setValue(QStringLiteral("bang.txt"));
  EXPECT_EQ(pParticle->GetParticleActions()[WS_MessageHash("Boom")].m_Filename, "bang.txt");
  EXPECT_EQ(pParticle->GetIdleParticleEvent().m_Filename, "idle.txt");

  // The two dots are deliberate: the stored name must differ from the chosen one, which shows that
  // the choice goes through ParticleFileName.
  const fs::path chosen = m_Root / "smoke.big.txt";
  std::ofstream(chosen) << "File = smoke.xml\n";
  {
    // The answer has to be waiting before the action runs, because a modal dialog would hold up
    // the lines after it.
    ParticleChooserAnswer answer(QString::fromStdString(chosen.string()));
    m_pPane->RunPropertyAction(Row("Select Particle File:"));
    // Waits at most 300 times 10 ms, about three seconds, so a dialog that never opens fails the
    // check below and does not hang the test.
    for (int i = 0; i < 300 && !answer.m_bAnswered; ++i) QTest::qWait(10);
    Settle();
    ASSERT_TRUE(answer.m_bAnswered);
    EXPECT_EQ(answer.m_Caption, QStringLiteral("Open Particle"));
    EXPECT_EQ(answer.m_Filters, QStringList{"Particle Files (*.txt)"});
  }
  EXPECT_EQ(pParticle->GetIdleParticleEvent().m_Filename, "smoke.txt");
  EXPECT_EQ(Row("Idle Particle Filename")->valueText(), QStringLiteral("smoke.txt"));
  {
    // The braces matter: with round brackets this would declare a function taking a QString
    // function, and no object would be made. The empty path selects the cancel branch.
    ParticleChooserAnswer cancel{QString()};
    m_pPane->RunPropertyAction(Row("Select Particle File:"));
    for (int i = 0; i < 300 && !cancel.m_bAnswered; ++i) QTest::qWait(10);
    Settle();
    ASSERT_TRUE(cancel.m_bAnswered);
  }
  EXPECT_EQ(pParticle->GetIdleParticleEvent().m_Filename, "smoke.txt") << "a cancelled choice keeps the name";
}

TEST_F(WE_PropertiesViewTest, TickingAMessageShowsTheResponsesRowsAndUntickingRemovesThem) {
  auto* pSound = Make<WS_RSGNodeSound>(WS_TYPE_NODE_SOUND);
  pSound->AddRTMessage(TriggerMessage("Open"));
  pSound->AddRTMessage(TriggerMessage("Close"));
  m_pPane->ShowProperties(pSound);
  EXPECT_EQ(Names(Group("Specific Information")), (QStringList{"Idle Sound Name", "Pad Index", "Open", "Close"}));
  EXPECT_TRUE(Names(Row("Close")).isEmpty());
  // A message's row is itself a tick box. Ticking it adds a response to the node, and the rebuild
  // then puts the response's rows below it.
  Variant("Close")->setValue(true);
  Settle();
  EXPECT_TRUE(pSound->HasResponse(WS_MessageHash("Close")));
  EXPECT_EQ(Names(Row("Close")), (QStringList{"Sound Name", "Pad Index"}));
  EXPECT_TRUE(Names(Row("Open")).isEmpty());
  Variant("Sound Name", Row("Close"))->setValue(QStringLiteral("door_shut"));
  // "Pad Index" also exists for the idle sound, so the row is looked up below "Close". The idle
  // value is checked afterwards to have kept its -1.
  Variant("Pad Index", Row("Close"))->setValue(4);
  EXPECT_EQ(pSound->GetSoundActions().at(WS_MessageHash("Close")).m_soundName, "door_shut");
  EXPECT_EQ(pSound->GetSoundActions().at(WS_MessageHash("Close")).m_PadIndex, 4);
  EXPECT_EQ(pSound->GetIdleSoundEvent().m_PadIndex, -1);
  Variant("Close")->setValue(false);
  Settle();
  EXPECT_FALSE(pSound->HasResponse(WS_MessageHash("Close")));
  EXPECT_TRUE(Names(Row("Close")).isEmpty());

  // A text node lists its messages without rows below them.
  auto* pText = Make<WS_RSGNodeText>(WS_TYPE_NODE_TEXT);
  pText->SetText("Hello");
  pText->AddRTMessage(TriggerMessage("Show"));
  m_pPane->ShowProperties(pText);
  EXPECT_EQ(Names(Group("Specific Information")), (QStringList{"Text", "Show"}));
  Variant("Show")->setValue(true);
  Settle();
  // The box is ticked, yet no rows appear: for a text node a response has nothing to set.
  EXPECT_TRUE(Names(Row("Show")).isEmpty());
  Variant("Text")->setValue(QStringLiteral("Bye"));
  EXPECT_EQ(pText->GetText(), "Bye");
}

TEST_F(WE_PropertiesViewTest, AnEngineObjectWithoutItsObjectShowsFourRowsAndItsButtonLoadsIt) {
  auto* pObject = Make<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT);
  // The message is there from the start but gets no row while the engine object is not loaded,
  // which is why the expected list below has only four entries.
  pObject->AddRTMessage(TriggerMessage("Hit"));
  m_pPane->ShowProperties(pObject);
  const QStringList unloaded = {"Is Visible", "Collidable", "QEB Filename", "Initialise QEB Object"};
  EXPECT_EQ(Names(Group("Specific Information")), unloaded);
  Variant("QEB Filename")->setValue(QStringLiteral("meshes/none.qeb"));
  EXPECT_EQ(pObject->GetFilename(), "meshes/none.qeb");
  EXPECT_EQ(pObject->GetInstance(), nullptr) << "the file is not loaded by naming it";
  Variant("Collidable")->setValue(true);
  EXPECT_TRUE(pObject->IsCollidable());
  // The button loads from the file name; a file that gives no object keeps
  // the four rows.
  m_pPane->RunPropertyAction(Row("Initialise QEB Object"));
  Settle();
  EXPECT_FALSE(pObject->IsValidState());
  EXPECT_EQ(Names(Group("Specific Information")), unloaded);
}

namespace {

// The engine's resources with one mesh, "Lamp", whose clips are "Base",
// "Jump" and "Walk", and the layer the editor draws engine objects of the
// middle tier on.
struct LampMeshes {
  // The order counts: the classes and the mesh pool are set up before the manager starts, and the
  // layer and the mesh are added to the running one. The layers are renumbered after the new one
  // joins them.
  LampMeshes() {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 2);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName("FWDP_Transparent:WS_RenderGeometry_GameMID");
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    pMesh = BaseMeshTestClipMesh("Lamp");
    scope.pGrm->RegisterDescriptor(pMesh);
  }
  // Members are destroyed in reverse order, so the mesh pointer lets go first and the resource
  // manager's scope ends after it. Swapping the two would reverse that.
  xrmtest::GrmTestScope scope;
  QebPtr<XMeshDescriptor> pMesh;
};

}  // namespace

TEST_F(WE_PropertiesViewTest, ALoadedEngineObjectShowsItsScaleAnimationsAndResponses) {
  LampMeshes meshes;
  auto* pObject = Make<WS_RSGNodeQEBObject>(WS_TYPE_NODE_QEB_OBJECT);
  // The tier and the file name must match what LampMeshes provides: the layer for the middle tier
  // and the mesh called "Lamp". Otherwise the button would have nothing to load or draw on.
  pObject->SetTier(WS_TIER_MID);
  pObject->SetFilename("Lamp");
  pObject->AddRTMessage(TriggerMessage("Hit"));
  pObject->AddRTMessage(TriggerMessage("Miss"));
  pObject->AddResponse(WS_MessageHash("Hit"));
  pObject->GetIdleAnimation().m_QEBAnimationName = "Walk";
  m_pPane->ShowProperties(pObject);
  m_pPane->RunPropertyAction(Row("Initialise QEB Object"));
  Settle();
  ASSERT_NE(pObject->GetInstance(), nullptr);
  EXPECT_EQ(Names(Group("Specific Information")),
            (QStringList{"Is Visible", "Collidable", "QEB Filename", "Initialise QEB Object", "Qeb Scale",
                         "Idle Animation", "Environmental Influence", "Hit", "Miss"}));
  EXPECT_EQ(Names(Row("Hit")),
            (QStringList{"Animation", "Detach from father", "Compute gravity for animation", "Gravity Acc Mult"}));
  EXPECT_TRUE(Names(Row("Miss")).isEmpty());
  // The expected list is built from the object's own order with an empty entry in front, so an
  // animation's place in the drop-down is its index plus one.
  QStringList animations{QString()};
  for (uint32_t i = 0; i < pObject->GetAnimationCount(); ++i)
    animations.append(QString::fromStdString(pObject->GetAnimationName(i)));
  QtProperty* pIdle = Row("Idle Animation");
  EXPECT_EQ(m_pPane->GetEnumManager().enumNames(pIdle), animations);
  EXPECT_EQ(pIdle->valueText(), QStringLiteral("Walk"));
  m_pPane->GetEnumManager().setValue(pIdle, 0);
  EXPECT_EQ(pObject->GetIdleAnimation().m_QEBAnimationName, "");

  const int iJump = pObject->FindAnimation("Jump");
  ASSERT_GE(iJump, 0);
  // The added one skips the empty entry at the top. FindAnimation gives a plain index, and the
  // check above rules out a negative one for an animation that is not found.
  m_pPane->GetEnumManager().setValue(Row("Animation", Row("Hit")), iJump + 1);
  Variant("Gravity Acc Mult", Row("Hit"))->setValue(2.5);
  Variant("Detach from father", Row("Hit"))->setValue(true);
  const WS_QebEventDef* pResponse = pObject->FindResponse(WS_MessageHash("Hit"));
  ASSERT_NE(pResponse, nullptr);
  EXPECT_EQ(pResponse->m_QEBAnimationName, "Jump");
  EXPECT_FLOAT_EQ(pResponse->m_fGravityMultiplier, 2.5f);
  EXPECT_TRUE(pResponse->m_bDetachFromFatherNode);
  Variant("Qeb Scale")->setValue(QPointF(2.0, 3.0));
  EXPECT_FLOAT_EQ(pObject->GetQEBObjectScale().x, 2.0f);
  EXPECT_FLOAT_EQ(pObject->GetQEBObjectScale().y, 3.0f);
  // The row edits only x and y. The depth scale has to keep its value of 1.
  EXPECT_FLOAT_EQ(pObject->GetQEBObjectScale().z, 1.0f);
  Variant("Environmental Influence")->setValue(true);
  EXPECT_TRUE(pObject->IsEnvironmentalInfluenceOnIdle());
  m_pPane->ShowProperties(nullptr);
  // The node belongs to the graph and outlives this test's body, while the meshes end with it. The
  // pane is emptied and the instance released first, so that nothing refers to a mesh whose
  // manager has gone.
  pObject->ReleaseInstance();
}
