// A scripted keyboard: key changes at given logic ticks, for runs that have
// nobody at the keyboard (headless runs, tests of the whole program). The
// program feeds each change to the system keyboard when its tick comes, so
// that it takes the road a real key takes.
//
// The script is text, one change a line:
//
//   # tick  key  state
//   600     205  down     (the right arrow key)
//   660     205  up
//
// tick: a decimal logic tick (at most kMaxTick); key: the engine key code
// (sys/input/SysKeyCodes.h), decimal or 0x hexadecimal, 1..255; state:
// "down" or "up" (any letter case). "#" starts a comment; blank lines are
// skipped. Changes are handed out in tick order, those of one tick in the
// order written.
//
// The mouse takes the word "mouse" in place of the key:
//
//   700     mouse middle down  (a button: left, right or middle)
//   700     mouse wheel 120    (the wheel turned by whole units, +- 100000)
//   720     mouse move 40 -8   (whole counts, +- 100000 each; + is right, down)
//   700     mouse button left down  (the same as "mouse left down")
//
// A game pad takes "pad" and its number, 0..9, in place of the key. The
// script's pads are virtual game controllers of their own (sys/input/
// SysVirtualPads.h), plugged in and out by the script:
//
//   800     pad 0 attach           (plugged in; "detach" unplugs it)
//   810     pad 0 button a down    (a b x y back guide start leftstick
//                                   rightstick leftshoulder rightshoulder
//                                   dpup dpdown dpleft dpright; down|up)
//   820     pad 0 axis leftx 0.8   (leftx lefty rightx righty from -1 to 1,
//                                   up and right positive; lefttrigger
//                                   righttrigger from 0 to 1)
//
// A line whose tick is "ui" and a number is timed by the front end's
// logical UI frame instead of the match's tick, for what is pressed before
// the match starts:
//
//   ui 40   28 down            (Return at the front end's frame 40)
//
// The word "quit" in place of the key ends the run there, the program's own
// way out (as its time limit's), with nothing after it:
//
//   ui 7400 quit               (exit once the front end's frame 7400 comes)
//
// Match ticks and UI frames are two clocks: each keeps its own order, and
// neither is wall-clock time.
//
// A script whose first line (blank lines and comments aside) is
//
//   clock program
//
// times every line by the program's own clock instead: every logic tick
// from the first one after start-up, front end and match alike (the UI
// frame clock, which runs in the match too). Its lines carry no "ui" and
// must come in tick order. A line
//
//   2400    shot Home          (a picture of the first frame after 2400)
//
// takes a screenshot of the first frame drawn after that tick, written as
// "Home.bmp" into the screenshots folder, on either clock. A shot's name is
// 1 to 64 letters, digits, "_" or "-" (never a path), each name once, at
// most 256 shots a script.
//
// A UI frame's line (or a line of a script on the program clock) can wait
// for a scene of the UI flow instead of pressing anything:
//
//   ui 900  wait Local Lobby   (from frame 900 on, hold until the flow's
//                               top scene "Local Lobby" is shown and
//                               takes input: the program says when)
//   ui 40   28 down            (Return 40 frames after it was)
//
// The rest of the line is the scene's name as the flow names it (1 to 64
// printable characters, spaces among them). The lines after a wait count
// their frames from the frame the wait was met, not from the start; a
// wait's frame is at or after those of the lines before it. Until the scene
// is shown nothing after the wait is handed out; a scene that never comes
// holds the rest of the script, and the run ends by its other ways (its
// time limit, /QUITAFTERSHOTS, a signal). At most 256 waits a script.
//
// A wait can hold for the online session's lobby instead of a scene, for
// what comes with the store's answers after the lobby's scene is shown:
//
//   ui 900  lobby 2            (from frame 900 on, hold until the lobby of
//                               the running session holds 2 players or more)
//
// The count is a whole number from 1 to 6; it is a wait in every other way
// (the lines after it count from the frame it was met, and it counts
// towards the 256).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

struct ScriptedKey {
  enum Kind : uint8_t {
    kKey = 0,
    kMouseButton,
    kMouseWheel,
    kMouseMove,
    kQuit,
    kShot,
    kWait,
    // The pad's kinds come last: a kind from kPadButton on names a pad.
    kPadButton,
    kPadAxis,
    kPadAttach,
    kPadDetach
  };
  uint32_t uTick = 0;
  // A key code, a mouse button (0 left, 1 right, 2 middle), a pad button
  // (kPadButtonNames) or a pad axis (kPadAxisNames).
  uint8_t uKey = 0;
  bool bPressed = false;
  Kind eKind = kKey;
  bool bUiFrame = false;   // timed by the front end's UI frame, not the match's tick
  uint8_t uPad = 0;        // the pad of a pad line
  int32_t iX = 0, iY = 0;  // the wheel's turn (both), or the motion
  float fValue = 0.0f;     // a pad axis: -1..1 for the sticks, 0..1 for the triggers
  uint16_t uShot = 0;      // a shot: its name's index in the script's names
  uint16_t uWait = 0;      // a wait: its scene's index in the script's scenes
  uint8_t uLobbyPlayers = 0;  // a wait for the lobby: the players it waits for (0: a scene's wait)
  // The UI frame lines' stretch: each wait ends one, and the ticks of a
  // stretch count from the frame the wait before it was met.
  uint16_t uStretch = 0;
};

