// The theme dialogs over a scratch data folder with a theme file: the
// details dialog's refusal of an empty name, its shown and stored defaults,
// the rim colour's 0 to 255 steps and the environment copied at once; the
// manager's list, deletion without asking, a double click editing, OK and
// the close button writing the file and Escape not, the read-only file's
// Cancel, and a failed write that keeps the old file whole.
#include "editor/WE_ThemeDialogs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_System.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_MenuAnswer.h"
#include "tests/editor/WE_PaneFixture.h"

namespace {

namespace fs = std::filesystem;

// Exercises the theme details dialog and the theme manager dialog against the resource system's
// shared theme list and one file on disk. The fixture puts placeholder text in that file and adds
// two themes, beach at index 1 and china at index 2, on which the tests rely. The details dialog
// changes themes in memory and leaves the file to the manager, so comparing the file with the
// placeholder tells whether a write took place. Where no modal loop is needed, dialogs are driven
// by clicking their buttons and reading result().
class WE_ThemeDialogsTest : public wetest::PaneFixture {
 protected:
  WE_ThemeDialogsTest() : PaneFixture("we_theme_dialogs_test") {
    EXPECT_TRUE(WSRM_System::GetInstance()->InitialiseTables(2, m_Root.string().c_str(), false, false));
    m_Host.pWindow->CreateDocks();
    std::ofstream(ThemeFile()) << "old themes\n";
    Themes().AddTheme("beach");
    Themes().AddTheme("china");
  }
  ~WE_ThemeDialogsTest() override {
    // The read-only test takes the owner's write permission away; adding it back leaves the other
    // permission bits alone.
    fs::permissions(ThemeFile(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  }
  static WSRM_ThemeManager& Themes() { return WSRM_System::GetInstance()->GetThemeManager(); }
  fs::path ThemeFile() const { return m_Root / "UIData" / "system" / "wsthemes.thm"; }
  std::string ThemeText() const {
    std::ifstream in(ThemeFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static QStringList Listed(const WE_ThemeManagerDialog& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.GetList()->count(); ++i) names.append(dialog.GetList()->item(i)->text());
    return names;
  }
  // Clicking the button runs the dialog's handler at once, even for a dialog that was never shown.
  static void Ok(QDialog& /*dialog*/, QDialogButtonBox* pBox) { pBox->button(QDialogButtonBox::Ok)->click(); }
};

}  // namespace

TEST_F(WE_ThemeDialogsTest, TheFormsAreAsNamed) {
  WE_ThemeDetailsDialog add(m_Host.pWindow.get(), nullptr);
  EXPECT_EQ(add.windowTitle(), QStringLiteral("Add Theme"));
  EXPECT_EQ(add.size(), QSize(571, 563));
  EXPECT_EQ(add.minimumSize(), QSize(571, 228));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(add.GetRimInput(i)->minimum(), 0);
    EXPECT_EQ(add.GetRimInput(i)->maximum(), 255);
    EXPECT_EQ(add.GetRimInput(i)->value(), 0);
  }
  EXPECT_EQ(add.GetStoreButton()->text(), QStringLiteral("Store Environment Info"));
  // Passing an ID makes it an edit of that theme, a null pointer an addition. The ID is copied
  // into a local because the dialog is given its address.
  const XIDFull id = Themes().GetTheme(1)->GetID();
  WE_ThemeDetailsDialog edit(m_Host.pWindow.get(), &id);
  EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Theme"));
  EXPECT_EQ(edit.GetNameInput()->text(), QStringLiteral("beach"));
  WE_ThemeManagerDialog manager(m_Host.pWindow.get());
  EXPECT_EQ(manager.windowTitle(), QStringLiteral("Theme Manager"));
  EXPECT_EQ(manager.size(), QSize(571, 288));
  EXPECT_EQ(Listed(manager), (QStringList{"beach", "china"}));
  // Rows count from 0 and themes from 1, so row 1 holds theme 2; the item keeps the theme's ID as
  // its user data.
  EXPECT_EQ(manager.GetList()->item(1)->data(Qt::UserRole).toUInt(), Themes().GetTheme(2)->GetID().ToU32());
}

TEST_F(WE_ThemeDialogsTest, DetailsRefuseAnEmptyNameAndStoreWhatTheyShow) {
  {
    WE_ThemeDetailsDialog dialog(m_Host.pWindow.get(), nullptr);
    wetest::BoxAnswerer answerer;
    Ok(dialog, dialog.GetButtonBox());
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"You must provide a theme name."});
    // Rejected is 0, which is also the result of a dialog nobody has answered, so this shows that
    // OK did not go through.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Themes().GetThemeCount(), 2u);
  }
  // A theme without a name or description, with half a red.
  WSRM_Theme* pTheme = Themes().GetTheme(2);
  pTheme->SetName("");
  pTheme->SetDescription("");
  pTheme->SetRimColor(WSRM_RimColor{0.5f, 1.0f, 0.0f, 0.25f});
  pTheme->SetSongFileName("song.ogg");
  const XIDFull id = pTheme->GetID();
  WE_ThemeDetailsDialog dialog(m_Host.pWindow.get(), &id);
  EXPECT_EQ(dialog.GetNameInput()->text(), QStringLiteral("UNNAMED THEME"));
  EXPECT_EQ(dialog.GetDescriptionInput()->toPlainText(), QStringLiteral("No description."));
  EXPECT_EQ(dialog.GetSongInput()->text(), QStringLiteral("song.ogg"));
  // Steps are cut, not rounded: 0.5 * 255 = 127.5 gives 127, and 0.25 * 255 = 63.75 gives 63.
  const int expected[] = {127, 255, 0, 63};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.GetRimInput(i)->value(), expected[i]) << i;
  dialog.GetBundleNameInput()->setText(QStringLiteral("China.bdl"));
  Ok(dialog, dialog.GetButtonBox());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_STREQ(pTheme->GetName(), "UNNAMED THEME");
  EXPECT_STREQ(pTheme->GetDescription(), "No description.");
  EXPECT_STREQ(pTheme->GetBundleName(), "China.bdl");
  // OK stores the steps back, so the red of 0.5 comes out as 127 / 255, about 0.498, though nobody
  // touched the colour.
  EXPECT_FLOAT_EQ(pTheme->GetRimColor().r, 127.0f / 255.0f);
  EXPECT_FLOAT_EQ(pTheme->GetRimColor().a, 63.0f / 255.0f);

  // A new theme takes the lowest free index.
  WE_ThemeDetailsDialog add(m_Host.pWindow.get(), nullptr);
  add.GetNameInput()->setText(QStringLiteral("farm"));
  Ok(add, add.GetButtonBox());
  ASSERT_NE(Themes().GetTheme(3), nullptr);
  EXPECT_STREQ(Themes().GetTheme(3)->GetName(), "farm");
  EXPECT_EQ(Themes().GetTheme(3)->GetID().GetType(), WSRM_Theme::kThemeType);
  EXPECT_EQ(ThemeText(), "old themes\n");  // only the manager writes the file
}

