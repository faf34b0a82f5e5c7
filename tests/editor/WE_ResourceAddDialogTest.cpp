// The resource add dialog over a real resource manager whose data folder is
// the test's own (a dot in its name, as installs have): the form and its
// filters, the checks in their order, a table of crafted paths that must
// stay inside the kind's folder, a registered texture with its list and
// pane selection, a duplicate, the read-only list's Retry, and the
// resource pane opening the dialog from its add action.
#include "editor/WE_ResourceAddDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_WorkspacePaths.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_PaneFixture.h"

namespace {

namespace fs = std::filesystem;

// Drives the add dialog through its own widgets, the way a user would, and checks what reaches the
// resource manager, the list file and the resource pane. A test first puts a file on disk with
// Make, sets the form with Fill and presses OK through Ok, which hands back the message boxes that
// came up. The manager is a singleton reached from the dialog, the pane and the tests alike, so
// rows within one test see what earlier rows registered. The constructor points it at the test's
// folder before the docks and the theme are made.
class WE_ResourceAddDialogTest : public wetest::PaneFixture {
 protected:
  WE_ResourceAddDialogTest() : PaneFixture("we_resource_add.dialog_test") {
    EXPECT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, m_Root.string().c_str(), false, false));
    m_Host.pWindow->CreateDocks();
    // Takes index 1, behind the shared theme at 0; the read-only list test relies on that number.
    WSRM_System::GetInstance()->GetThemeManager().AddTheme("beach");
  }
  fs::path Themes() const { return m_Root / "UIData" / "themes"; }
  // A small file at the path below the test's folder, its folders made.
  fs::path Make(const fs::path& relative) const {
    // The path must be relative: with an absolute right operand, operator/ would drop m_Root and
    // write outside the test's folder.
    const fs::path path = m_Root / relative;
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before its path is returned. One byte is enough, as these tests only need a file that
    // exists.
    std::ofstream(path) << "x";
    return path;
  }
  // A null theme or type picks entry 0, the one without data, which stands for no choice. A text
  // that is not listed makes findText return -1 and leaves the combo box with no entry at all.
  static void Fill(WE_ResourceAddDialog& dialog, const QString& file, const char* pszTheme, const char* pszType) {
    dialog.GetFileInput()->setText(file);
    dialog.GetThemeInput()->setCurrentIndex(pszTheme ? dialog.GetThemeInput()->findText(pszTheme) : 0);
    dialog.GetTypeInput()->setCurrentIndex(pszType ? dialog.GetTypeInput()->findText(pszType) : 0);
  }
  // Clicks OK with the answerer already in place, because click() returns only after the slots and
  // their modal boxes have run. The answerer dies on return, so a box raised later from the event
  // loop is not covered.
  static std::vector<std::string> Ok(WE_ResourceAddDialog& dialog, QMessageBox::StandardButton eAnswer = QMessageBox::Ok) {
    wetest::BoxAnswerer answerer(eAnswer);
    dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    return answerer.Texts();
  }
  static uint32_t Textures() { return WSRM_System::GetInstance()->GetManager(RM_TYPE_TEXTURE).GetCount(); }
};

// Only the constant start of the refusal; the folder and the closing bracket follow it, so the
// tests compare it as a prefix or append the rest.
const char* kOutside = "You are trying to include a resource from outside the workspace.\nYou need to be under [";

}  // namespace

