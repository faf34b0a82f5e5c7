// The resource pane over a real world resource manager and editor window:
// the tree a prime builds (node kinds, themes, groups, entries), the
// selection kept over a prime, the confirmed deletion with the random-group
// refusal and the read-only resource list, drops onto the pane, and drags
// from it into the 3-D view.
#include "editor/WE_ResourceTreeView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_PropertiesView.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_PaneFixture.h"

namespace {

namespace fs = std::filesystem;

// Checks the resource pane from the outside, by the texts, flags and selection of its tree, and
// follows the effects into the properties pane, the 3-D view, the scene graph and the list file. A
// test registers resources with Make, calls Prime to build the tree from them, and finds items by
// their text. Make alone does not show anything, and a prime replaces the items, so an item
// pointer must be looked up again after it. The manager is a singleton shared by all these parts.
class WE_ResourceTreeViewTest : public wetest::PaneFixture {
 protected:
  WE_ResourceTreeViewTest() : PaneFixture("we_resource_tree_view_test") {
    m_pView = new WE_EditorView(m_Host.pWindow.get(), nullptr);
    // The view is handed to the window before the docks are created, and the two panes are fetched
    // only after that, when they exist.
    m_Host.pWindow->SetGLView(m_pView);
    // Keeps the view from opening a modal box that no answerer would close.
    m_pView->SetShowsMessageBoxes(false);
    m_Host.pWindow->CreateDocks();
    m_pPane = qobject_cast<WE_ResourceTreeView*>(m_Host.pWindow->GetResourceView());
    m_pProperties = qobject_cast<WE_PropertiesView*>(m_Host.pWindow->GetPropertiesView());
  }
  // The caller picks the index, so the entry's text is known in advance: index 3 shows as [0003].
  // The path is only a name here, no file is made for it. Without a theme the resource lands in
  // the shared group.
  static WSRM_Resource* Make(uint16_t uType, uint16_t uIndex, const char* pszPath, XID themeID = XID()) {
    WSRM_Resource* pResource = WSRM_System::GetInstance()->CreateResource(XID(uType, uIndex).ToU32(), pszPath);
    EXPECT_NE(pResource, nullptr) << pszPath;
    if (pResource) pResource->SetThemeID(themeID);
    return pResource;
  }
  // A null item gives an empty list, so a missing item shows up as a failed comparison, not as a
  // crash.
  static QStringList Texts(const QTreeWidgetItem* pItem) {
    QStringList texts;
    for (int i = 0; pItem && i < pItem->childCount(); ++i) texts.append(pItem->child(i)->text(0));
    return texts;
  }
  // Returns the item only if the text occurs exactly once in the whole tree; none or several both
  // give null. Texts that repeat under each theme, such as the group names, therefore need
  // Group().
  QTreeWidgetItem* Find(const QString& text) const {
    const QList<QTreeWidgetItem*> found = m_pPane->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.size() == 1 ? found.front() : nullptr;
  }
  QTreeWidgetItem* Themes() const { return Find(QStringLiteral("Gui.HowToPlay.Themes")); }
  // Looks among the direct children of one theme, where 0 is the shared one. child() gives null
  // for an index out of range, which the loop condition catches, but the tree must have been
  // primed for Themes() to exist.
  QTreeWidgetItem* Group(int iTheme, const char* pszGroup) const {
    QTreeWidgetItem* pTheme = Themes()->child(iTheme);
    for (int i = 0; pTheme && i < pTheme->childCount(); ++i)
      if (pTheme->child(i)->text(0) == QLatin1String(pszGroup)) return pTheme->child(i);
    return nullptr;
  }