TEST_F(WE_ThemeDialogsTest, TheEnvironmentIsStoredAtOnceForAnExistingThemeOnly) {
  WS_Environment& environment = WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment();
  environment.m_TileMultA = 3.5f;
  {
    WE_ThemeDetailsDialog add(m_Host.pWindow.get(), nullptr);
    // There is no theme yet to receive the environment, so the click must leave the theme count as
    // it was once the dialog is rejected.
    add.GetStoreButton()->click();
    add.reject();
  }
  EXPECT_EQ(Themes().GetThemeCount(), 2u);
  WSRM_Theme* pTheme = Themes().GetTheme(1);
  // A value that differs from the environment, so that the overwrite can be seen.
  pTheme->SetEnvironmentInfo(Json::Value("earlier"));
  const XIDFull id = pTheme->GetID();
  WE_ThemeDetailsDialog dialog(m_Host.pWindow.get(), &id);
  dialog.GetStoreButton()->click();
  // Storing is not part of what Cancel undoes: the theme keeps the new environment though the
  // dialog is rejected.
  dialog.GetButtonBox()->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  Json::Value expected;
  environment.SerialiserOut(expected);
  EXPECT_EQ(pTheme->GetEnvironmentInfo(), expected);
  // Looks for the 3.5 set above, since the comparison before it would also hold if the serialiser
  // left the field out.
  EXPECT_FLOAT_EQ(pTheme->GetEnvironmentInfo()["WS_Environment"]["m_TileMultA"].asFloat(), 3.5f);
  EXPECT_EQ(Themes().GetThemeCount(), 2u);
}

