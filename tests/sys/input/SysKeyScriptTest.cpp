#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/input/SysKeyScript.h"

namespace {

// The changes come out in tick order (one tick's in the order written), each
// once, as their ticks are reached.
TEST(SysKeyScriptTest, ChangesAreHandedOutInTickOrderWhenTheirTicksCome) {
  sys::KeyScript script;
  std::string strWhy;
  const char* pszText =
      "# a comment line\n"
      "  600 205 down   # right\r\n"
      "\n"
      "10\t0x1C\tDOWN\n"
      "600 205 Up\n"
      "12 28 up";
  ASSERT_TRUE(script.Parse(pszText, strWhy)) << strWhy;
  EXPECT_TRUE(strWhy.empty());
  std::vector<sys::ScriptedKey> due;
  script.TakeDue(9, due);
  EXPECT_TRUE(due.empty());
  script.TakeDue(599, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].uTick, 10u);
  EXPECT_EQ(due[0].uKey, 0x1C);
  EXPECT_TRUE(due[0].bPressed);
  EXPECT_EQ(due[1].uTick, 12u);
  EXPECT_FALSE(due[1].bPressed);
  EXPECT_FALSE(script.IsDone());
  due.clear();
  script.TakeDue(100000, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_TRUE(due[0].bPressed);  // the down written first stays first
  EXPECT_FALSE(due[1].bPressed);
  EXPECT_EQ(due[1].uKey, 205);
  EXPECT_TRUE(script.IsDone());
  due.clear();
  script.TakeDue(200000, due);
  EXPECT_TRUE(due.empty());
}

// The mouse's lines: a button's change, a wheel turn (both values) and a
// motion, in tick order among the keys.
TEST(SysKeyScriptTest, MouseLinesGiveButtonsWheelTurnsAndMoves) {
  sys::KeyScript script;
  std::string strWhy;
  ASSERT_TRUE(script.Parse("30 mouse MIDDLE down\n10 mouse wheel -120\n20 mouse move 40 -8\n30 205 down\n"
                           "31 mouse left up\n32 mouse wheel +100000",
                           strWhy))
      << strWhy;
  std::vector<sys::ScriptedKey> due;
  script.TakeDue(100, due);
  ASSERT_EQ(due.size(), 6u);
  EXPECT_EQ(due[0].eKind, sys::ScriptedKey::kMouseWheel);
  EXPECT_EQ(due[0].iX, -120);
  EXPECT_EQ(due[0].iY, -120);
  EXPECT_EQ(due[1].eKind, sys::ScriptedKey::kMouseMove);
  EXPECT_EQ(due[1].iX, 40);
  EXPECT_EQ(due[1].iY, -8);
  EXPECT_EQ(due[2].eKind, sys::ScriptedKey::kMouseButton);
  EXPECT_EQ(due[2].uKey, 2);
  EXPECT_TRUE(due[2].bPressed);
  EXPECT_EQ(due[3].eKind, sys::ScriptedKey::kKey);
  EXPECT_EQ(due[3].uKey, 205);
  EXPECT_EQ(due[4].uKey, 0);
  EXPECT_FALSE(due[4].bPressed);
  EXPECT_EQ(due[5].iX, 100000);
}

// A bad line refuses the whole script, naming the line; a good script read
// before is gone.
TEST(SysKeyScriptTest, ABadLineRefusesTheScriptAndNamesTheLine) {
  struct Row {
    const char* pszText;
    const char* pszWhy;
  };
  const Row kRows[] = {
      {"1 205 down\nx 205 down", "line 2: the tick"},
      {"-1 205 down", "line 1: the tick"},
      {"100000001 205 down", "line 1: the tick"},
      {"99999999999999999999 205 down", "line 1: the tick"},
      {"0x10 205 down", "line 1: the tick"},
      {"1 0 down", "line 1: the key"},
      {"1 256 down", "line 1: the key"},
      {"1 0x100 down", "line 1: the key"},
      {"1 0x down", "line 1: the key"},
      {"1 Right down", "line 1: the key"},
      {"1 205", "line 1: the state"},
      {"1 205 pressed", "line 1: the state"},
      {"\n\n1 205 down up", "line 3: a change is"},
      {"1 mouse", "line 1: the mouse's change"},
      {"1 mouse back down", "line 1: the mouse's change"},
      {"1 mouse left pressed", "line 1: the state"},
      {"1 mouse left down up", "line 1: a change is"},
      {"1 mouse wheel", "line 1: a wheel turn"},
      {"1 mouse wheel 100001", "line 1: a wheel turn"},
      {"1 mouse wheel 1 2", "line 1: a wheel turn"},
      {"1 mouse wheel --1", "line 1: a wheel turn"},
      {"1 mouse move 1", "line 1: a mouse move"},
      {"1 mouse move 1 -100001", "line 1: a mouse move"},
      {"1 mouse move 1 2 3", "line 1: a change is"},
      {"1 mouse button", "line 1: the mouse's change"},
      {"1 mouse button wheel 3", "line 1: the mouse's change"},
      {"1 mouse button left", "line 1: the state"},
      {"1 tablet left down", "line 1: the key"},
      {"1 pad", "line 1: the pad is"},
      {"1 pad 10 attach", "line 1: the pad is"},
      {"1 pad -1 attach", "line 1: the pad is"},
      {"1 pad 0x1 attach", "line 1: the pad is"},
      {"1 pad 0", "line 1: the pad's change"},
      {"1 pad 0 plug", "line 1: the pad's change"},
      {"1 pad 0 attach now", "line 1: a pad's change has"},
      {"1 pad 0 button", "line 1: the pad's button"},
      {"1 pad 0 button start", "line 1: the state"},
      {"1 pad 0 button z down", "line 1: the pad's button"},
      {"1 pad 0 button a down up", "line 1: a pad's change has"},
      {"1 pad 0 axis", "line 1: the pad's axis"},
      {"1 pad 0 axis leftz 0.5", "line 1: the pad's axis"},
      {"1 pad 0 axis leftx", "line 1: a stick's position"},
      {"1 pad 0 axis leftx 1.000001", "line 1: a stick's position"},
      {"1 pad 0 axis leftx -1.5", "line 1: a stick's position"},
      {"1 pad 0 axis leftx 12", "line 1: a stick's position"},
      {"1 pad 0 axis leftx .", "line 1: a stick's position"},
      {"1 pad 0 axis leftx 0.1234567", "line 1: a stick's position"},
      {"1 pad 0 axis leftx 0,5", "line 1: a stick's position"},
      {"1 pad 0 axis leftx nan", "line 1: a stick's position"},
      {"1 pad 0 axis righttrigger -0.1", "line 1: a trigger's position"},
      {"1 pad 0 axis lefttrigger 2", "line 1: a trigger's position"},
      {"1 pad 0 axis leftx 0.5 0.5", "line 1: a pad's change has"},
      {"ui", "line 1: the UI frame"},
      {"ui 40", "line 1: the key"},
      {"ui x 28 down", "line 1: the UI frame"},
      {"ui 100000001 28 down", "line 1: the UI frame"},
      {"1 ui 28 down", "line 1: the key"},
      {"5 30 down\n7 quit now", "line 2: a quit has nothing after it"},
      {"ui 9 QUIT 28 down", "line 1: a quit has nothing after it"},
      {"quit", "line 1: the tick"},
      {"1 shot", "line 1: a shot's name"},
      {"1 shot ../Home", "line 1: a shot's name"},
      {"1 shot a/b", "line 1: a shot's name"},
      {"1 shot a\\b", "line 1: a shot's name"},
      {"1 shot Home.bmp", "line 1: a shot's name"},
      {"1 shot Home Lobby", "line 1: a shot's name"},
      {"1 shot aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "line 1: a shot's name"},
      {"1 shot Home\n2 shot Home", "line 2: each shot has a name of its own"},
      {"# first\n5 30 down\nclock program", "line 3: \"clock program\" is the script's first line"},
      {"clock", "line 1: the only clock"},
      {"clock match", "line 1: the only clock"},
      {"clock program now", "line 1: the only clock"},
      {"clock program\nui 3 28 down", "line 2: a script on the program clock times every line by it"},
      {"clock program\n5 30 down\n5 30 up\n4 31 down", "line 4: a script on the program clock gives its lines in tick order"},
      {"clock program\nclock program", "line 2: \"clock program\" is the script's first line"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszText);
    sys::KeyScript script;
    std::string strWhy;
    ASSERT_TRUE(script.Parse("5 30 down", strWhy));
    EXPECT_FALSE(script.Parse(row.pszText, strWhy));
    EXPECT_EQ(strWhy.rfind(row.pszWhy, 0), 0u) << strWhy;
    EXPECT_TRUE(script.GetChanges().empty());
    EXPECT_TRUE(script.IsDone());
  }
  // The number of changes is capped.
  std::string strMany;
  for (uint32_t i = 0; i <= sys::KeyScript::kMaxChanges; ++i) strMany += "1 30 down\n";
  sys::KeyScript script;
  std::string strWhy;
  EXPECT_FALSE(script.Parse(strMany, strWhy));
  EXPECT_EQ(strWhy, "line 65537: a script holds at most 65536 changes");
  // So is the number of shots.
  std::string strShots;
  for (uint32_t i = 0; i <= sys::KeyScript::kMaxShots; ++i) strShots += "1 shot s" + std::to_string(i) + "\n";
  EXPECT_FALSE(script.Parse(strShots, strWhy));
  EXPECT_EQ(strWhy, "line 257: a script takes at most 256 shots");
}

// "clock program" times every line by the program's clock, handed out as
// the UI frames' are; shots are changes of their own with the file names
// their lines give, on either clock.
TEST(SysKeyScriptTest, TheProgramClockTimesEveryLineAndShotsNameTheirPictures) {
  sys::KeyScript script;
  std::string strWhy;
  ASSERT_TRUE(script.Parse("# the road\n\nClock Program\n900 28 down\n910 28 up\n2400 shot Home\n"
                           "2400 mouse left down\n5000 pad 0 attach\n9000 shot Results_2\n9600 quit\n",
                           strWhy))
      << strWhy;
  EXPECT_TRUE(script.IsOnProgramClock());
  EXPECT_TRUE(script.GetChanges().empty());
  ASSERT_EQ(script.GetUiChanges().size(), 7u);
  EXPECT_EQ(script.GetShotCount(), 2u);
  for (const sys::ScriptedKey& change : script.GetUiChanges()) EXPECT_TRUE(change.bUiFrame);
  uint32_t uNextShot = 0;
  EXPECT_FALSE(script.GetNextShotTick(false, uNextShot));  // nothing on the match's clock
  ASSERT_TRUE(script.GetNextShotTick(true, uNextShot));
  EXPECT_EQ(uNextShot, 2400u);
  std::vector<sys::ScriptedKey> due;
  script.TakeDueUi(2400, due);
  ASSERT_TRUE(script.GetNextShotTick(true, uNextShot));
  EXPECT_EQ(uNextShot, 9000u);  // the next once the first is handed out
  ASSERT_EQ(due.size(), 4u);
  EXPECT_EQ(due[2].eKind, sys::ScriptedKey::kShot);
  EXPECT_EQ(script.GetShotFileName(due[2]), "Home.bmp");
  EXPECT_EQ(due[3].eKind, sys::ScriptedKey::kMouseButton);  // the shot's tick keeps the written order
  EXPECT_EQ(script.GetShotFileName(due[3]), "");             // not a shot
  due.clear();
  script.TakeDueUi(9600, due);
  ASSERT_EQ(due.size(), 3u);
  EXPECT_EQ(script.GetShotFileName(due[1]), "Results_2.bmp");
  EXPECT_EQ(due[2].eKind, sys::ScriptedKey::kQuit);
  EXPECT_TRUE(script.IsDone());
  EXPECT_FALSE(script.GetNextShotTick(true, uNextShot));

  // Without the clock line a shot is a change of the match's ticks (or of
  // the UI frames after "ui"), and the lines may come in any order.
  ASSERT_TRUE(script.Parse("700 shot Aim\nui 40 shot Lobby\n600 205 down", strWhy)) << strWhy;
  EXPECT_FALSE(script.IsOnProgramClock());
  ASSERT_EQ(script.GetChanges().size(), 2u);
  EXPECT_EQ(script.GetChanges()[1].eKind, sys::ScriptedKey::kShot);
  EXPECT_EQ(script.GetShotFileName(script.GetChanges()[1]), "Aim.bmp");
  ASSERT_EQ(script.GetUiChanges().size(), 1u);
  EXPECT_EQ(script.GetShotFileName(script.GetUiChanges()[0]), "Lobby.bmp");
  ASSERT_TRUE(script.GetNextShotTick(false, uNextShot));
  EXPECT_EQ(uNextShot, 700u);
  ASSERT_TRUE(script.GetNextShotTick(true, uNextShot));
  EXPECT_EQ(uNextShot, 40u);
  // A new text forgets the old one's clock and names.
  ASSERT_TRUE(script.Parse("clock program\n1 shot A", strWhy));
  ASSERT_TRUE(script.Parse("1 30 down", strWhy));
  EXPECT_FALSE(script.IsOnProgramClock());
  EXPECT_EQ(script.GetShotCount(), 0u);
}

// Pad lines name the pad, the control and its state or position; the
// sticks' positions are read as written, without the locale.
TEST(SysKeyScriptTest, PadLinesGiveAttachDetachButtonsAndAxes) {
  sys::KeyScript script;
  std::string strWhy;
  ASSERT_TRUE(script.Parse("5 pad 0 attach\n6 PAD 9 attach\n7 pad 0 button A down\n8 pad 0 button dpright up\n"
                           "9 pad 9 axis leftx 0.8\n9 pad 9 axis lefty -1\n9 pad 9 axis righty +.25\n"
                           "9 pad 9 axis righttrigger 1.0\n9 pad 9 axis lefttrigger 0\n10 pad 0 detach\n",
                           strWhy))
      << strWhy;
  EXPECT_TRUE(script.UsesPads());
  std::vector<sys::ScriptedKey> due;
  script.TakeDue(100, due);
  ASSERT_EQ(due.size(), 10u);
  EXPECT_EQ(due[0].eKind, sys::ScriptedKey::kPadAttach);
  EXPECT_EQ(due[0].uPad, 0);
  EXPECT_EQ(due[1].uPad, 9);
  EXPECT_EQ(due[2].eKind, sys::ScriptedKey::kPadButton);
  EXPECT_EQ(due[2].uKey, 0);  // a
  EXPECT_TRUE(due[2].bPressed);
  EXPECT_EQ(due[3].uKey, 14);  // dpright
  EXPECT_FALSE(due[3].bPressed);
  struct Axis {
    uint8_t uAxis;
    float fValue;
  };
  const Axis kAxes[] = {{0, 0.8f}, {1, -1.0f}, {3, 0.25f}, {5, 1.0f}, {4, 0.0f}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(due[4 + i].eKind, sys::ScriptedKey::kPadAxis);
    EXPECT_EQ(due[4 + i].uPad, 9);
    EXPECT_EQ(due[4 + i].uKey, kAxes[i].uAxis);
    EXPECT_FLOAT_EQ(due[4 + i].fValue, kAxes[i].fValue);
  }
  EXPECT_EQ(due[9].eKind, sys::ScriptedKey::kPadDetach);
  ASSERT_TRUE(script.Parse("5 30 down\n6 mouse button right down\n7 quit", strWhy));
  EXPECT_FALSE(script.UsesPads());  // a quit names no pad
  EXPECT_EQ(script.GetChanges()[2].eKind, sys::ScriptedKey::kQuit);
  EXPECT_EQ(script.GetChanges()[1].eKind, sys::ScriptedKey::kMouseButton);
  EXPECT_EQ(script.GetChanges()[1].uKey, 1);
}

// "ui" lines keep a clock of their own: the front end's frames hand them
// out, the match's ticks do not, and each clock keeps its own order.
TEST(SysKeyScriptTest, UiFrameLinesAreHandedOutByTheirOwnClock) {
  sys::KeyScript script;
  std::string strWhy;
  ASSERT_TRUE(script.Parse("ui 40 28 down\n600 205 down\nUI 20 pad 1 attach\nui 41 mouse left down\n10 57 down\n"
                           "ui 41 Quit # the run ends\n",
                           strWhy))
      << strWhy;
  EXPECT_EQ(script.GetChanges().size(), 2u);
  EXPECT_EQ(script.GetUiChanges().size(), 4u);
  std::vector<sys::ScriptedKey> due;
  script.TakeDue(1000, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].uKey, 57);
  EXPECT_FALSE(due[0].bUiFrame);
  EXPECT_TRUE(script.IsMatchDone());
  EXPECT_FALSE(script.IsDone());
  due.clear();
  script.TakeDueUi(40, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].eKind, sys::ScriptedKey::kPadAttach);
  EXPECT_EQ(due[0].uTick, 20u);
  EXPECT_TRUE(due[0].bUiFrame);
  EXPECT_EQ(due[1].uKey, 28);
  due.clear();
  script.TakeDueUi(41, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].eKind, sys::ScriptedKey::kMouseButton);
  // A quit comes after what its frame gives before it.
  EXPECT_EQ(due[1].eKind, sys::ScriptedKey::kQuit);
  EXPECT_EQ(due[1].uTick, 41u);
  EXPECT_TRUE(script.IsDone());
}

