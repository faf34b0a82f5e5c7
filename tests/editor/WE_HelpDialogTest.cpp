/*
 * Builds the help dialog on an offscreen Qt application and checks its window settings, its
 * picture, its link and its Close button. The fixture makes the application before each test body
 * and drops it afterwards, so a dialog local to the body is always gone before the application it
 * needs. Child widgets are found by their object names, which the tests therefore fix along with
 * the texts.
 */
#include "editor/WE_HelpDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <memory>

#include "tests/shell/ShellTestSupport.h"

namespace {

struct HelpDialogTest : ::testing::Test {
  void SetUp() override { m_pQt = std::make_unique<shelltest::OffscreenApp>(); }
  void TearDown() override { m_pQt.reset(); }
  std::unique_ptr<shelltest::OffscreenApp> m_pQt;
};

TEST_F(HelpDialogTest, ShowsThePictureAndTheNotesLink) {
  WE_HelpDialog dialog;
  EXPECT_EQ(dialog.metaObject()->superClass(), &QDialog::staticMetaObject);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Help"));
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_EQ(dialog.minimumSize(), QSize(571, 100));
  EXPECT_TRUE(dialog.isModal());

  auto* pLabel = dialog.findChild<QLabel*>(QStringLiteral("label"));
  ASSERT_NE(pLabel, nullptr);
  // The label's document finds the picture among the resources: the label
  // is as large as the picture (546 x 260) and not a broken-image stand-in.
  QTextDocument document;
  document.setHtml(pLabel->text());
  EXPECT_TRUE(document.toPlainText().contains(QStringLiteral("Zarns P.Q.X Editor Help")));
  EXPECT_TRUE(pLabel->text().contains(QStringLiteral("src=\":/WE_HelpDialog/HelpImage.png\"")));
  EXPECT_GE(pLabel->sizeHint().width(), 546);
  EXPECT_GE(pLabel->sizeHint().height(), 260);

  auto* pLink = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
  ASSERT_NE(pLink, nullptr);
  EXPECT_TRUE(pLink->openExternalLinks());
  // Only the scheme and the end of the address are fixed here; the label is then held to whatever
  // NotesUrl returns, as both the target and the visible text, since arg() fills both %1 places.
  const QString url = WE_HelpDialog::NotesUrl();
  EXPECT_TRUE(url.startsWith(QStringLiteral("https://")));
  EXPECT_TRUE(url.endsWith(QStringLiteral("/games/zarns-pqx-world-editor-notes")));
  EXPECT_TRUE(pLink->text().contains(QStringLiteral("<a href=\"%1\">%1</a>").arg(url)));

  // The picture fits the dialog's width.
  dialog.show();
  EXPECT_EQ(dialog.width(), 571);
}

TEST_F(HelpDialogTest, CloseRejects) {
  WE_HelpDialog dialog;
  dialog.show();
  auto* pButtons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
  ASSERT_NE(pButtons, nullptr);
  ASSERT_NE(pButtons->button(QDialogButtonBox::Close), nullptr);
  pButtons->button(QDialogButtonBox::Close)->click();
  // A dialog that was never closed also has the result Rejected (0), so it is the hidden window
  // that shows the click took effect.
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
