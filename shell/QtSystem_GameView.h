// The game's OpenGL view: every paint runs one game frame and asks Qt for
// the next paint, so the game runs as fast as Qt repaints it; a frame that
// will draw nothing runs from a timer instead, without a paint (the next
// paint tells how many frames ran so since the last). Once a minute
// it logs the frames it drew in that minute and the logic ticks per frame.
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>

#include "shell/QtSystem_GLView.h"

class QtShell_App;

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
  void timerEvent(QTimerEvent* pEvent) override;

 private:
  // After each game frame: the minute's line, when a minute has passed.
  void TellFrameRate();
  // One game frame with the view's display current.
  void RunFrame(QtShell_App& rShell);
  // A paint for the next frame, or the timer when it draws nothing.
  void AskForNextFrame(QtShell_App& rShell);

  QBasicTimer m_UnseenFrameTimer;  // runs the next frame when it draws nothing
  uint32_t m_uUnpaintedFrames = 0;  // run from it since the last paint, told at the next

  uint32_t m_uGameFrames = 0;
  QElapsedTimer m_RateClock;
  uint32_t m_uRateFrames = 0;  // game frames since the last line
  uint32_t m_uRateTicks = 0;   // the logic tick count at the last line
};