TEST_F(WE_ResourceAddDialogTest, TheFormOffersTheThemesKindsAndFilters) {
  WE_ResourceAddDialog dialog(m_Host.pWindow.get());
  EXPECT_EQ(dialog.objectName(), QStringLiteral("WE_ResourceAddDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Resource"));
  EXPECT_EQ(dialog.size(), QSize(571, 200));
  const QComboBox& themes = *dialog.GetThemeInput();
  // The entry without a choice, the shared theme and beach.
  ASSERT_EQ(themes.count(), 3);
  // Validity has to be tested here, not the number: an invalid QVariant also converts to 0, which
  // is the shared theme's real value.
  EXPECT_FALSE(themes.itemData(0).isValid());
  EXPECT_EQ(themes.itemText(1), QStringLiteral("Shared"));
  EXPECT_EQ(themes.itemData(1).toUInt(), 0u);
  EXPECT_EQ(themes.itemText(2), QStringLiteral("beach"));
  const QComboBox& types = *dialog.GetTypeInput();
  // Listed in the order of the combo box; entry i here is entry i + 1 there, behind the unknown
  // type.
  const std::pair<const char*, uint16_t> expected[] = {
      {"Texture", RM_TYPE_TEXTURE},           {"Land", RM_TYPE_PREFAB_LAND},
      {"Sub Land", RM_TYPE_PREFAB_SUBLAND},   {"Dressing", RM_TYPE_PREFAB_DRESSING},
      {"Decal", RM_TYPE_PREFAB_DECAL},        {"Layer", RM_TYPE_PREFAB_LAYER},
      {"Buildings", RM_TYPE_PREFAB_BUILDING}, {"World Seed", RM_TYPE_PREFAB_WORLDSEED},
      {"Random Group", RM_TYPE_PREFAB_RANDOM_GROUP}, {"Conglomerates", RM_TYPE_PREFAB_CONGLOMERATE}};
  // Ten kinds and the unknown type. It is fatal because the loop below reads entries up to 10.
  ASSERT_EQ(types.count(), 11);
  EXPECT_EQ(types.itemText(0), QStringLiteral("Unknown Type"));
  EXPECT_FALSE(types.itemData(0).isValid());
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(types.itemText(i + 1), QLatin1String(expected[i].first));
    // The data is a whole packed id with index 0, not the bare type number.
    EXPECT_EQ(types.itemData(i + 1).toUInt(), XID(expected[i].second, 0).ToU32());
  }
  EXPECT_EQ(WE_ResourceAddDialog::BrowseFilter(),
            QStringLiteral("All Files (*.*);;Textures (*.png *.dds);;Prefab World (*.wld);;Prefab Land (*.lnd);;"
                           "Prefab SubLand (*.sld);;Prefab Dressing (*.drs);;Prefab Decal (*.dec);;"
                           "Prefab World Seed (*.wls);;Prefab Layer (*.lyr)"));
}

TEST_F(WE_ResourceAddDialogTest, TheChecksRunInOrder) {
  // A file that passes each check, so a row using it fails only for the choice it leaves out.
  const QString good = QString::fromStdString(Make("UIData/themes/shared/textures/a.png").string());
  struct Case {
    QString file;
    const char* pszTheme;
    const char* pszType;
    const char* pszMessage;
  };
  // The first row lacks everything and still expects just the theme message, which shows that the
  // theme is checked ahead of the rest. The last row names an existing folder: being on disk is
  // not enough, it must be a file.
  const Case cases[] = {
      {QString(), nullptr, nullptr, "You have not defined the Theme - Required!"},
      {good, nullptr, "Texture", "You have not defined the Theme - Required!"},
      {good, "Shared", nullptr, "You have not defined the Type - Required!"},
      {QString(), "Shared", "Texture", "You have not defined a valid file - Required!"},
      {good + QStringLiteral(".missing"), "Shared", "Texture", "You have not defined a valid file - Required!"},
      {QString::fromStdString((Themes() / "shared" / "textures").string()) + QLatin1Char('/'), "Shared", "Texture",
       "You have not defined a valid file - Required!"},
  };
  // A fresh dialog for each row, so no choice or result carries over.
  for (const Case& c : cases) {
    WE_ResourceAddDialog dialog(m_Host.pWindow.get());
    Fill(dialog, c.file, c.pszTheme, c.pszType);
    // Comparing the whole vector also proves that the first failed check ends the run: a second
    // box would make it longer.
    EXPECT_EQ(Ok(dialog), std::vector<std::string>{c.pszMessage}) << c.file.toStdString();
    // Rejected is also the result of a dialog that was never closed, so the check says only that
    // OK did not accept.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.GetFileInput()->text(), c.file);
  }
  EXPECT_EQ(Textures(), 0u);
}