  WE_EditorView* m_pView = nullptr;
  WE_ResourceTreeView* m_pPane = nullptr;
  WE_PropertiesView* m_pProperties = nullptr;
};

// In the order of the tree, as the lists are compared as a whole.
const QStringList kGroups = {"Editor.Themes.Textures",     "Editor.Themes.Land",       "Editor.Themes.Sub Land",
                             "Editor.Themes.Dressing",     "Editor.Themes.Decal",      "Editor.Themes.Layers",
                             "Editor.Themes.Buildings",    "Editor.Themes.WorldSeeds", "Editor.Themes.Conglomerates",
                             "Editor.Themes.RandomGroups"};

}  // namespace

TEST_F(WE_ResourceTreeViewTest, APrimeListsTheNodeKindsAndEachThemesResourcesInTheirGroups) {
  ASSERT_NE(m_pPane, nullptr);
  EXPECT_EQ(m_pPane->objectName(), QStringLiteral("ResourceTree_Widget"));
  WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
  // The index that AddTheme returns is the key for GetTheme below.
  const uint32_t uBeach = themes.AddTheme("beach");
  // A name far beyond any fixed buffer keeps its whole key.
  const std::string strLong(100, 'x');
  themes.AddTheme(strLong.c_str());
  const XID beachID = themes.GetTheme(uBeach)->GetID();
  // Lies in a land folder but is a texture, and is expected under Textures further down: the group
  // follows the type in the id, not the path.
  Make(RM_TYPE_TEXTURE, 3, "root:/UIData/land/rock.png");
  Make(RM_TYPE_PREFAB_BUILDING, 7, "root:/UIData/themes/beach/buildings/hut.bld", beachID);
  Make(RM_TYPE_PREFAB_DRESSING, 9, "root:/UIData/themes/beach/dressing/palm.drs", beachID);
  Make(RM_TYPE_PREFAB_WORLD, 4, "root:/UIData/themes/beach/world.wld", beachID);  // not a listed kind
  m_pPane->Prime();

  QTreeWidgetItem* pRoot = m_pPane->GetRootItem();
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(pRoot->text(0), QStringLiteral("Editor.Resources"));
  EXPECT_TRUE(pRoot->font(0).bold());
  // Qt's item flags as a sum: 1 selectable, 8 drop enabled and 32 enabled make 41.
  EXPECT_EQ(static_cast<int>(pRoot->flags()), 41);
  EXPECT_EQ(Texts(pRoot), (QStringList{"Editor.NodeTypes", "Gui.HowToPlay.Themes"}));
  QTreeWidgetItem* pKinds = pRoot->child(0);
  // 33 is 1 and 32, selectable and enabled, with neither drag nor drop.
  EXPECT_EQ(static_cast<int>(pKinds->flags()), 33);
  EXPECT_TRUE(pRoot->isExpanded());
  EXPECT_TRUE(pKinds->isExpanded());
  const std::pair<const char*, uint16_t> kinds[] = {
      {"Editor.Placement", WS_TYPE_NODE_PLACEMENT},          {"Editor.NodeTypes.Branch", WS_TYPE_NODE_BRANCH},
      {"Editor.NodeTypes.Layer", WS_TYPE_NODE_LAYER},        {"Editor.NodeTypes.Group", WS_TYPE_NODE_GROUP},
      {"Editor.NodeTypes.Dressing", WS_TYPE_NODE_DRESSING},  {"Editor.NodeTypes.Decal", WS_TYPE_NODE_DECAL},
      {"Editor.NodeTypes.Exclusion", WS_TYPE_NODE_EXCLUSION}, {"Editor.NodeTypes.Random", WS_TYPE_NODE_RANDOM},
      {"Editor.NodeTypes.RandomStart", WS_TYPE_NODE_RANDOM_START},
      {"Editor.NodeTypes.Trigger", WS_TYPE_NODE_TRIGGER},    {"Editor.NodeTypes.Particle", WS_TYPE_NODE_PARTICLE},
      {"Editor.NodeTypes.Sound", WS_TYPE_NODE_SOUND},        {"Editor.NodeTypes.QebObject", WS_TYPE_NODE_QEB_OBJECT},
      {"Editor.NodeTypes.Text", WS_TYPE_NODE_TEXT}};
  // Fatal, so the loop does not run over children that are missing.
  ASSERT_EQ(pKinds->childCount(), 14);
  for (int i = 0; i < 14; ++i) {
    // Tree items are not QObjects, so the cast has to be a dynamic_cast.
    const auto* pItem = dynamic_cast<const WE_BaseTreeItem*>(pKinds->child(i));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(pItem->text(0), QLatin1String(kinds[i].first));
    ASSERT_NE(pItem->GetID(), nullptr);
    // Node kinds have no resource behind them; their id carries the node type and the fixed index
    // 1.
    EXPECT_EQ(pItem->GetID()->ToU32(), XID(kinds[i].second, 1).ToU32()) << kinds[i].first;
    // 45 adds 4, drag enabled, to the root's 41, since these entries can be pulled into the view.
    EXPECT_EQ(static_cast<int>(pItem->flags()), 45);
    EXPECT_FALSE(pItem->icon(0).isNull());
  }

  // Slot 0 is the shared group; then the themes in index order.
  EXPECT_EQ(Texts(Themes()), (QStringList{"Gui.Theme.Name.Shared", "Gui.Theme.Name.Beach",
                                          QStringLiteral("Gui.Theme.Name.X") + QString(99, 'x')}));
  EXPECT_EQ(static_cast<int>(Themes()->child(1)->flags()), 33);
  // All ten groups appear under every theme, even under the long-named one that has no resources.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Texts(Themes()->child(i)), kGroups);
  // The index is padded to four digits and the folders of the path are left out.
  EXPECT_EQ(Texts(Group(0, "Editor.Themes.Textures")), QStringList{"[0003] --> rock.png"});
  EXPECT_EQ(Texts(Group(1, "Editor.Themes.Buildings")), QStringList{"[0007] --> hut.bld"});
  EXPECT_EQ(Texts(Group(1, "Editor.Themes.Dressing")), QStringList{"[0009] --> palm.drs"});
  EXPECT_EQ(static_cast<int>(Group(1, "Editor.Themes.Buildings")->child(0)->flags()), 45);
  int iEntries = 0;
  // Adds up the entries of all thirty groups. Four resources were made and three are expected: the
  // world is not listed, and none of the others appears twice.
  for (int t = 0; t < 3; ++t)
    for (const QString& group : kGroups) iEntries += Group(t, group.toLatin1().constData())->childCount();
  EXPECT_EQ(iEntries, 3);
}