// The pad's controls by the names a script gives them, in the order of SDL's
// game-controller buttons and axes.
inline constexpr const char* kPadButtonNames[] = {
    "a",         "b",          "x",            "y",             "back", "guide",  "start",  "leftstick",
    "rightstick", "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright"};
inline constexpr const char* kPadAxisNames[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
inline constexpr uint8_t kPadButtonCount = static_cast<uint8_t>(std::size(kPadButtonNames));
inline constexpr uint8_t kPadAxisCount = static_cast<uint8_t>(std::size(kPadAxisNames));
inline constexpr uint8_t kFirstPadTriggerAxis = 4;

class KeyScript {
 public:
  static constexpr uint32_t kMaxChanges = 65536;
  static constexpr uint32_t kMaxTick = 100000000;
  // The largest script text the program reads.
  static constexpr uint64_t kMaxBytes = 4u << 20;
  static constexpr int32_t kMaxMouseCounts = 100000;
  static constexpr uint32_t kMaxPads = 10;
  static constexpr size_t kMaxShotName = 64;
  static constexpr size_t kMaxShots = 256;
  static constexpr size_t kMaxWaits = 256;
  static constexpr size_t kMaxSceneName = 64;
  static constexpr uint32_t kMaxLobbyPlayers = 6;

  // Reads the text; false with the reason and its line in strWhy, and the
  // script then holds nothing.
  bool Parse(std::string_view text, std::string& strWhy);

  // Appends every change of the match's ticks due at or before uTick that
  // was not handed out yet.
  void TakeDue(uint32_t uTick, std::vector<ScriptedKey>& rOut);
  // The same for the changes timed by the front end's UI frames, up to the
  // first wait not met yet.
  void TakeDueUi(uint32_t uFrame, std::vector<ScriptedKey>& rOut);
  // The scene the UI frames' lines wait for at uFrame: the next of them is a
  // wait whose frame has come. Null when they wait for nothing.
  const std::string* GetDueWait(uint32_t uFrame) const;
  // The players the due wait at uFrame waits for in the lobby; 0 when the
  // due wait is a scene's, or nothing is due.
  uint32_t GetDueLobbyPlayers(uint32_t uFrame) const;
  // The due wait is met at uFrame: the lines after it count from there.
  void MeetWait(uint32_t uFrame);
  // The frame the last wait was met (0 before any), and how many were.
  uint32_t GetUiBase() const { return m_uUiBase; }
  size_t GetWaitsMet() const { return m_uWaitsMet; }

  // The changes of the match's ticks, and those of the UI frames.
  const std::vector<ScriptedKey>& GetChanges() const { return m_Changes; }
  const std::vector<ScriptedKey>& GetUiChanges() const { return m_UiChanges; }
  bool IsMatchDone() const { return m_uNext >= m_Changes.size(); }
  bool IsUiDone() const { return m_uNextUi >= m_UiChanges.size(); }
  bool IsDone() const { return IsMatchDone() && IsUiDone(); }
  // Whether any line names a pad.
  bool UsesPads() const;
  // Whether the script runs on the program's clock ("clock program"): then
  // every change is timed, and handed out, as a UI frame's.
  bool IsOnProgramClock() const { return m_bProgramClock; }
  // A shot's file name ("<name>.bmp").
  std::string GetShotFileName(const ScriptedKey& shot) const;
  // How many shots the script takes.
  size_t GetShotCount() const { return m_ShotNames.size(); }
  // The tick of the next shot not handed out yet, of the UI frames' clock
  // (the program's, for a script on it) or of the match's; false when that
  // clock has none left. A shot behind a wait not met yet has no tick yet:
  // UINT32_MAX.
  bool GetNextShotTick(bool bUiClock, uint32_t& rTick) const;

 private:
  std::vector<std::string> m_ShotNames;
  std::vector<std::string> m_WaitScenes;
  uint32_t m_uUiBase = 0;
  size_t m_uWaitsMet = 0;
  bool m_bProgramClock = false;
  std::vector<ScriptedKey> m_Changes;
  std::vector<ScriptedKey> m_UiChanges;
  size_t m_uNext = 0;
  size_t m_uNextUi = 0;
};

}  // namespace sys
