// The prefab add dialog over a real world system and resource manager whose
// files live in the test's own folder: the form, the checks in their order
// (names that could leave the themes folder refused first), the saved
// prefab with its resource list and resource pane, a duplicate, the
// read-only list's Retry, and the scene pane opening the dialog.
#include "editor/WE_PrefabAddDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_SceneGraphView.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_PaneFixture.h"

namespace {

namespace fs = std::filesystem;

// Works the dialog through its own widgets: Fill sets the form, Ok presses the button and returns
// the texts of the message boxes that came up. What the dialog did is then read from outside it,
// in the files under the test's folder, the prefab manager's count, the resource list, the log and
// the resource pane. The constructor prepares the tables, the docks, one extra theme and one
// selected group node, and the base fixture clears the themes and the graph afterwards.
class WE_PrefabAddDialogTest : public wetest::PaneFixture {
 protected:
  WE_PrefabAddDialogTest() : PaneFixture("we_prefab_add_dialog_test") {
    // Prefab files are written under the test's folder.
    EXPECT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, m_Root.string().c_str(), false, false));
    // The base fixture leaves the docks to the derived test, and the resource and scene panes are
    // fetched from the window later on.
    m_Host.pWindow->CreateDocks();
    // Comes after the built-in "Shared" theme, so the tests find it at index 1 of the manager and
    // at row 2 of the theme box.
    WSRM_System::GetInstance()->GetThemeManager().AddTheme("beach");
    m_pNode = Graph()->CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, false);
    m_pNode->SetName("Bush");
    // The scene pane's test relies on this: once primed, the pane must show exactly one selected
    // item.
    m_pNode->SetSelected(true);
  }
  // Every file under the test's folder but the resource list.
  std::vector<std::string> Files() const {
    // Paths are relative to the test's folder. A directory walk promises no order, so callers look
    // at the first entry only when there is exactly one. The list is left out because the fixture
    // creates it, which lets an empty result mean that nothing was written.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_Root))
      if (entry.is_regular_file() && entry.path() != List()) files.push_back(entry.path().lexically_relative(m_Root).string());
    return files;
  }
  // A null theme or type picks row 0, the "Unknown" entry that stands for no choice. A name the
  // box does not hold makes findText return -1, which leaves the box with no selection at all.
  static void Fill(WE_PrefabAddDialog& dialog, const char* pszName, const char* pszDescription, const char* pszTheme,
                   const char* pszType) {
    dialog.GetNameInput()->setText(QString::fromLatin1(pszName));
    dialog.GetDescriptionInput()->setPlainText(QString::fromLatin1(pszDescription));
    dialog.GetThemeInput()->setCurrentIndex(pszTheme ? dialog.GetThemeInput()->findText(pszTheme) : 0);
    dialog.GetTypeInput()->setCurrentIndex(pszType ? dialog.GetTypeInput()->findText(pszType) : 0);
  }
  // An empty result means that no box came up. The answerer is created before the click because
  // the boxes appear while click() is still running, and it is gone once this returns, so work the
  // dialog puts off until later runs without it.
  static std::vector<std::string> Ok(WE_PrefabAddDialog& dialog, QMessageBox::StandardButton eAnswer = QMessageBox::Ok) {
    wetest::BoxAnswerer answerer(eAnswer);
    dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    return answerer.Texts();
  }

  // Not deleted by the test; the fixture empties the graph in its destructor.
  WS_SGNodeBase* m_pNode = nullptr;
};

}  // namespace

TEST_F(WE_PrefabAddDialogTest, TheFormOffersTheThemesAndTheNineTypes) {
  WE_PrefabAddDialog dialog(m_Host.pWindow.get());
  EXPECT_EQ(dialog.objectName(), QStringLiteral("WE_PrefabAddDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Prefab"));
  EXPECT_EQ(dialog.size(), QSize(571, 283));
  EXPECT_TRUE(dialog.GetDescriptionInput()->tabChangesFocus());
  const QComboBox& themes = *dialog.GetThemeInput();
  // The placeholder, "Shared" and the "beach" added by the constructor.
  ASSERT_EQ(themes.count(), 3);
  EXPECT_EQ(themes.itemText(0), QStringLiteral("Unknown Theme"));
  // Validity is what tells the placeholder from "Shared": an invalid QVariant also reads as 0
  // through toUInt, the very value "Shared" carries.
  EXPECT_FALSE(themes.itemData(0).isValid());
  EXPECT_EQ(themes.itemText(1), QStringLiteral("Shared"));
  EXPECT_EQ(themes.itemData(1).toUInt(), 0u);
  EXPECT_EQ(themes.itemText(2), QStringLiteral("beach"));
  EXPECT_EQ(themes.itemData(2).toUInt(), WSRM_System::GetInstance()->GetThemeManager().GetTheme(1)->GetID().ToU32());
  const QComboBox& types = *dialog.GetTypeInput();
  ASSERT_EQ(types.count(), 10);
  EXPECT_EQ(types.itemText(0), QStringLiteral("Unknown Type"));
  EXPECT_FALSE(types.itemData(0).isValid());
  // In the order of the box. Row 0 is the placeholder, so entry i is found at row i + 1, and its
  // data is the type's id with index 0: "Land" is entry 1, row 2.
  const std::pair<const char*, uint16_t> expected[] = {
      {"Texture", RM_TYPE_TEXTURE},           {"Land", RM_TYPE_PREFAB_LAND},       {"Sub Land", RM_TYPE_PREFAB_SUBLAND},
      {"Dressing", RM_TYPE_PREFAB_DRESSING},  {"Decal", RM_TYPE_PREFAB_DECAL},     {"Layer", RM_TYPE_PREFAB_LAYER},
      {"Buildings", RM_TYPE_PREFAB_BUILDING}, {"World Seed", RM_TYPE_PREFAB_WORLDSEED},
      {"Conglomerates", RM_TYPE_PREFAB_CONGLOMERATE}};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(types.itemText(i + 1), QLatin1String(expected[i].first));
    EXPECT_EQ(types.itemData(i + 1).toUInt(), XID(expected[i].second, 0).ToU32());
  }
  EXPECT_EQ(themes.currentIndex(), 0);
  EXPECT_EQ(types.currentIndex(), 0);
}