TEST_F(WE_ResourceTreeViewTest, APrimeKeepsTheSelectionOrTakesTheGivenOne) {
  WSRM_Resource* pRock = Make(RM_TYPE_TEXTURE, 3, "root:/UIData/land/rock.png");
  WSRM_Resource* pSand = Make(RM_TYPE_TEXTURE, 5, "root:/UIData/land/sand.png");
  // Shown with a real size, because the check on the visible area further down needs a laid-out
  // viewport.
  m_pPane->resize(300, 200);
  m_pPane->show();
  m_pPane->Prime();
  // Closed while nothing is selected, so the expansion seen later is the work of the restored
  // selection.
  EXPECT_FALSE(Themes()->isExpanded());
  Find(QStringLiteral("[0003] --> rock.png"))->setSelected(true);
  // The selection signal is handled at once, with no pass of the event loop.
  EXPECT_EQ(m_pProperties->GetObject(), pRock);
  m_pPane->Prime();
  // Found anew, as the item selected before belonged to the old tree.
  QTreeWidgetItem* pRock2 = Find(QStringLiteral("[0003] --> rock.png"));
  ASSERT_NE(pRock2, nullptr);
  EXPECT_EQ(m_pPane->selectedItems(), QList<QTreeWidgetItem*>{pRock2});
  EXPECT_TRUE(Themes()->isExpanded());
  EXPECT_TRUE(pRock2->parent()->isExpanded());
  // Layout and scrolling may be delayed in an item view, so pending events run before the position
  // is measured.
  QCoreApplication::processEvents();
  // Touching the viewport is enough; the row may be partly cut off.
  EXPECT_TRUE(m_pPane->viewport()->rect().intersects(m_pPane->visualItemRect(pRock2)));
  // A list decides alone.
  const QList<XIDFull> ids{pSand->GetID()};
  // The rock is still selected at this point and is not in the list, so a single selected item
  // proves that the list replaces the old selection instead of adding to it.
  m_pPane->Prime(&ids);
  ASSERT_EQ(m_pPane->selectedItems().size(), 1);
  EXPECT_EQ(m_pPane->selectedItems().front()->text(0), QStringLiteral("[0005] --> sand.png"));
  EXPECT_EQ(m_pProperties->GetObject(), pSand);
  // A heading leaves the object pane as it was.
  m_pPane->clearSelection();
  Find(QStringLiteral("Editor.NodeTypes"))->setSelected(true);
  EXPECT_EQ(m_pProperties->GetObject(), pSand);
}