TEST_F(WE_ThemeDialogsTest, TheManagerDeletesEditsAndWritesOnOkOrCloseButNotOnEscape) {
  WE_ThemeManagerDialog dialog(m_Host.pWindow.get());
  // Nothing selected.
  {
    wetest::BoxAnswerer answerer;
    dialog.GetEditButton()->click();
    dialog.GetDeleteButton()->click();
    EXPECT_EQ(answerer.Texts(),
              (std::vector<std::string>{"You must select a theme to edit.", "You must select a theme to delete."}));
  }
  dialog.GetList()->item(0)->setSelected(true);
  dialog.GetDeleteButton()->click();
  EXPECT_EQ(Listed(dialog), QStringList{"china"});
  // The theme is gone from memory at once, while the file keeps the old text until the manager
  // writes.
  EXPECT_EQ(Themes().GetTheme(1), nullptr);
  EXPECT_EQ(ThemeText(), "old themes\n");

  // A double click opens the theme for editing.
  QString title;
  // The double click opens a modal dialog, and the emit below returns only after it closes, so the
  // answer is queued first. Its OK renames china, which the list shows on return.
  QTimer::singleShot(0, [&title]() {
    auto* pDetails = dynamic_cast<WE_ThemeDetailsDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDetails, nullptr);
    title = pDetails->windowTitle();
    pDetails->GetNameInput()->setText(QStringLiteral("china2"));
    pDetails->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  QListWidgetItem* pItem = dialog.GetList()->item(0);
  pItem->setSelected(true);  // as the double click's first press does
  emit dialog.GetList()->itemDoubleClicked(pItem);
  EXPECT_EQ(title, QStringLiteral("Edit Theme"));
  EXPECT_EQ(Listed(dialog), QStringList{"china2"});

  // Escape: closed, nothing written.
  dialog.show();
  // Escape skips the write but does not bring the themes back: beach stays deleted and china2
  // keeps its new name, and the OK that follows writes them so.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(ThemeText(), "old themes\n");

  // OK writes every theme.
  dialog.show();
  wetest::LogLines log("WE_ThemeManagerDialog::Apply");
  Ok(dialog, dialog.GetButtonBox());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  std::string strExpected;
  ASSERT_TRUE(Themes().WriteThemes(strExpected));
  EXPECT_EQ(ThemeText(), strExpected);
  EXPECT_EQ(ThemeText().find("beach"), std::string::npos);
  ASSERT_EQ(log.m_Lines.size(), 1);
  EXPECT_TRUE(log.m_Lines[0].startsWith(QStringLiteral("Success! Themes file saved: "))) << log.m_Lines[0].toStdString();
  EXPECT_TRUE(log.m_Lines[0].endsWith(QStringLiteral("wsthemes.thm")));

  // The window's close button writes too.
  std::ofstream(ThemeFile()) << "old themes\n";
  dialog.show();
  // The placeholder was put back before this, so the expected text can only come from the close.
  dialog.close();
  EXPECT_EQ(ThemeText(), strExpected);
}

TEST_F(WE_ThemeDialogsTest, AReadOnlyFileIsOfferedRetryAndCancelKeepsIt) {
  fs::permissions(ThemeFile(), fs::perms::owner_read);
  WE_ThemeManagerDialog dialog(m_Host.pWindow.get());
  {
    wetest::QuestionAnswer answer(QMessageBox::Retry);
    Ok(dialog, dialog.GetButtonBox());
    EXPECT_EQ(answer.m_Title, QStringLiteral("Retry?"));
    EXPECT_TRUE(answer.m_Text.startsWith(QStringLiteral("The themes file [")));
    EXPECT_TRUE(answer.m_Text.endsWith(QStringLiteral("wsthemes.thm] is not writable.")));
  }
  // Retry does not ask again on the spot: the dialog stays unaccepted and another accept waits for
  // the event loop.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(dialog.IsAcceptScheduled());
  {
    wetest::QuestionAnswer answer(QMessageBox::Cancel);
    // The waiting accept runs from here and meets the second answer, Cancel. The limit of 5 rounds
    // keeps the loop from running forever if the dialog is never accepted.
    for (int i = 0; i < 5 && dialog.result() != QDialog::Accepted; ++i) QCoreApplication::processEvents();
  }
  // Cancel gives up the write, not the closing: the result is Accepted and the file is unchanged.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(ThemeText(), "old themes\n");
}

TEST_F(WE_ThemeDialogsTest, AFailedWriteKeepsTheOldFileWhole) {
  // Thirty themes make a file longer than the writes may grow a file.
  for (int i = 0; i < 30; ++i) Themes().AddTheme(("theme" + std::to_string(i)).c_str());
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Growing a file past the limit sends SIGXFSZ, which ends the process by default. With the
  // signal ignored the write fails with an error instead, and that failure is what WriteWhole has
  // to report.
  void (*pOldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // Starting from the old limits keeps the hard limit, so the soft one can be raised again
  // afterwards; its 256 bytes are less than the themes need.
  rlimit small = old;
  small.rlim_cur = 256;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool bWritten = true;
  {
    std::string strText;
    ASSERT_TRUE(Themes().WriteThemes(strText));
    bWritten = WE_ThemeManagerDialog::WriteWhole(ThemeFile().string(), strText);
  }
  // The limit holds for the whole process, so it and the signal handler are restored before the
  // checks, whose output may go to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, pOldHandler);
  EXPECT_FALSE(bWritten);
  EXPECT_EQ(ThemeText(), "old themes\n");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(ThemeFile().parent_path())) left.push_back(entry.path().filename());
  // A directory is listed in no fixed order, hence the sort. The two names show that no
  // half-written extra file is left behind.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"reslist.txt", "wsthemes.thm"}));
}

TEST_F(WE_ThemeDialogsTest, TheWindowsMenuEntryRunsTheManager) {
  QString title;
  // Queued first, as ShowThemeManager returns only once the dialog has closed.
  QTimer::singleShot(0, [&title]() {
    auto* pDialog = dynamic_cast<WE_ThemeManagerDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDialog, nullptr);
    title = pDialog->windowTitle();
    pDialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  m_Host.pWindow->ShowThemeManager();
  EXPECT_EQ(title, QStringLiteral("Theme Manager"));
  EXPECT_NE(ThemeText().find("china"), std::string::npos);
}