// A wait holds the UI frames' lines until it is met; the lines after it
// count from the frame it was met, on either clock that times UI lines.
TEST(SysKeyScriptTest, AWaitHoldsTheLinesAfterItAndTheyCountFromTheFrameItIsMet) {
  struct Row {
    const char* pszText;
    bool bProgramClock;
  };
  const Row kRows[] = {
      {"ui 10 28 down\nui 20 28 up\nui 20 wait  Local Lobby  \nui 5 205 down\nui 0 shot Lobby\n"
       "ui 7 wait Options\nui 0 quit\n",
       false},
      {"clock program\n10 28 down\n20 28 up\n20 wait Local Lobby\n0 shot Lobby\n5 205 down\n7 wait Options\n"
       "0 quit\n",
       true},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszText);
    sys::KeyScript script;
    std::string strWhy;
    ASSERT_TRUE(script.Parse(row.pszText, strWhy)) << strWhy;
    EXPECT_EQ(script.IsOnProgramClock(), row.bProgramClock);
    std::vector<sys::ScriptedKey> due;
    EXPECT_EQ(script.GetDueWait(19), nullptr);
    script.TakeDueUi(1000, due);
    ASSERT_EQ(due.size(), 2u);  // the two before the wait, and no more however late
    EXPECT_EQ(due[1].uTick, 20u);
    const std::string* pScene = script.GetDueWait(1000);
    ASSERT_NE(pScene, nullptr);
    EXPECT_EQ(*pScene, "Local Lobby");  // the spaces around the name are not part of it
    // The shot behind the wait has no frame yet, but is still to come.
    uint32_t uShot = 0;
    ASSERT_TRUE(script.GetNextShotTick(true, uShot));
    EXPECT_EQ(uShot, UINT32_MAX);
    EXPECT_FALSE(script.IsDone());
    // Met at frame 1000: the next stretch counts from there.
    script.MeetWait(1000);
    EXPECT_EQ(script.GetWaitsMet(), 1u);
    ASSERT_TRUE(script.GetNextShotTick(true, uShot));
    EXPECT_EQ(uShot, 1000u);
    due.clear();
    script.TakeDueUi(1000, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].eKind, sys::ScriptedKey::kShot);
    EXPECT_EQ(due[0].uTick, 1000u);
    due.clear();
    script.TakeDueUi(1005, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].uKey, 205);
    EXPECT_EQ(due[0].uTick, 1005u);
    // The second wait is not due before its own frame, 1007.
    EXPECT_EQ(script.GetDueWait(1006), nullptr);
    script.MeetWait(1006);  // a wait not due is not met
    EXPECT_EQ(script.GetWaitsMet(), 1u);
    ASSERT_NE(script.GetDueWait(1007), nullptr);
    EXPECT_EQ(*script.GetDueWait(1007), "Options");
    script.MeetWait(2000);
    due.clear();
    script.TakeDueUi(2000, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].eKind, sys::ScriptedKey::kQuit);
    EXPECT_TRUE(script.IsDone());
  }
}

