// The game part of the shell: creates the game application, runs the
// engine application start-up with the shell's initialisation record,
// gives it the display mode, brings up the front-end UI, the world system
// and the world resource manager with the engine support's texture hooks,
// and steps one game frame when the view (or, without a view, the shell's
// frame timer) asks for it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <string>

#include "qeb/xbase/QebDefs.h"
#include "shell/QtShell_Screenshots.h"
#include "shell/QtShell_UI.h"
#include "sys/input/SysKeyScript.h"

class GameApp;
class XOpenGLRenderManager;
struct XDisplaySettings;

class QtShell_Game {
 public:
  QtShell_Game();
  ~QtShell_Game();
  QtShell_Game(const QtShell_Game&) = delete;
  QtShell_Game& operator=(const QtShell_Game&) = delete;

  // Runs once; later calls answer true. False (with a logged reason) when
  // the game application cannot run.
  bool Initialise(int32_t iRunMode, XOpenGLRenderManager* pRenderManager, int32_t iMasterDisplayId);
  // One frame; false asks the shell to quit. The key script's changes due
  // go to the system keyboard first; the screenshots due are taken after
  // the frame is drawn.
  bool Frame();
  // The option "/KEYSCRIPT:<host path>": a scripted keyboard, mouse and
  // pads (sys/input/SysKeyScript.h) whose ticks count the logic ticks of the
  // match (the game's logical frame while a match runs), and whose "ui"
  // lines count the front end's UI frames. Each change is given before the
  // first frame that starts at or after its tick, and takes the road of a
  // real device from there: keys go to the system keyboard; before the
  // match, mouse buttons and the wheel are sent to the game window as Qt
  // events and a move moves the pointer while the window shows one; in the
  // match (and in a run without a window) the mouse's changes go to the
  // system mouse as the window's events do, moves as relative motion, so a
  // run in a window plays as the same run off screen; pad lines
  // plug in, press and push the script's virtual pads (sys/input/
  // SysVirtualPads.h). False with a logged reason when the file cannot be
  // read or parsed.
  bool LoadKeyScript(const char* pszHostPath);
  // The option "/FRONTENDKEYS:<host path>": a key script of the same form
  // whose ticks count the front end's logic ticks (the UI flow's updates)
  // while no match runs, for runs that go through the start screens and
  // menus with nobody at the keyboard.
  bool LoadFrontEndKeyScript(const char* pszHostPath);
  // "/TOGGLEFULLSCREENTICKS:<t1,t2,...>": the full-screen toggle that
  // Alt+Enter asks for, asked for instead before the first frame that starts
  // at or after each listed logic tick of the match (sorted, each once): the
  // render manager makes its display again and the game's render-event
  // handler rebuilds what it drew with, as after the key.
  void ScheduleFullScreenToggles(const std::vector<uint32_t>& ticks);
  // Print Screen, "/SCREENSHOTAFTER:<seconds>" and "/SCREENSHOTTICKS:".
  QtShell_Screenshots& GetScreenshots() { return m_Screenshots; }
  // A run without a window: its frames are seen by the screenshots alone.
  // While one is to come (the timed one, or a Print Screen the key script
  // has still to press, or a tick shot) every frame is drawn as a watched
  // run draws it;
  // otherwise the frames draw nothing (the render manager's unseen
  // frames), and the land's passes still draw after each logic tick.
  // bDrawEveryFrame ("/DRAWHEADLESS") draws every frame of the run, for
  // whatever reads the drawn frames without a screenshot.
  void SetHeadless(bool bHeadless, bool bDrawEveryFrame = false) {
    m_bHeadless = bHeadless;
    m_bDrawEveryFrame = bDrawEveryFrame;
  }
  bool IsHeadless() const { return m_bHeadless; }
  // Frames that must come out the same however fast they go (the fixed
  // step, one logic tick a frame): what the game waits for on a thread of
  // its own is waited for at the start of the next frame.
  void SetRepeatableFrames(bool bRepeatable) { m_bRepeatableFrames = bRepeatable; }
  bool HasRepeatableFrames() const { return m_bRepeatableFrames; }
  // "/DRAWNBEFORESHOTS:<frames>": while pictures of ticks or of frames are
  // to come, only the frames that reach the last uFrames ticks up to the
  // next listed tick, and the last uFrames frames up to the next listed
  // frame, are drawn, off screen and in a window alike; the others run all
  // a frame does but draw nothing (the render manager's unseen frames), so
  // the logic, the graphical updates and the frame's time go on as in a
  // drawn run. 0, the default, draws every frame. A timed screenshot or a
  // key script's Print Screen draws every frame as before.
  void SetDrawnBeforeShots(uint32_t uFrames) { m_uDrawnBeforeShots = uFrames; }
  // "/UNDRAWNAFTERSHOTS", with "/DRAWNBEFORESHOTS:": once the last listed
  // picture is taken, the frames stay undrawn (they run all a frame does,
  // as those before the pictures), in a window too, where a run would
  // otherwise draw every frame from there on.
  void SetUndrawnAfterShots(bool bUndrawn) { m_bUndrawnAfterShots = bUndrawn; }
  // "/UNSEENFRAMES": no one looks at the window's frames. The game runs in
  // its window on the wall clock as a watched one does, at the view's pace,
  // but its frames draw none of the scene script's passes (they run all a
  // frame does, as the unseen frames before a listed picture); a picture
  // asked for (a timed screenshot, a key script's Print Screen or shot)
  // draws its frames as in a watched window.
  void SetUnseenWindowFrames(bool bUnseen) { m_bUnseenWindowFrames = bUnseen; }
  // "/QUITAFTERSHOTS": once the last listed picture (of a tick, of a frame,
  // or a key script's named shot) is written, the game is asked to exit in
  // that same frame, the program's own way out as at its time limit; so a
  // run that is there for its pictures ends at the same frame however fast
  // the machine is. A run with no listed picture says so and runs on.
  void SetQuitAfterShots(bool bQuit);
  // In a window: the frame about to run draws nothing (see
  // SetDrawnBeforeShots), so nobody needs its paint.
  bool IsNextWindowFrameUnseen() const;
  // Shuts the game application down and deletes it (twice is harmless).
  void Shutdown();