TEST_F(WE_PrefabAddDialogTest, TheChecksRunInOrderAndUnsafeNamesAreRefusedBeforeAnyFile) {
  struct Case {
    const char* pszName;
    const char* pszDescription;
    const char* pszTheme;
    const char* pszType;
    const char* pszMessage;
  };
  // The first row lacks everything yet expects only the name's message, which puts that check
  // first. The next six are complete but for a name holding a separator, a colon or a control
  // character, and they get the same message as an empty name. The following three each lack one
  // field. The last is fully filled in, but "Texture", though offered in the box, yields no prefab
  // file name.
  const Case cases[] = {
      {"", "", nullptr, nullptr, "You have not defined a name for the prefab - Required!"},
      {"../../escape", "d", "Shared", "Dressing", "You have not defined a name for the prefab - Required!"},
      {"a/b", "d", "Shared", "Dressing", "You have not defined a name for the prefab - Required!"},
      {"a\\b", "d", "Shared", "Dressing", "You have not defined a name for the prefab - Required!"},
      {"c:tree", "d", "Shared", "Dressing", "You have not defined a name for the prefab - Required!"},
      {"tab\there", "d", "Shared", "Dressing", "You have not defined a name for the prefab - Required!"},
      {"bell\x07", "d", "Shared", "Dressing", "You have not defined a name for the prefab - Required!"},
      {"Tree", "", "Shared", "Dressing", "You have not defined a description for the prefab - Required!"},
      {"Tree", "d", nullptr, "Dressing", "You have not defined the Theme - Required!"},
      {"Tree", "d", "Shared", nullptr, "You have not defined the Prefab Type - Required!"},
      {"Tree", "d", "Shared", "Texture", "Problem saving prefab --> Unable to create filename!"},
  };
  for (const Case& c : cases) {
    WE_PrefabAddDialog dialog(m_Host.pWindow.get());
    Fill(dialog, c.pszName, c.pszDescription, c.pszTheme, c.pszType);
    // Comparing the whole vector also proves that the dialog stops at the first failed check,
    // since a second box would add a second text.
    EXPECT_EQ(Ok(dialog), std::vector<std::string>{c.pszMessage}) << c.pszName;
    // Rejected is 0, also the result of a dialog that has not been closed yet; the name still in
    // its field shows that the input was kept.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.pszName;
    EXPECT_EQ(dialog.GetNameInput()->text(), QString::fromLatin1(c.pszName));
  }
  // Checked once after all the cases, so a file or a resource left by any one of them fails here.
  EXPECT_EQ(Files(), std::vector<std::string>{});
  EXPECT_EQ(WSRM_System::GetInstance()->GetManager(RM_TYPE_PREFAB).GetCount(), 0u);
}

