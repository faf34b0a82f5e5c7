// The log pane: one span per record, coloured and worded by level, with the
// category and message shown as text; records from another thread arrive on
// the GUI thread in order.
#include "editor/WE_LogView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <thread>

#include "shell/QtShell_Logging.h"
#include "tests/shell/ShellTestSupport.h"

TEST(WE_LogViewTest, EachLevelGivesItsColourWordAndWeight) {
  struct Case {
    int iLevel;
    const char* pszLine;
  } const cases[] = {
      {40, "<span style=\"color:#ff0000;\">[Saver] ERROR: disk full</span>"},
      {45, "<span style=\"color:#ff0000;\">[Saver] ERROR: disk full</span>"},
      {50, "<span style=\"color:#ff0000; font-weight: bold;\">[Saver] CRITICAL: disk full</span>"},
      {55, "<span style=\"color:#ff0000; font-weight: bold;\">[Saver] CRITICAL: disk full</span>"},
      {30, "<span style=\"color:#800080;\">[Saver] WARNING: disk full</span>"},
      {39, "<span style=\"color:#800080;\">[Saver] WARNING: disk full</span>"},
      {20, "<span style=\"color:#000000;\">[Saver] INFO: disk full</span>"},
      {10, "<span style=\"color:#808080;\">[Saver] DEBUG: disk full</span>"},
      {5, "<span style=\"color:#000000;\">[Saver] disk full</span>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WE_LogView::FormatLine(c.iLevel, QStringLiteral("Saver"), QStringLiteral("disk full")).toStdString(),
              c.pszLine)
        << c.iLevel;
  }
}

// Names from downloaded worlds reach the log: they stay text.
TEST(WE_LogViewTest, MarkupInCategoryOrMessageIsShownAsText) {
  shelltest::OffscreenApp qt;
  WE_LogView view(nullptr);
  view.AddLine(40, QStringLiteral("<b>World</b>"), QStringLiteral("<img src=\"x\"><a href=\"y\">go</a> & more"));
  EXPECT_EQ(WE_LogView::FormatLine(40, QStringLiteral("<b>"), QStringLiteral("a&b")),
            QStringLiteral("<span style=\"color:#ff0000;\">[&lt;b&gt;] ERROR: a&amp;b</span>"));
  EXPECT_EQ(view.toPlainText(), QStringLiteral("[<b>World</b>] ERROR: <img src=\"x\"><a href=\"y\">go</a> & more"));
  EXPECT_FALSE(view.toHtml().contains(QStringLiteral("<img")));
  EXPECT_FALSE(view.toHtml().contains(QStringLiteral("<a ")));
  EXPECT_TRUE(view.isReadOnly());
}

TEST(WE_LogViewTest, RecordsOfEveryThreadArriveOnTheGuiThreadInOrder) {
  shelltest::OffscreenApp qt;
  WE_LogView view(nullptr);
  QtShell_Logging::GetInstance()->Log20("Main", "first");
  std::thread worker([] {
    for (int i = 0; i < 50; ++i) QtShell_Logging::GetInstance()->Log30("Worker", "line %d", i);
  });
  worker.join();
  // Queued for the GUI thread: not there until its event loop runs.
  EXPECT_EQ(view.document()->blockCount(), 1);
  QCoreApplication::processEvents();
  const QStringList lines = view.toPlainText().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 51);
  EXPECT_EQ(lines.front(), QStringLiteral("[Main] INFO: first"));
  for (int i = 0; i < 50; ++i) EXPECT_EQ(lines[i + 1], QStringLiteral("[Worker] WARNING: line %1").arg(i));
}