  bool IsInitialised() const { return m_bInitialised; }
  GameApp* GetGameApp() const { return m_pGameApp; }
  // A frame that runs several logic ticks hands the key script's match
  // lines out after each of its ticks too, so that each reaches the tick it
  // names whichever tick of the frame that is (as a frame of one tick
  // does). Undone by Shutdown.
  void DeliverMatchLinesBetweenTicks();
  // The world-system run mode of a shell run mode (0 -> 2, 1 to 3 -> 3).
  static int32_t WorldSystemRunMode(int32_t iRunMode);
  const QtShell_UI& GetUI() const { return m_UI; }
  // The game flow's boot-bundle services: a bundle path loaded or unloaded
  // through the graphical resource manager. Installed by Initialise and
  // removed by Shutdown.
  static HRESULT LoadBundleAction(const void* pPath);
  static HRESULT UnloadBundleAction(const void* pPath);
  // The front-end layers that show the UI camera behind and in front of the game.
  static constexpr const char* kGuiGameBgLayer = "FWDP_Transparent:PPL_GUIGAMEBG";
  static constexpr const char* kGuiGameFgLayer = "FWDP_Transparent:PPL_GUIGAMEFG";

 private:
  void FeedScriptedKeys();
  // The key script's match lines due at the tick to come; true when a mouse
  // move went out with them.
  bool FeedScriptedMatchKeys();
  // After each logic tick (chained onto the task manager's own step there).
  static void AfterLogicTick(void* pContext, float fLogicClock);
  void StopDeliveringBetweenTicks();
  // One scripted change, at uTick of the named clock.
  void Deliver(const sys::ScriptedKey& change, const char* pszClock, uint32_t uTick);
  // The due changes of the front end's clock: a key let go in the frame it
  // went down is held over to the next frame.
  // The script's UI frame lines due at uFrame, past every wait whose scene
  // the flow shows; told the first frame a wait holds them, and when it is
  // met. rWaitsTold: how many of its waits were told.
  void TakeDueUiLines(sys::KeyScript& script, uint32_t uFrame, std::vector<sys::ScriptedKey>& rDue,
                      size_t& rWaitsTold);
  void DeliverFrontEnd(const sys::KeyScript& script, std::vector<sys::ScriptedKey>& rDue,
                       std::vector<sys::ScriptedKey>& rHeldOver, uint32_t uTick);
  // A script's shot: the picture of the next frame drawn, as strFile.
  void AskScriptedShot(const std::string& strFile, const char* pszClock, uint32_t uTick);
  void TakePendingShots();
  // Whether a script's named shot is still to be handed out or taken, and
  // whether the scripts name any at all.
  bool HasNamedShotsToCome() const;
  bool HasNamedShots() const;
  // Whether the frame about to run is drawn: drawn only before the listed
  // shots, and whether it is one of those drawn (or another shot is to come).
  struct FrameDrawing {
    bool bOnlyBeforeListedShots = false;
    bool bAfterListedShots = false;  // past the last listed picture, undrawn ("/UNDRAWNAFTERSHOTS")
    bool bUnseenWindow = false;      // a window no one looks at ("/UNSEENFRAMES")
    bool bShot = false;
  };
  FrameDrawing NextFrameDrawing() const;
  // Whether a key script's named shot is taken within the frames drawn
  // before a picture ("/DRAWNBEFORESHOTS:"), or one waits for this frame.
  bool IsNearNamedShot() const;
  // Before each frame of a headless run: whether the frame is drawn.
  void ChooseFrameDrawing();
  void AskDueFullScreenToggles();
  void AwaitBackgroundWorkOnRepeatableFrames();
  // The game render-event handler's steps around a display reset: before
  // the old display goes the HUD lets go of its captured pictures and, with
  // a game window, the display to come is asked for at the size the window
  // will have (QtShell_DisplayToggle); after the reset the window follows
  // the switch, and a new size reaches the game as a display change.
  static void BeforeDisplayChange();
  static void FollowDisplayReset(const XDisplaySettings& rCurrent);
  // The game's own display requests (a mode or the window mode chosen in
  // the video options) fitted as a full-screen switch is: with a game
  // window, a full screen takes the screen's size, and a window asked for
  // at the full screen's size comes back at the window's own.
  static void FitDisplayRequest(XDisplaySettings& rRequest, const XDisplaySettings& rCurrent);
  // The logic tick of the match that runs, with the steps it was paused;
  // false outside a match.
  static bool GetMatchTick(uint32_t& rTick);

