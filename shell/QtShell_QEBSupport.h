// The part of the shell that brings up the engine under the windows: it
// registers and starts the engine's modules and the game's classes, binds
// the render manager to the shell's main window with the display mode of
// the saved window state and the command line, makes the engine's default
// storage a search path with the shell's aliases, registers the named
// creation callbacks that bundles refer to and loads the start-up bundles and
// the shader program library. It also holds the world texture hooks that the
// world resource manager calls.
//
// Drive-letter aliases have no meaning on this platform and are not made.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_BakeTarget.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_DisplayToggle.h"

class XCmdLine;
class QMainWindow;
class WSRM_Resource;

class QtShell_QEBSupport {
 public:
  QtShell_QEBSupport() = default;
  ~QtShell_QEBSupport();
  QtShell_QEBSupport(const QtShell_QEBSupport&) = delete;
  QtShell_QEBSupport& operator=(const QtShell_QEBSupport&) = delete;

  // Registers every module and starts the engine; a start that fails, or
  // leaves a unit not started, answers false (the engine is then shut down
  // again). Idempotent.
  bool PreInitialise();
  // The render manager, the display mode, storage, callbacks and bundles.
  // Idempotent.
  bool Initialise(XCmdLine& cmdLine);
  // Releases the graphical resources and clears both flags; the engine
  // itself stops in StopEngine. Always true.
  bool Shutdown();
  // Stops the engine started by PreInitialise (after the game is gone).
  void StopEngine();

  bool IsPreInitialised() const { return m_bPreInitialised; }
  bool IsEngineRunning() const { return m_bEngineRunning; }
  XOpenGLRenderManager* GetRenderManager() const { return m_pRenderManager.Get(); }
  // Where the game window goes after a full-screen toggle; its windowed
  // size is the start-up mode's without the screen's (the window's own or
  // the command line's size).
  QtShell_DisplayToggle& GetDisplayToggle() { return m_DisplayToggle; }
  // Whether the running engine application asked to quit (false without one).
  bool IsQuitRequested() const;

  // The display mode start-up asks for: the window's size (or 800 x 600
  // without a game window), full screen unless a saved window state says
  // otherwise, then "/W:", "/H:", "/FS" and "/WIN" of the command line.
  // A game window shown full screen covers the primary screen whatever its
  // own or the command line's size (QtSystem_GameWindow::ResizeDisplay): its
  // mode takes the screen's size when that is known (above 0), so that the
  // projection the game makes from the mode has the view's shape.
  static XDisplaySettings ComputeDisplaySettings(const XCmdLine& cmdLine, bool bHasGameWindow,
                                                 int32_t iWindowWidth, int32_t iWindowHeight,
                                                 bool bHasSavedState, bool bSavedFullScreen,
                                                 int32_t iScreenWidth, int32_t iScreenHeight);
  // That choice for this run's game window (its size and remembered state),
  // with the primary screen's size when bWithScreen is set. A run without a
  // display has no screen to fill: its full-screen view keeps the window's
  // size or the command line's, and the off-screen surface is made as large.
  static XDisplaySettings StartDisplaySettings(const XCmdLine& cmdLine, bool bWithScreen);

  // The names of the callbacks registered with the graphical resource
  // manager, in their order.
  static const char* const* GetCallbackNames(uint32_t& uCount);
  // The start-up files, in the order they are loaded.
  static constexpr const char* kBundleStrings = "WSBundles:/BundleStrings.qeb";
  static constexpr const char* kWorldSystemBundle = "WSBundles:/WorldSystem.bdl";
  static constexpr const char* kInGameBundle = "WSBundles:/In-Game.bdl";
  static constexpr const char* kShaderLibrary = "WSBundles:/ShaderProgLibrary.qeb";
  // The data archive below the data root that serves "WSBundles" when the
  // data folder has one (the final build's).
  static constexpr const char* kDataArchive = "DataPC/data.zip";

  // The world texture hooks. Only world textures are handled; anything else
  // gives null (false). Pictures are decoded by the shell's image loader;
  // an OpenGL texture is made only where a context is current.
  static void* PrepareWorldTexture(WSRM_Resource* pResource);
  static bool ReleaseWorldTexture(WSRM_Resource* pResource);
  static WSRM_Resource* LoadWorldTextureCollision(WSRM_Resource* pResource);
  // The bake's picture of a world texture: its file decoded to RGBA, the
  // top row first (PNG and TGA pictures; compressed ones are refused).
  static bool ReadWorldTexturePicture(const WSRM_Texture& texture, WS_BakeTarget::Picture& rPicture);

 private:
  bool __SetupStorage();

  bool m_bPreInitialised = false;
  QtShell_DisplayToggle m_DisplayToggle;
  bool m_bEngineRunning = false;
  bool m_bEngineStarted = false;  // QebInitialise ran and QebShutdown has not
  QebPtr<XOpenGLRenderManager> m_pRenderManager;
};