// A wait for the lobby's players is a wait like a scene's: it holds the
// lines after it, which count from the frame it is met; it names its
// players, a scene's wait none.
TEST(SysKeyScriptTest, ALobbysWaitHoldsLikeASceneWaitAndNamesItsPlayers) {
  for (const char* pszText : {"ui 10 28 down\nui 20 LOBBY 2\nui 5 205 down\nui 5 wait Options\n",
                              "clock program\n10 28 down\n20 lobby 2\n5 205 down\n5 wait Options\n"}) {
    SCOPED_TRACE(pszText);
    sys::KeyScript script;
    std::string strWhy;
    ASSERT_TRUE(script.Parse(pszText, strWhy)) << strWhy;
    std::vector<sys::ScriptedKey> due;
    script.TakeDueUi(1000, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(script.GetDueLobbyPlayers(19), 0u) << "not due before its frame";
    ASSERT_NE(script.GetDueWait(20), nullptr);
    EXPECT_EQ(script.GetDueLobbyPlayers(20), 2u);
    script.MeetWait(300);
    due.clear();
    script.TakeDueUi(304, due);
    EXPECT_TRUE(due.empty()) << "the key after it counts from the frame it was met";
    script.TakeDueUi(305, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].uKey, 205);
    ASSERT_NE(script.GetDueWait(305), nullptr);
    EXPECT_EQ(*script.GetDueWait(305), "Options");
    EXPECT_EQ(script.GetDueLobbyPlayers(305), 0u) << "a scene's wait";
  }
}