TEST_F(WE_ResourceTreeViewTest, DeletingAsksFirstRefusesRandomGroupsAndSavesTheList) {
  WSRM_Resource* pRock = Make(RM_TYPE_TEXTURE, 3, "root:/UIData/land/rock.png");
  Make(RM_TYPE_PREFAB_RANDOM_GROUP, 4, "root:/UIData/themes/shared/randomgroups/trees.rgr");
  Make(RM_TYPE_PREFAB_DRESSING, 6, "root:/UIData/themes/shared/dressing/bush.drs");
  m_pPane->Prime();
  // Selects exactly the given entries. Each text must match one item, since the result of Find is
  // used without a check.
  auto select = [&](std::initializer_list<const char*> texts) {
    m_pPane->clearSelection();
    for (const char* pszText : texts) Find(QString::fromLatin1(pszText))->setSelected(true);
  };
  select({"[0003] --> rock.png"});
  ASSERT_EQ(m_pProperties->GetObject(), pRock);
  {
    // Cancel, from the key and from the action: nothing goes.
    wetest::BoxAnswerer cancel(QMessageBox::Cancel);
    // The key press is delivered and the box answered before keyClick returns, so the next line
    // starts with the first question settled.
    QTest::keyClick(m_pPane, Qt::Key_Delete);
    m_pPane->GetDeleteAction()->trigger();
    // One question for each way in, and no other box.
    EXPECT_EQ(cancel.Texts(), (std::vector<std::string>(2, "Editor.Delete.Confirm.Message")));
    EXPECT_NE(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_TEXTURE, 3).ToU32()), nullptr);
  }
  // The texture goes, the random group is refused, the prefab after it stays.
  select({"[0003] --> rock.png", "[0004] --> trees.rgr", "[0006] --> bush.drs"});
  wetest::LogLines log("WE_ResourceTreeView::Apply");
  // Stays in scope to the end of the test, so it also answers whatever the later deletions ask.
  wetest::BoxAnswerer ok(QMessageBox::Ok);
  QTest::keyClick(m_pPane, Qt::Key_Delete);
  // The order shows that the refusal comes during the deletion, after the user has agreed.
  EXPECT_EQ(ok.Texts(), (std::vector<std::string>{"Editor.Delete.Confirm.Message", "Editor.Error.DeleteRandomGroup"}));
  EXPECT_EQ(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_TEXTURE, 3).ToU32()), nullptr);
  EXPECT_NE(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_PREFAB_RANDOM_GROUP, 4).ToU32()), nullptr);
  EXPECT_NE(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_PREFAB_DRESSING, 6).ToU32()), nullptr);
  // The object pane let go of the texture before it was destroyed, and
  // shows what stays selected.
  EXPECT_EQ(m_pProperties->GetObject(),
            WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_PREFAB_RANDOM_GROUP, 4).ToU32()));
  // The tree is brought up to date even though the run ended early at the random group.
  EXPECT_EQ(Find(QStringLiteral("[0003] --> rock.png")), nullptr);
  // One save for the whole run, made in spite of the refusal, because the texture is already gone
  // and the list must say so.
  ASSERT_EQ(log.m_Lines.size(), 1);
  EXPECT_TRUE(log.m_Lines.front().startsWith(QStringLiteral("Success! List saved to: ")));
  const std::string strList = ListText();
  // Read from the file, so it covers what was written and not just what the manager holds.
  EXPECT_EQ(strList.find("rock.png"), std::string::npos) << strList;
  EXPECT_NE(strList.find("bush.drs"), std::string::npos) << strList;
  // Headings alone delete nothing and still save the list.
  select({"Editor.NodeTypes", "Editor.Placement"});
  m_pPane->DeleteSelected();
  // The collector keeps its lines, so 2 means one more save than before.
  EXPECT_EQ(log.m_Lines.size(), 2);
  // The one shown resource deleted: the pane is empty.
  select({"[0006] --> bush.drs"});
  // Makes sure something is shown first; otherwise the null check at the end would prove nothing.
  ASSERT_NE(m_pProperties->GetObject(), nullptr);
  m_pPane->DeleteSelected();
  EXPECT_EQ(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_PREFAB_DRESSING, 6).ToU32()), nullptr);
  EXPECT_EQ(m_pProperties->GetObject(), nullptr);
}

