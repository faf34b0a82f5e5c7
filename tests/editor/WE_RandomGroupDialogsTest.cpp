// The random group dialogs over a scratch data folder with one theme: the
// forms, an empty name ignored, an empty description stored as "None", a
// taken name refused in "ERROR!" with the dialog left open, and the
// manager adding and deleting through its buttons with its list in the
// manager's order and the resource pane rebuilt and saved after each.
#include "editor/WE_RandomGroupDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_ResourceTreeView.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_MenuAnswer.h"
#include "tests/editor/WE_PaneFixture.h"

namespace {

// The group manager and the resource system are process-wide instances, so the fixture empties the
// manager on both sides of a test. With one theme present a group owns one resource, which lets
// the tests compare group counts with resource counts directly.
class WE_RandomGroupDialogsTest : public wetest::PaneFixture {
 protected:
  WE_RandomGroupDialogsTest() : PaneFixture("we_random_group_dialogs_test") {
    // The tables are set up over the scratch root before a theme is added. EXPECT is used because
    // gtest's ASSERT macros return from the function, which a constructor does not allow.
    EXPECT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, m_Root.string().c_str(), false, false));
    // The docks come before any call of ResourcePane(), whose callers use the pane it returns
    // straight away.
    m_Host.pWindow->CreateDocks();
    WSRM_System::GetInstance()->GetThemeManager().AddTheme("beach");
    WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
  }
  ~WE_RandomGroupDialogsTest() override { WE_RandomGroupManager::GetInstance()->ClearRandomGroups(); }
  // Names() reads the manager and Listed() reads the list widget; comparing the two shows that the
  // dialog follows the manager's order.
  static QStringList Names() {
    QStringList names;
    for (const WE_RandomGroup& group : WE_RandomGroupManager::GetInstance()->GetRandomGroups())
      names.append(QString::fromUtf8(group.m_Name.c_str()));
    return names;
  }
  static QStringList Listed(const WE_RandomGroupManagerDialog& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.GetList()->count(); ++i) names.append(dialog.GetList()->item(i)->text());
    return names;
  }
  WE_ResourceTreeView* ResourcePane() const {
    return qobject_cast<WE_ResourceTreeView*>(m_Host.pWindow->GetResourceView());
  }
  // The pane's entries that show a resource of the random-group kind.
  int PaneGroups() const {
    int iCount = 0;
    for (QTreeWidgetItemIterator it(ResourcePane()); *it; ++it)
      if (const WSRM_Resource* pResource = ResourcePane()->GetResource(*it))
        iCount += pResource->GetID().GetType() == RM_TYPE_PREFAB_RANDOM_GROUP;
    return iCount;
  }
  // Runs the manager's add button with an add dialog answered by a name and
  // description.
  static void AddThroughManager(WE_RandomGroupManagerDialog& dialog, const char* pszName) {
    // Queued before the click, because the click does not return until the add dialog closes. The
    // timer fires while that dialog is the active modal widget. Only the name is typed, so the
    // description stays empty.
    QTimer::singleShot(0, [pszName]() {
      auto* pAdd = dynamic_cast<WE_RandomAddGroupDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(pAdd, nullptr);
      pAdd->GetNameInput()->setText(QString::fromLatin1(pszName));
      pAdd->GetCreateButton()->click();
    });
    dialog.GetAddButton()->click();
  }
};

}  // namespace

TEST_F(WE_RandomGroupDialogsTest, TheFormsAreAsNamed) {
  WE_RandomAddGroupDialog add(m_Host.pWindow.get());
  EXPECT_EQ(add.windowTitle(), QStringLiteral("Random Group"));
  EXPECT_EQ(add.size(), QSize(291, 257));
  EXPECT_EQ(add.minimumSize(), QSize(256, 228));
  // Tab leaves the multi-line field for the next widget instead of typing a tab character.
  EXPECT_TRUE(add.GetDescriptionInput()->tabChangesFocus());
  EXPECT_EQ(add.GetCreateButton()->text(), QStringLiteral("Create"));
  WE_RandomGroupManagerDialog manager(m_Host.pWindow.get());
  EXPECT_EQ(manager.windowTitle(), QStringLiteral("Random Group Manager"));
  EXPECT_EQ(manager.size(), QSize(571, 288));
  EXPECT_EQ(manager.minimumSize(), QSize(571, 228));
  EXPECT_EQ(manager.GetAddButton()->text(), QStringLiteral("Add Random Group"));
  EXPECT_EQ(manager.GetDeleteButton()->text(), QStringLiteral("Delete Random Group"));
  EXPECT_EQ(manager.GetButtonBox()->standardButtons(), QDialogButtonBox::Ok);
}

