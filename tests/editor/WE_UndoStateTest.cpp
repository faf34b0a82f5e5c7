// The editor's undo steps over a real world system: the list and its
// cursor through changes, undos and redos; the 256-step limit; equal trees
// shared between steps and an edit reported twice recorded once; a prefab
// step reopening its prefab; a failed restore keeping the cursor; no steps
// in the restricted user editor.
#include <gtest/gtest.h>
#include <json/value.h>

#include <set>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_UndoState.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "shell/QtShell_CmdLine.h"

namespace {

class WE_UndoStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WS_SetReportCallback(nullptr);
    ASSERT_TRUE(WS_System::GetInstance()->Initialise(1, ".", false));
    ASSERT_NE(WSRM_System::GetInstance(), nullptr);
    WE_UndoState::Clear();
  }
  void TearDown() override {
    WE_UndoState::Clear();
    WS_System::GetInstance()->EditWorld();
  }
  static WS_System& World() { return *WS_System::GetInstance(); }
  // One edit: the world's seed becomes the value.
  static void Edit(uint32_t uSeed) { World().GetWorldInfo().m_uSeed = uSeed; }
  static uint32_t Seed() { return World().GetWorldInfo().m_uSeed; }
  static int Steps() { return static_cast<int>(WE_UndoState::GetSavedStates().size()); }
};

TEST_F(WE_UndoStateTest, ChangesUndosAndRedosMoveTheCursorAndANewChangeDropsTheRedoBranch) {
  Edit(1);
  ASSERT_TRUE(WE_UndoState::Reset(true));
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(WE_UndoState::GetCurrentIndex(), 0);
  // Nothing before the first step, nothing after the newest.
  EXPECT_FALSE(WE_UndoState::Undo());
  EXPECT_FALSE(WE_UndoState::Redo());
  for (uint32_t u : {2u, 3u, 4u}) {
    Edit(u);
    ASSERT_TRUE(WE_UndoState::AddStep());
  }
  EXPECT_EQ(Steps(), 4);
  EXPECT_FALSE(WE_UndoState::Redo());
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_EQ(Seed(), 3u);
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_EQ(Seed(), 2u);
  EXPECT_EQ(WE_UndoState::GetCurrentIndex(), 1);
  ASSERT_TRUE(WE_UndoState::Redo());
  EXPECT_EQ(Seed(), 3u);
  ASSERT_TRUE(WE_UndoState::Undo());

  Edit(9);
  ASSERT_TRUE(WE_UndoState::AddStep());
  EXPECT_EQ(Steps(), 3);
  EXPECT_EQ(WE_UndoState::GetCurrentIndex(), 2);
  EXPECT_FALSE(WE_UndoState::Redo());
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_EQ(Seed(), 2u);
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_EQ(Seed(), 1u);
  EXPECT_FALSE(WE_UndoState::Undo());
  EXPECT_EQ(Seed(), 1u);
}

TEST_F(WE_UndoStateTest, TheListKeepsTheNewestStepsUpToItsLimit) {
  Edit(0);
  WE_UndoState::Reset(true);
  for (uint32_t u = 1; u <= 300; ++u) {
    Edit(u);
    ASSERT_TRUE(WE_UndoState::AddStep());
  }
  ASSERT_EQ(Steps(), WE_UndoState::s_maxUndoStates);
  EXPECT_EQ(WE_UndoState::GetCurrentIndex(), WE_UndoState::s_maxUndoStates - 1);
  // The oldest step kept is the change 45 (300 - 256 + 1).
  int iUndos = 0;
  while (WE_UndoState::Undo()) ++iUndos;
  EXPECT_EQ(iUndos, WE_UndoState::s_maxUndoStates - 1);
  EXPECT_EQ(Seed(), 45u);
}

TEST_F(WE_UndoStateTest, EqualTreesShareOneObjectAndARepeatedEditIsOneStep) {
  WE_UndoState::Reset(true);
  // An edit that reports itself twice.
  Edit(5);
  ASSERT_TRUE(WE_UndoState::AddStep());
  EXPECT_FALSE(WE_UndoState::AddStep());
  EXPECT_EQ(Steps(), 2);

  // Prefab editing: the world stays the same while the prefab steps go on,
  // so every prefab step shares the one world object.
  const XIDFull prefab(7, 3);
  Json::Value document(Json::objectValue);
  document["scenegraph"] = Json::Value(Json::objectValue);
  {
    QebAssertCapture asserts;
    World().EditPrefab(prefab, document);
  }
  ASSERT_TRUE(World().IsEditingPrefab());
  ASSERT_TRUE(WE_UndoState::AddStep());
  World().EditWorld();
  ASSERT_TRUE(WE_UndoState::AddStep());
  std::set<const Json::Value*> worlds;
  for (const WE_UndoState* pStep : WE_UndoState::GetSavedStates()) worlds.insert(pStep->GetWorldRoot().get());
  EXPECT_EQ(Steps(), 4);
  EXPECT_EQ(worlds.size(), 2u);  // the first world, then the edited one three times
  EXPECT_EQ(WE_UndoState::GetSavedStates()[2]->GetCurPrefabID(), prefab);
  EXPECT_TRUE(WE_UndoState::GetSavedStates()[2]->IsEditingPrefab());

  // Undoing to the prefab step reopens the prefab; undoing further returns
  // to world editing.
  {
    QebAssertCapture asserts;
    ASSERT_TRUE(WE_UndoState::Undo());
  }
  EXPECT_TRUE(World().IsEditingPrefab());
  EXPECT_EQ(World().GetCurrentPrefabID(), prefab);
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_FALSE(World().IsEditingPrefab());
}