TEST_F(WE_ResourceTreeViewTest, AReadOnlyListAsksToRetryFromTheEventLoop) {
  Make(RM_TYPE_TEXTURE, 3, "root:/UIData/land/rock.png");
  m_pPane->Prime();
  Find(QStringLiteral("[0003] --> rock.png"))->setSelected(true);
  // Made read-only after the prime, with the entry already selected, so only the deletion meets
  // it.
  fs::permissions(List(), fs::perms::owner_read);
  {
    wetest::BoxAnswerer retry(QMessageBox::Retry);
    m_pPane->DeleteSelected();
    // A single box although the answer was Retry: the next try is left to the event loop. Asking
    // again in place would never end here, as the file stays read-only and the answer stays the
    // same.
    ASSERT_EQ(retry.Texts().size(), 1u);
    EXPECT_EQ(retry.Texts()[0], "Editor.Delete.ResourceNotWritable");
    // The list is checked before anything is destroyed, so a resource is not lost while its entry
    // stays in the file.
    EXPECT_NE(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_TEXTURE, 3).ToU32()), nullptr);
  }
  // Retry asks again once the event loop ran; this time the file can be
  // written, so the deletion goes through.
  fs::permissions(List(), fs::perms::owner_read | fs::perms::owner_write);
  // One pass is enough to run the waiting retry. The selection made before is still what gets
  // deleted.
  QCoreApplication::processEvents();
  EXPECT_EQ(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_TEXTURE, 3).ToU32()), nullptr);
  // Cancel ends it.
  Make(RM_TYPE_TEXTURE, 5, "root:/UIData/land/sand.png");
  m_pPane->Prime();
  Find(QStringLiteral("[0005] --> sand.png"))->setSelected(true);
  fs::permissions(List(), fs::perms::owner_read);
  wetest::BoxAnswerer cancel(QMessageBox::Cancel);
  m_pPane->DeleteSelected();
  // Gives a retry queued by mistake the chance to show itself as a second box before the count is
  // taken.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(cancel.Texts().size(), 1u);
  EXPECT_NE(WSRM_System::GetInstance()->GetResourceByID(XID(RM_TYPE_TEXTURE, 5).ToU32()), nullptr);
}