// The rows share one manager, so their order counts: d.png is refused for beach, then taken for
// Shared, and only then refused under its dotted spelling.
TEST_F(WE_ResourceAddDialogTest, OnlyFilesInsideTheKindsFolderAreTaken) {
  // Files outside, and the ways a path can look inside while it is not.
  Make("outside/o.png");
  Make("UIData/themes/shared/land/l.png");
  // Shares its first letters with the textures folder, so comparing text without the closing
  // separator would let it in.
  Make("UIData/themes/shared/textures_more/m.png");
  // Ends in the very same folders as a good path, but does not start at the data folder.
  Make("copy/UIData/themes/shared/textures/c.png");
  // Differs from the shared folder in case alone, which makes it another folder on a
  // case-sensitive file system.
  Make("UIData/themes/Shared/textures/s.png");
  Make("UIData/themes/beach/textures/b.png");
  // The links below need their parent folder, and the file that would create it as a side effect
  // is made only after them.
  fs::create_directories(Themes() / "shared" / "textures");
  // Its spelling lies inside the folder while the file it leads to does not, so the path has to be
  // resolved before it is compared.
  fs::create_symlink(m_Root / "outside" / "o.png", Themes() / "shared" / "textures" / "link.png");
  // The same trick with the link in the middle of the path instead of at its end.
  fs::create_directory_symlink(m_Root / "outside", Themes() / "shared" / "textures" / "linkdir");
  Make("UIData/themes/shared/textures/deeper/d.png");
  const fs::path textures = Themes() / "shared" / "textures";
  struct Case {
    std::string strPath;
    const char* pszTheme;
    bool bTaken;
  };
  // The third path shows why counting on the text is not enough: from textures two steps up lead
  // to themes, then down to shared/textures, up once more and into land, so it ends at
  // shared/land/l.png.
  const Case cases[] = {
      {(m_Root / "outside/o.png").string(), "Shared", false},
      {(textures / "../land/l.png").string(), "Shared", false},
      {(textures / "../../shared/textures/../land/l.png").string(), "Shared", false},
      {(Themes() / "shared/textures_more/m.png").string(), "Shared", false},
      {(m_Root / "copy/UIData/themes/shared/textures/c.png").string(), "Shared", false},
      {(Themes() / "Shared/textures/s.png").string(), "Shared", false},
      {(textures / "link.png").string(), "Shared", false},
      {(textures / "linkdir/o.png").string(), "Shared", false},
      {(Themes() / "beach/textures/b.png").string(), "Shared", false},
      {(textures / "deeper/d.png").string(), "beach", false},
      {(textures / "deeper/d.png").string(), "Shared", true},
      {(textures / "deeper/../deeper/./d.png").string(), "Shared", false},  // the same file: taken already
      {(Themes() / "beach/textures/b.png").string(), "beach", true},
  };
  for (const Case& c : cases) {
    WE_ResourceAddDialog dialog(m_Host.pWindow.get());
    Fill(dialog, QString::fromStdString(c.strPath), c.pszTheme, "Texture");
    // Taken per row, since the rows that succeed raise the count for those after them.
    const uint32_t uBefore = Textures();
    const std::vector<std::string> texts = Ok(dialog);
    if (c.bTaken) {
      EXPECT_EQ(texts, std::vector<std::string>{}) << c.strPath;
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.strPath;
      EXPECT_EQ(Textures(), uBefore + 1) << c.strPath;
    } else {
      // Fatal, because the next check reads texts[0].
      ASSERT_EQ(texts.size(), 1u) << c.strPath;
      // Either refusal will do for a row that is not taken: rfind with position 0 matches only at
      // the start, and the duplicate text covers the second spelling of d.png.
      EXPECT_TRUE(texts[0].rfind(kOutside, 0) == 0 || texts[0].find("Already Exists!") != std::string::npos)
          << c.strPath << ": " << texts[0];
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.strPath;
      EXPECT_EQ(Textures(), uBefore) << c.strPath;
    }
  }
  // The refusal names the folder the kind of the theme must be under.
  WE_ResourceAddDialog dialog(m_Host.pWindow.get());
  Fill(dialog, QString::fromStdString((m_Root / "outside/o.png").string()), "beach", "Land");
  const std::vector<std::string> texts = Ok(dialog);
  ASSERT_EQ(texts.size(), 1u);
  // The folder is built from both choices, beach and Land, and ends with a separator before the
  // bracket.
  EXPECT_EQ(texts[0], kOutside + (Themes() / "beach" / "land").string() + "/]!");
}

