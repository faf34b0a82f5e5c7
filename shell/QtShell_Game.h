// The game part of the shell: creates the game application, runs the
// engine application start-up with the shell's initialisation record,
// gives it the display mode, and steps one game frame when the view (or,
// without a view, the shell's frame timer) asks for it.
#pragma once

#include <cstdint>

class GameApp;
class XOpenGLRenderManager;

class QtShell_Game {
 public:
  QtShell_Game() = default;
  ~QtShell_Game();
  QtShell_Game(const QtShell_Game&) = delete;
  QtShell_Game& operator=(const QtShell_Game&) = delete;

  // Runs once; later calls answer true. False (with a logged reason) when
  // the game application cannot run.
  bool Initialise(int32_t iRunMode, XOpenGLRenderManager* pRenderManager, int32_t iMasterDisplayId);
  // One frame; false asks the shell to quit.
  bool Frame();
  // Shuts the game application down and deletes it (twice is harmless).
  void Shutdown();

  bool IsInitialised() const { return m_bInitialised; }
  GameApp* GetGameApp() const { return m_pGameApp; }
  // The world-system run mode of a shell run mode (0 -> 2, 1 to 3 -> 3).
  static int32_t WorldSystemRunMode(int32_t iRunMode);

 private:
  bool m_bInitialised = false;
  GameApp* m_pGameApp = nullptr;
};