TEST_F(WE_ResourceTreeViewTest, NothingDropsOntoThePaneAndItsEntriesDropIntoTheThreeDView) {
  WSRM_Resource* pRock = Make(RM_TYPE_TEXTURE, 3, "root:/UIData/land/rock.png");
  // Gives the items real positions, as the drop below is aimed at the centre of the root's row.
  m_pPane->resize(300, 400);
  m_pPane->show();
  m_pPane->Prime();
  const QStringList before = Texts(m_pPane->GetRootItem());
  // Lives on the stack and must outlast the event, which only points to it; sendEvent delivers at
  // once, so it does.
  QMimeData mime;
  mime.setText(QStringLiteral("anything"));
  // Aimed at the root, whose flags allow drops, so the flags alone would not turn this one away.
  QDropEvent drop(m_pPane->visualItemRect(m_pPane->GetRootItem()).center(), Qt::MoveAction, &mime, Qt::LeftButton,
                  Qt::NoModifier);
  // Goes to the viewport, where an item view receives its drops, and not to the pane itself.
  QCoreApplication::sendEvent(m_pPane->viewport(), &drop);
  EXPECT_EQ(Texts(m_pPane->GetRootItem()), before);

  // Only a drag from the pane counts, and it carries the pane's current entry.
  QTreeWidgetItem* pPlacement = Find(QStringLiteral("Editor.Placement"));
  // The drag goes by the current item, not by the selection.
  m_pPane->setCurrentItem(pPlacement);
  EXPECT_EQ(m_pView->DraggedResourceItem(m_pPane), pPlacement);
  // The source decides: without one, or with the window instead of the pane, there is no item,
  // although the current entry is still set.
  EXPECT_EQ(m_pView->DraggedResourceItem(nullptr), nullptr);
  EXPECT_EQ(m_pView->DraggedResourceItem(m_Host.pWindow.get()), nullptr);
  {
    wetest::LogLines log("WE_EditorView::dragEnterEvent");
    EXPECT_FALSE(m_pView->AcceptsDragFrom(m_Host.pWindow.get()));
    EXPECT_FALSE(m_pView->AcceptsDragFrom(nullptr));
    EXPECT_TRUE(m_pView->AcceptsDragFrom(m_pPane));
    // Three calls and one line, so the two refused sources log nothing. The id is again the node
    // type with index 1.
    EXPECT_EQ(log.m_Lines, QStringList{QStringLiteral("Accepting drag from resource view! Item ID: %1")
                                           .arg(static_cast<int>(XID(WS_TYPE_NODE_PLACEMENT, 1).ToU32()))});
  }

  // The item is handed over directly, so no mouse drag has to be simulated.
  WS_SGNodeBase* pNode = m_pView->HandleResourceDrop(pPlacement, QPointF(10.0, 20.0));
  ASSERT_NE(pNode, nullptr);
  EXPECT_EQ(pNode->GetType(), WS_TYPE_NODE_PLACEMENT);
  // Looked up in the graph by its index, to show that the node was really inserted and not just
  // created.
  EXPECT_EQ(Graph()->FindNode(pNode->GetID().GetIndex()), pNode);
  // The new node is the whole selection of the view.
  EXPECT_EQ(m_pView->GetSelection().size(), 1u);
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  // A texture entry makes a texture node of that resource.
  WS_SGNodeBase* pTexture = m_pView->HandleResourceDrop(Find(QStringLiteral("[0003] --> rock.png")), QPointF());
  ASSERT_NE(pTexture, nullptr);
  EXPECT_EQ(pTexture->GetType(), WS_TYPE_NODE_TEXTURE);
  // The node keeps the id of the texture, which links it to the resource that was dropped.
  EXPECT_EQ(pTexture->GetResID().ToU32(), pRock->GetID().ToU32());
  // Headings and theme groups make nothing.
  const uint32_t uNodes = Graph()->GetNodeCount();
  EXPECT_EQ(m_pView->HandleResourceDrop(Find(QStringLiteral("Editor.NodeTypes")), QPointF()), nullptr);
  // Child 0 is the shared theme, a group without a resource of its own.
  EXPECT_EQ(m_pView->HandleResourceDrop(Themes()->child(0), QPointF()), nullptr);
  EXPECT_EQ(Graph()->GetNodeCount(), uNodes);
}