  bool m_bInitialised = false;
  bool m_bHeadless = false;
  bool m_bDrawEveryFrame = false;
  bool m_bRepeatableFrames = false;
  bool m_bPumpNotWaitedFor = false;  // the platform's pump once failed to answer in time
  bool m_bPreloadNotWaitedFor = false;  // the scene preload once failed to end in time
  bool m_bGeneratorNotWaitedFor = false;  // the random landscape's worker once failed to end in time
  int32_t m_iFramesDrawnTold = -1;   // what the log last said: 2 every frame, 1 for a shot, 0 none,
                                     // 3 only before the tick shots, 4 none after the last shot
  uint32_t m_uDrawnBeforeShots = 0;  // 0: every frame
  bool m_bUndrawnAfterShots = false;  // "/UNDRAWNAFTERSHOTS"
  bool m_bUnseenWindowFrames = false;  // "/UNSEENFRAMES"
  bool m_bQuitAfterShots = false;     // "/QUITAFTERSHOTS", until the exit is asked
  bool m_bWindowFramesUnseen = false;  // a window's frames left undrawn before a tick shot
  uint32_t m_uScriptedShotsLeft = 0;  // the key script's Print Screen presses to come
  std::vector<std::string> m_PendingShots;  // the scripts' shots for the next frame drawn
  std::unique_ptr<sys::KeyScript> m_pKeyScript;
  std::unique_ptr<sys::KeyScript> m_pFrontEndKeyScript;
  std::vector<sys::ScriptedKey> m_FrontEndKeysHeldOver;
  std::vector<sys::ScriptedKey> m_UiKeysHeldOver;
  size_t m_uFrontEndWaitsTold = 0;
  size_t m_uUiWaitsTold = 0;
  GameApp* m_pGameApp = nullptr;
  QtShell_UI m_UI;
  QtShell_Screenshots m_Screenshots;
  uint32_t m_uRunFrames = 0;  // the frames run so far
  std::vector<uint32_t> m_FullScreenToggleTicks;
  size_t m_uNextToggle = 0;
};
