#include "editor/WE_BaseDialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <memory>

#include "shell/QtShell_EventTypes.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

// Apply answers from a script of results (the last one repeats) and may ask
// for a retry from inside Apply, as a dialog does when the user picks Retry.
class ScriptedDialog : public WE_BaseDialog {
 public:
  ScriptedDialog() : WE_BaseDialog(nullptr) { Populate(); }
  void Populate() override { ++m_iPopulates; }
  bool Apply() override {
    const bool bResult = m_Results.empty() ? true : m_Results.front();
    if (m_Results.size() > 1) m_Results.erase(m_Results.begin());
    ++m_iApplies;
    if (!bResult && m_bRetryOnFailure) ScheduleAccept();
    return bResult;
  }
  using WE_BaseDialog::event;

  std::vector<bool> m_Results;
  bool m_bRetryOnFailure = false;
  int m_iApplies = 0;
  int m_iPopulates = 0;
};

struct BaseDialogTest : ::testing::Test {
  void SetUp() override { m_pQt = std::make_unique<shelltest::OffscreenApp>(); }
  void TearDown() override { m_pQt.reset(); }
  std::unique_ptr<shelltest::OffscreenApp> m_pQt;
};

TEST_F(BaseDialogTest, HasNoHelpButtonAndNoMetaObjectOfItsOwn) {
  ScriptedDialog dialog;
  EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
  EXPECT_FALSE(dialog.IsAcceptScheduled());
  EXPECT_EQ(dialog.m_iPopulates, 1);  // the derived dialog's own call only
  // A dialog's meta-object links straight to QDialog through the base.
  EXPECT_EQ(dialog.metaObject(), &QDialog::staticMetaObject);
}

TEST_F(BaseDialogTest, OkClosesOnlyAfterASuccessfulApply) {
  ScriptedDialog dialog;
  dialog.m_Results = {false, true};
  dialog.show();
  dialog.accept();  // what the OK button runs
  EXPECT_EQ(dialog.m_iApplies, 1);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.accept();  // input corrected
  EXPECT_EQ(dialog.m_iApplies, 2);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(BaseDialogTest, ScheduledAcceptRunsOnceFromTheEventLoop) {
  ScriptedDialog dialog;
  dialog.show();
  dialog.ScheduleAccept();
  dialog.ScheduleAccept();  // already on its way: posts nothing
  EXPECT_TRUE(dialog.IsAcceptScheduled());
  EXPECT_EQ(dialog.m_iApplies, 0);  // never inside the caller
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.m_iApplies, 1);
  EXPECT_FALSE(dialog.IsAcceptScheduled());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.m_iApplies, 1);
}

TEST_F(BaseDialogTest, RetryFromApplyRunsApplyAgainOnALaterPass) {
  ScriptedDialog dialog;
  dialog.m_Results = {false, false, true};
  dialog.m_bRetryOnFailure = true;
  dialog.show();
  dialog.accept();
  EXPECT_EQ(dialog.m_iApplies, 1);
  EXPECT_TRUE(dialog.IsAcceptScheduled());
  QCoreApplication::processEvents();  // second Apply fails and schedules again
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.m_iApplies, 3);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(BaseDialogTest, OnlyTheAcceptEventRunsTheAcceptPath) {
  ScriptedDialog dialog;
  for (int iType : {QtShell_EventTypes::GetTreeApplyEvent(), QtShell_EventTypes::GetTreeDeleteEvent()}) {
    QEvent other(static_cast<QEvent::Type>(iType));
    dialog.event(&other);
  }
  EXPECT_EQ(dialog.m_iApplies, 0);
  QEvent accept(static_cast<QEvent::Type>(QtShell_EventTypes::GetDialogAcceptEvent()));
  dialog.event(&accept);
  EXPECT_EQ(dialog.m_iApplies, 1);
}

}  // namespace