TEST_F(WE_RandomGroupDialogsTest, TheAddDialogIgnoresAnEmptyNameStoresNoneAndRefusesATakenName) {
  WE_RandomAddGroupDialog dialog(m_Host.pWindow.get());
  // Shown without a modal loop, so the test goes on running and can read from isVisible() whether
  // Create closed the dialog.
  dialog.show();
  {
    wetest::BoxAnswerer answerer;
    dialog.GetCreateButton()->click();
    // Lets events posted by the click run before the answerer's texts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{});
  }
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(Names().isEmpty());

  dialog.GetNameInput()->setText(QStringLiteral("Rocks"));
  dialog.GetCreateButton()->click();
  EXPECT_FALSE(dialog.isVisible());
  ASSERT_EQ(Names(), QStringList{QStringLiteral("Rocks")});
  // A successful add empties the name field; the refusal further down keeps it.
  EXPECT_TRUE(dialog.GetNameInput()->text().isEmpty());
  // One resource per theme, described "None".
  const WE_RandomGroup& group = WE_RandomGroupManager::GetInstance()->GetRandomGroups().front();
  ASSERT_EQ(group.m_ThemeElements.size(), 1u);
  for (const auto& [theme, resource] : group.m_ThemeElements) {
    // dynamic_cast turns null into null, so the one assertion below covers both an id with no
    // resource and a resource of another class.
    auto* pPrefab = dynamic_cast<WSRM_Prefab*>(WSRM_System::GetInstance()->GetResourceByID(resource.ToU32()));
    ASSERT_NE(pPrefab, nullptr);
    EXPECT_STREQ(pPrefab->GetDescription().c_str(), "None");
  }

  WE_RandomAddGroupDialog again(m_Host.pWindow.get());
  again.show();
  again.GetNameInput()->setText(QStringLiteral("Rocks"));
  again.GetDescriptionInput()->setPlainText(QStringLiteral("More rocks"));
  // In place before the click that raises the message box.
  wetest::QuestionAnswer answer(QMessageBox::Ok);
  again.GetCreateButton()->click();
  EXPECT_EQ(answer.m_Title, QStringLiteral("ERROR!"));
  EXPECT_EQ(answer.m_Text, QStringLiteral("Resource already present"));
  EXPECT_TRUE(again.isVisible());
  EXPECT_EQ(again.GetNameInput()->text(), QStringLiteral("Rocks"));
  EXPECT_EQ(again.GetDescriptionInput()->toPlainText(), QStringLiteral("More rocks"));
  EXPECT_EQ(Names().size(), 1);
}

TEST_F(WE_RandomGroupDialogsTest, TheManagerAddsAndDeletesAndShowsTheManagersOrder) {
  // Zebra goes in first so that the order of adding (Zebra, Apple, Mango) differs from the
  // alphabetical one; a list that sorted itself would fail.
  WE_RandomGroupManager::GetInstance()->AddRandomGroup("Zebra", "z");
  WE_RandomGroupManagerDialog dialog(m_Host.pWindow.get());
  EXPECT_EQ(Listed(dialog), QStringList{QStringLiteral("Zebra")});
  AddThroughManager(dialog, "Apple");
  AddThroughManager(dialog, "Mango");
  EXPECT_EQ(Names(), (QStringList{"Zebra", "Apple", "Mango"}));
  EXPECT_EQ(Listed(dialog), Names());
  // The pane was rebuilt with the new groups and its list written.
  EXPECT_EQ(PaneGroups(), 3);  // three groups of the one theme
  EXPECT_NE(ListText().find("Mango.rgr"), std::string::npos) << ListText();

  // Nothing selected: a warning and no change.
  {
    wetest::BoxAnswerer answerer;
    dialog.GetDeleteButton()->click();
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"You must select a random group to delete."});
  }
  EXPECT_EQ(Names().size(), 3);

  // Row 1 is Apple, the middle of three, so the check also shows that its neighbours keep their
  // order.
  dialog.GetList()->item(1)->setSelected(true);
  dialog.GetDeleteButton()->click();
  EXPECT_EQ(Names(), (QStringList{"Zebra", "Mango"}));
  EXPECT_EQ(Listed(dialog), Names());
  EXPECT_EQ(PaneGroups(), 2);
  EXPECT_EQ(ListText().find("Apple.rgr"), std::string::npos) << ListText();
}

TEST_F(WE_RandomGroupDialogsTest, TheWindowsMenuEntryRunsTheManagerAndPrimesThePane) {
  // Emptied first, so that entries found at the end must come from ShowRandomGroupManager().
  ResourcePane()->clear();
  QString title;
  // Clicking Ok closes the manager and lets ShowRandomGroupManager() return. If no such dialog
  // opened, title would stay empty and the check after the call would fail.
  QTimer::singleShot(0, [&title]() {
    auto* pDialog = dynamic_cast<WE_RandomGroupManagerDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDialog, nullptr);
    title = pDialog->windowTitle();
    pDialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  m_Host.pWindow->ShowRandomGroupManager();
  EXPECT_EQ(title, QStringLiteral("Random Group Manager"));
  EXPECT_GT(ResourcePane()->topLevelItemCount(), 0);
}