// Lines of one stretch sort by their frames and the wait comes after them;
// the match's ticks keep their own clock beside the waits.
TEST(SysKeyScriptTest, AWaitEndsItsStretchAndLeavesTheMatchClockAlone) {
  sys::KeyScript script;
  std::string strWhy;
  ASSERT_TRUE(script.Parse("ui 30 28 up\nui 30 28 down\n50 57 down\nui 30 wait Front End\nui 2 28 down\n"
                           "ui 1 57 up\n",
                           strWhy))
      << strWhy;
  std::vector<sys::ScriptedKey> due;
  script.TakeDue(50, due);
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].uTick, 50u);
  due.clear();
  script.TakeDueUi(30, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_FALSE(due[0].bPressed);  // one frame's lines in the order written
  ASSERT_NE(script.GetDueWait(30), nullptr);
  script.MeetWait(40);
  due.clear();
  script.TakeDueUi(42, due);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].uKey, 57);  // its stretch in frame order: 41, then 42
  EXPECT_EQ(due[0].uTick, 41u);
  EXPECT_EQ(due[1].uTick, 42u);
}

TEST(SysKeyScriptTest, ABadWaitRefusesTheScriptAndNamesTheLine) {
  struct Row {
    const char* pszText;
    const char* pszWhy;
  };
  const std::string strLongName(65, 'a');
  const std::string strLongLine = "ui 0 wait " + strLongName;
  std::string strManyWaits;
  for (int i = 0; i < 257; ++i) strManyWaits += "ui 0 wait Options\n";
  const Row kRows[] = {
      {"10 wait Options", "line 1: a wait is timed by the UI frames"},
      {"ui 10 wait", "line 1: a wait names its scene"},
      {"ui 10 wait   \t ", "line 1: a wait names its scene"},
      {"ui 10 wait Opt\x01ions", "line 1: a wait names its scene"},
      {"ui 10 wait Opt\xc3\xa9ons", "line 1: a wait names its scene"},
      {strLongLine.c_str(), "line 1: a wait names its scene"},
      {"ui 40 28 down\nui 39 wait Options", "line 2: a wait's frame is at or after"},
      {"ui 40 28 down\nui 40 wait A\nui 5 28 up\nui 4 wait B", "line 4: a wait's frame is at or after"},
      {"ui x wait Options", "line 1: the UI frame"},
      {"clock program\n5 28 down\n5 wait A\n3 28 up\n2 28 down", "line 5: a script on the program clock gives"},
      {strManyWaits.c_str(), "line 257: a script waits at most 256 times"},
      {"10 lobby 2", "line 1: a wait is timed by the UI frames: \"ui <frame> lobby <players>\""},
      {"ui 10 lobby", "line 1: a lobby's wait names its players"},
      {"ui 10 lobby 0", "line 1: a lobby's wait names its players"},
      {"ui 10 lobby 7", "line 1: a lobby's wait names its players"},
      {"ui 10 lobby two", "line 1: a lobby's wait names its players"},
      {"ui 10 lobby 0x2", "line 1: a lobby's wait names its players"},
      {"ui 10 lobby 2 players", "line 1: a lobby's wait names its players"},
      {"ui 40 28 down\nui 39 lobby 2", "line 2: a wait's frame is at or after"},
  };
  for (const Row& row : kRows) {
    sys::KeyScript script;
    std::string strWhy;
    EXPECT_FALSE(script.Parse(row.pszText, strWhy)) << row.pszText;
    EXPECT_EQ(strWhy.rfind(row.pszWhy, 0), 0u) << row.pszText << " -> " << strWhy;
    EXPECT_TRUE(script.GetUiChanges().empty());
    EXPECT_EQ(script.GetDueWait(100000), nullptr);
  }
  // A name at the longest, and a wait at frame 0 of a stretch, are good.
  sys::KeyScript script;
  std::string strWhy;
  EXPECT_TRUE(script.Parse("ui 0 wait " + std::string(64, 'a') + "\nui 0 wait B", strWhy)) << strWhy;
}

}  // namespace