TEST_F(WE_PrefabAddDialogTest, AnAcceptedPrefabIsWrittenListedAndSelectedOnce) {
  WE_PrefabAddDialog dialog(m_Host.pWindow.get());
  Fill(dialog, "Tree", "A tree", "Shared", "Dressing");
  // Collects only what is logged from here on, and only under this source name, so the two lines
  // expected below come from this one click.
  wetest::LogLines log("WE_PrefabAddDialog::Apply");
  EXPECT_EQ(Ok(dialog), std::vector<std::string>{});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<std::string> files = Files();
  // Stops the test when the count is wrong, as the lines below index the first file.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(files[0].find("shared"), std::string::npos) << files[0];
  EXPECT_NE(files[0].find("dressing"), std::string::npos) << files[0];
  EXPECT_EQ(fs::path(files[0]).filename(), "Tree.drs");
  // The first dressing prefab gets index 1, the same number the resource pane shows as [0001].
  WSRM_Resource* pPrefab = WSRM_System::GetInstance()->GetManager(RM_TYPE_PREFAB).GetByID(XID(RM_TYPE_PREFAB_DRESSING, 1).ToU32());
  ASSERT_NE(pPrefab, nullptr);
  EXPECT_NE(ListText().find("Tree.drs"), std::string::npos) << ListText();
  ASSERT_EQ(log.m_Lines.size(), 2);
  EXPECT_EQ(log.m_Lines[0], QStringLiteral("Prefab with name \"Tree\" successully created in system."));
  EXPECT_TRUE(log.m_Lines[1].startsWith(QStringLiteral("Success! List saved to: ")));
  auto* pResources = qobject_cast<WE_ResourceTreeView*>(m_Host.pWindow->GetResourceView());
  ASSERT_NE(pResources, nullptr);
  ASSERT_EQ(pResources->selectedItems().size(), 1);
  EXPECT_EQ(pResources->GetResource(pResources->selectedItems().front()), pPrefab);
  EXPECT_EQ(pResources->selectedItems().front()->text(0), QStringLiteral("[0001] --> Tree.drs"));

  // The same name, theme and type again: refused with the full file name.
  WE_PrefabAddDialog again(m_Host.pWindow.get());
  Fill(again, "Tree", "Another", "Shared", "Dressing");
  const std::vector<std::string> texts = Ok(again);
  ASSERT_EQ(texts.size(), 1u);
  // rfind with position 0 can match only at the very start, so this is a prefix test; the path
  // between the prefix and the file name differs from run to run.
  EXPECT_EQ(texts[0].rfind("Resource [", 0), 0u) << texts[0];
  EXPECT_NE(texts[0].find("Tree.drs] Already Exists!"), std::string::npos) << texts[0];
  EXPECT_EQ(Files().size(), 1u);
  EXPECT_EQ(WSRM_System::GetInstance()->GetManager(RM_TYPE_PREFAB).GetCount(), 1u);
}

TEST_F(WE_PrefabAddDialogTest, AReadOnlyListAsksToRetry) {
  // Replaces all the permission bits, leaving the owner nothing but reading.
  fs::permissions(List(), fs::perms::owner_read);
  {
    WE_PrefabAddDialog dialog(m_Host.pWindow.get());
    Fill(dialog, "Tree", "A tree", "beach", "Land");
    const std::vector<std::string> texts = Ok(dialog, QMessageBox::Cancel);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("The resources file [", 0), 0u) << texts[0];
    // Accepted therefore does not mean saved: after Cancel only the absence of files tells the
    // difference.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);  // closed, without a prefab
    EXPECT_EQ(Files(), std::vector<std::string>{});
  }
  WE_PrefabAddDialog dialog(m_Host.pWindow.get());
  Fill(dialog, "Tree", "A tree", "beach", "Land");
  // Exactly one box: the new attempt is not made inside the click but left for the event loop, so
  // the dialog is still open on return with its accept pending.
  EXPECT_EQ(Ok(dialog, QMessageBox::Retry).size(), 1u);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.IsAcceptScheduled());
  // Must come before the events are processed. The pending accept runs there, and with the list
  // still read-only it would ask again with no answerer left to reply.
  fs::permissions(List(), fs::perms::owner_read | fs::perms::owner_write);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Files().size(), 1u);
  EXPECT_NE(Files()[0].find("beach"), std::string::npos) << Files()[0];
  EXPECT_EQ(fs::path(Files()[0]).filename(), "Tree.lnd");
}

TEST_F(WE_PrefabAddDialogTest, TheScenePaneOpensTheDialogForOneNode) {
  auto* pScene = qobject_cast<WE_SceneGraphView*>(m_Host.pWindow->GetSceneView());
  ASSERT_NE(pScene, nullptr);
  // Fills the pane from the graph, where the constructor's node is already marked as selected.
  pScene->Prime();
  ASSERT_EQ(pScene->selectedItems().size(), 1);
  QString title;
  // Queued before the action is triggered, because trigger() does not return until the dialog
  // closes; the dialog's own event loop runs this while it is open.
  QTimer::singleShot(0, [&]() {
    auto* pDialog = dynamic_cast<WE_PrefabAddDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDialog, nullptr);
    // Copied out while the dialog exists and checked after it has closed. A title still empty by
    // then means the dialog was never found.
    title = pDialog->windowTitle();
    Fill(*pDialog, "Bush", "A bush", "Shared", "Decal");
    pDialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  pScene->GetPrefabAction()->trigger();
  EXPECT_EQ(title, QStringLiteral("Add Prefab"));
  ASSERT_EQ(Files().size(), 1u);
  // The extension follows the chosen type: "Decal" gives .dec, as "Dressing" gave .drs and "Land"
  // .lnd.
  EXPECT_EQ(fs::path(Files()[0]).filename(), "Bush.dec");
}
