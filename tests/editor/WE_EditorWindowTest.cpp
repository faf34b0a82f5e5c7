// The editor window's file commands: a world opened names the window and
// enables the save; a world that cannot be opened changes neither; an edit
// marks the world in the title; a save without the editor's world tools is
// refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QStatusBar>
#include <filesystem>
#include <fstream>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorWindow.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "shell/QtShell_Editor.h"
#include "tests/shell/ShellTestSupport.h"


TEST(WE_EditorWindowTest, AnOpenedWorldNamesTheWindowAndEnablesItsSave) {
  shelltest::OffscreenApp qt;
  WS_SetReportCallback(nullptr);
  ASSERT_TRUE(WS_System::GetInstance()->Initialise(1, ".", false));
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "we_editor_window_test";
  std::filesystem::create_directories(folder);
  const std::filesystem::path good = folder / "Island.wld";
  const std::filesystem::path bad = folder / "Broken.wld";
  std::ofstream(good) << R"({"Master": {"Version": 1}, "MatchSpec": "set-up", "World": {"scenegraph": {}}})";
  std::ofstream(bad) << R"({"Master": {"Version": 1}, "World": )";

  QtShell_Editor editor;
  WE_EditorWindow window(editor);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zarns PQX World Editor"));
  EXPECT_FALSE(window.GetSaveAsAction()->isEnabled());

  EXPECT_FALSE(window.OpenWorld(QString::fromStdString(bad.string())));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zarns PQX World Editor"));
  EXPECT_FALSE(window.GetSaveAsAction()->isEnabled());
  EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("could not be opened")));

  ASSERT_TRUE(window.OpenWorld(QString::fromStdString(good.string())));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zarns PQX World Editor - Island.wld"));
  EXPECT_TRUE(window.GetSaveAsAction()->isEnabled());

  // An edit marks the world (the shell reaches the slot by its name) until
  // a world is opened again.
  EXPECT_FALSE(window.IsWorldChanged());
  ASSERT_TRUE(QMetaObject::invokeMethod(&window, "OnWorldChanged", Qt::DirectConnection));
  EXPECT_TRUE(window.IsWorldChanged());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zarns PQX World Editor - Island.wld*"));
  ASSERT_TRUE(window.OpenWorld(QString::fromStdString(good.string())));
  EXPECT_FALSE(window.IsWorldChanged());
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Zarns PQX World Editor - Island.wld"));

  // The world tools were never set up: the save is refused and says so.
  QebAssertCapture asserts;
  const std::filesystem::path saved = folder / "Saved.wld";
  EXPECT_FALSE(window.SaveWorld(QString::fromStdString(saved.string())));
  EXPECT_FALSE(std::filesystem::exists(saved));
  EXPECT_TRUE(window.statusBar()->currentMessage().contains(QStringLiteral("could not be saved")));
  EXPECT_EQ(window.GetWorldPath(), QString::fromStdString(good.string()));
  std::filesystem::remove_all(folder);
}