TEST_F(WE_ResourceAddDialogTest, AnAddedTextureIsListedSelectedAndRefusedTheSecondTime) {
  // A subfolder and a capital letter, to see that both survive in the registered name.
  const fs::path file = Make("UIData/themes/shared/textures/sub/Grass.png");
  WE_ResourceAddDialog dialog(m_Host.pWindow.get());
  Fill(dialog, QString::fromStdString(file.string()), "Shared", "Texture");
  // Set up before OK is pressed, as the line is logged during the click.
  wetest::LogLines log("WE_ResourceAddDialog::Apply");
  EXPECT_EQ(Ok(dialog), std::vector<std::string>{});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(Textures(), 1u);
  // The name begins below UIData, while the file itself lies at
  // UIData/themes/shared/textures/sub/Grass.png under the root.
  WSRM_Resource* pTexture = WSRM_System::GetInstance()->FindResourceByName("themes/shared/textures/sub/Grass.png");
  ASSERT_NE(pTexture, nullptr);
  EXPECT_EQ(pTexture->GetThemeID().ToU32(), 0u);
  EXPECT_EQ(WE_WorkspacePaths::HostPathOf(pTexture->GetFilePath().c_str()), QString::fromStdString(file.string()));
  ASSERT_EQ(log.m_Lines.size(), 1);
  EXPECT_EQ(log.m_Lines[0], QStringLiteral("Resources file [%1] saved successfully.").arg(WE_ResourceTreeView::ResourceListPath()));
  EXPECT_NE(ListText().find("Grass.png"), std::string::npos) << ListText();
  // Nothing here primes the pane, so the entry and its selection come from the dialog's own work.
  auto* pResources = qobject_cast<WE_ResourceTreeView*>(m_Host.pWindow->GetResourceView());
  ASSERT_NE(pResources, nullptr);
  ASSERT_EQ(pResources->selectedItems().size(), 1);
  EXPECT_EQ(pResources->GetResource(pResources->selectedItems().front()), pTexture);

  // The list read back names the same file.
  const std::string strList = ListText();
  // Emptied first, so that the lookup below can only succeed through the list that is read back.
  // pTexture is not used from here on.
  WSRM_System::GetInstance()->GetManager(RM_TYPE_TEXTURE).FreeAll();
  ASSERT_TRUE(WSRM_System::GetInstance()->ReadResourceList(strList.data(), strList.size()));
  ASSERT_NE(WSRM_System::GetInstance()->FindResourceByName("themes/shared/textures/sub/Grass.png"), nullptr);

  WE_ResourceAddDialog again(m_Host.pWindow.get());
  Fill(again, QString::fromStdString(file.string()), "Shared", "Texture");
  // The resource now comes from the list, not from the first dialog, and still counts as a
  // duplicate. The message gives the full host path.
  EXPECT_EQ(Ok(again), std::vector<std::string>{"Resource [" + file.string() + "] Already Exists!"});
  EXPECT_EQ(Textures(), 1u);
}