TEST_F(WE_UndoStateTest, OnlyTheCurrentStepKeepsItsTreesUnpacked) {
  Edit(1);
  WE_UndoState::Reset(true);
  for (uint32_t u : {2u, 3u, 4u}) {
    Edit(u);
    ASSERT_TRUE(WE_UndoState::AddStep());
  }
  const auto& steps = WE_UndoState::GetSavedStates();
  const auto PackedSteps = [&steps] {
    std::vector<bool> packed;
    for (const WE_UndoState* pStep : steps) packed.push_back(pStep->IsPacked());
    return packed;
  };
  EXPECT_EQ(PackedSteps(), (std::vector<bool>{true, true, true, false}));
  const Json::Value newest = *steps[3]->GetWorldRoot();

  // Undo reads the step before back and packs the one it leaves; the
  // packed step reads back as the tree it was.
  ASSERT_TRUE(WE_UndoState::Undo());
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_EQ(Seed(), 2u);
  EXPECT_EQ(PackedSteps(), (std::vector<bool>{true, false, true, true}));
  ASSERT_NE(steps[3]->GetWorldRoot(), nullptr);
  EXPECT_EQ(*steps[3]->GetWorldRoot(), newest);
  ASSERT_TRUE(WE_UndoState::Redo());
  ASSERT_TRUE(WE_UndoState::Redo());
  EXPECT_EQ(Seed(), 4u);

  // An edit after undos compares with the read-back step: the same world
  // again is no new step.
  ASSERT_TRUE(WE_UndoState::Undo());
  EXPECT_FALSE(WE_UndoState::AddStep());
  EXPECT_EQ(Steps(), 4);
}

TEST_F(WE_UndoStateTest, AFailedRestoreKeepsTheCursor) {
  Edit(1);
  WE_UndoState::Reset(true);
  Edit(2);
  ASSERT_TRUE(WE_UndoState::AddStep());
  // The first step's world no longer reads.
  (*WE_UndoState::GetSavedStates()[0]->GetWorldRoot())["scenegraph"] = 5;
  QebAssertCapture asserts;
  EXPECT_FALSE(WE_UndoState::Undo());
  EXPECT_EQ(WE_UndoState::GetCurrentIndex(), 1);
}

// The world's loading flag as each node of a restore was read.
std::vector<bool> s_FlagAtRead;
void SeeFlagAtRead() { s_FlagAtRead.push_back(WS_System::GetInstance()->IsLoading()); }

// A restore reads its nodes with the world's loading flag raised and gives
// the flag back as it found it, whether the step reads or not.
TEST_F(WE_UndoStateTest, ARestoreReadsWithTheLoadingFlagRaisedAndGivesItBackOnEveryWayOut) {
  ASSERT_NE(World().GetLevelSceneGraph().CreateNode(WS_TYPE_NODE_GROUP, XID(), XID(), true, true), nullptr);
  World().SetNodeLoadNotify(&SeeFlagAtRead);
  for (const bool bReads : {true, false}) {
    for (const bool bRaisedBefore : {false, true}) {
      Edit(1);
      ASSERT_TRUE(WE_UndoState::Reset(true));
      Edit(2);
      ASSERT_TRUE(WE_UndoState::AddStep());
      if (!bReads) (*WE_UndoState::GetSavedStates()[0]->GetWorldRoot())["scenegraph"] = 5;
      s_FlagAtRead.clear();
      World().SetLoading(bRaisedBefore);
      QebAssertCapture asserts;
      EXPECT_EQ(WE_UndoState::Undo(), bReads);
      if (bReads) {
        EXPECT_EQ(s_FlagAtRead, std::vector<bool>(1, true));
      }
      EXPECT_EQ(World().IsLoading(), bRaisedBefore) << (bReads ? "read" : "refused");
    }
  }
  World().SetLoading(false);
  World().SetNodeLoadNotify(nullptr);
}

TEST_F(WE_UndoStateTest, TheRestrictedUserEditorRecordsNothing) {
  WE_UndoState::Reset(true);
  ASSERT_EQ(Steps(), 1);
  XCmdLine cmdLine;
  cmdLine.Parse("zarns /RUNMODE:USER_EDITOR");
  QtShell_CmdLine::Create(cmdLine);
  ASSERT_TRUE(QtShell_CmdLine::GetInstance()->GetRestrictedUserEditor());
  Edit(77);
  EXPECT_FALSE(WE_UndoState::AddStep());
  QtShell_CmdLine::DestroyInstance();
  EXPECT_EQ(Steps(), 1);
}

}  // namespace
