// The game's OpenGL view: every paint runs one game frame and asks Qt for
// the next paint, so the game runs as fast as Qt repaints it.
#pragma once

#include "shell/QtSystem_GLView.h"

class QtSystem_GameView : public QtSystem_GLView {
 public:
  explicit QtSystem_GameView(QWidget* pParent);

  // The display id recorded by the master view (0 until one records it).
  static int32_t GetMasterDisplayId();
  // How many paints ran a game frame.
  uint32_t GetGameFrames() const { return m_uGameFrames; }

 protected:
  void initializeGL() override;
  void paintGL() override;
  void dragEnterEvent(QDragEnterEvent*) override {}
  void dropEvent(QDropEvent*) override {}

 private:
  uint32_t m_uGameFrames = 0;
};