TEST_F(WE_ResourceAddDialogTest, AReadOnlyListAsksToRetryUntilItIsWritable) {
  const fs::path file = Make("UIData/themes/beach/land/Hill.lnd");
  // Replaces all the permission bits, so nobody keeps the right to write.
  fs::permissions(List(), fs::perms::owner_read);
  {
    WE_ResourceAddDialog dialog(m_Host.pWindow.get());
    Fill(dialog, QString::fromStdString(file.string()), "beach", "Land");
    const std::vector<std::string> texts = Ok(dialog, QMessageBox::Cancel);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "The resources file [" + WE_ResourceTreeView::ResourceListPath().toStdString() + "] is not writable.");
    // Cancel closes the dialog as accepted although nothing was registered, so the result alone
    // does not tell that a resource was added.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(WSRM_System::GetInstance()->GetManager(RM_TYPE_PREFAB).GetCount(), 0u);
  }
  WE_ResourceAddDialog dialog(m_Host.pWindow.get());
  Fill(dialog, QString::fromStdString(file.string()), "beach", "Land");
  {
    // Ok() cannot serve here: the repeated questions come from the event loop after click() has
    // returned, and its answerer would be gone by then.
    wetest::BoxAnswerer answerer(QMessageBox::Retry);
    dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    // Asked again on each pass while the file stays read-only.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    // One box from the click and at least one from the loop; the exact number depends on how much
    // each pass handles.
    EXPECT_GE(answerer.Texts().size(), 2u);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Done while the answerer is still alive, since a question may already be waiting.
    fs::permissions(List(), fs::perms::owner_read | fs::perms::owner_write);
    // Stops as soon as the dialog is accepted and after three passes at the latest, so a failure
    // cannot hang the test.
    for (int i = 0; i < 3 && dialog.result() != QDialog::Accepted; ++i) QCoreApplication::processEvents();
  }
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  WSRM_Resource* pLand = WSRM_System::GetInstance()->FindResourceByName("themes/beach/land/Hill.lnd", RM_TYPE_PREFAB_LAND);
  ASSERT_NE(pLand, nullptr);
  EXPECT_EQ(pLand->GetThemeID().GetIndex(), 1u);
}

TEST_F(WE_ResourceAddDialogTest, TheResourcePaneOpensTheDialog) {
  auto* pResources = qobject_cast<WE_ResourceTreeView*>(m_Host.pWindow->GetResourceView());
  ASSERT_NE(pResources, nullptr);
  const fs::path file = Make("UIData/themes/shared/decal/Splat.dec");
  QString title;
  // Queued before AddItem, which does not return until the dialog is closed; the timer fires
  // inside the dialog's own event loop. The captured locals outlive it, and an ASSERT in here
  // leaves only the lambda.
  QTimer::singleShot(0, [&]() {
    auto* pDialog = dynamic_cast<WE_ResourceAddDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDialog, nullptr);
    title = pDialog->windowTitle();
    Fill(*pDialog, QString::fromStdString(file.string()), "Shared", "Decal");
    pDialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  pResources->AddItem();
  // The title stays empty if the timer met no dialog, so this also proves that one was open.
  EXPECT_EQ(title, QStringLiteral("Add Resource"));
  EXPECT_NE(WSRM_System::GetInstance()->FindResourceByName("themes/shared/decal/Splat.dec", RM_TYPE_PREFAB_DECAL), nullptr);
}

TEST_F(WE_ResourceAddDialogTest, ACancelledFileDialogKeepsTheTypedPath) {
  WE_ResourceAddDialog dialog(m_Host.pWindow.get());
  // The path need not exist, as the file is checked only when OK is pressed.
  dialog.GetFileInput()->setText(QStringLiteral("/typed/by/hand.png"));
  QString caption, filter;
  // Queued first for the same reason as above: the click blocks while the file dialog is open.
  QTimer::singleShot(0, [&]() {
    auto* pFiles = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pFiles, nullptr);
    caption = pFiles->windowTitle();
    // The dialog holds the filters as separate entries; joining them with the separator Qt splits
    // at gives the original string back.
    filter = pFiles->nameFilters().join(QStringLiteral(";;"));
    pFiles->reject();
  });
  dialog.GetBrowseButton()->click();
  EXPECT_EQ(caption, QStringLiteral("Add Resource"));
  EXPECT_EQ(filter, WE_ResourceAddDialog::BrowseFilter());
  EXPECT_EQ(dialog.GetFileInput()->text(), QStringLiteral("/typed/by/hand.png"));
}
