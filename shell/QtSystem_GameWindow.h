// The game's main window: a menu bar, the game view as its central widget,
// the primary screen's size when no geometry is stored, and full screen as
// a borderless window at the desktop's size (no display-mode switching on
// this platform).
#pragma once

#include <vector>

#include "qeb/xsogl/XDisplaySettings.h"
#include "shell/QtSystem_Window.h"

class QtSystem_GameWindow : public QtSystem_Window {
  Q_OBJECT

 public:
  explicit QtSystem_GameWindow(QWidget* pParent = nullptr);

  // Restores the window; the view is an OpenGL view unless bWithGL is false
  // (a run without a display draws nothing and needs no view).
  void CreateGameView(bool bWithGL = true);
  // Applies the render manager's display mode. Always true.
  bool InitGameView();
  // Shows the window windowed or full screen at the settings' size and
  // stores its geometry; answers whether the shell keeps geometry.
  bool ResizeDisplay(const XDisplaySettings& settings);
  bool RestoreWindowSettings() override;
  bool IsDisplayInitialised() const { return m_bDisplayInitialised; }

  // The display modes of the screens, for the options screen: one entry per
  // screen, its size and refresh rate.
  static std::vector<XDisplaySettings> ListDisplayModes();

 private:
  bool m_bDisplayInitialised = false;
};
