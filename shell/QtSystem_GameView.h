// The game's OpenGL view: the game runs one frame after another. A frame
// runs from a timer and the view puts its picture on the window itself
// (PresentToWindow), without Qt's paint and composition; while the window
// cannot take the picture so (not exposed yet, other widgets beside the
// view, a display change pending) a paint runs the frame and Qt presents
// it. A frame that will draw nothing always runs from the timer (the next
// drawn frame tells how many ran so since the last). A game on the wall
// clock runs its logic ticks at 60 a second, and the view runs at most one
// frame in each 1/60 s, as a display's refresh would pace its swaps (no
// swap waits on an X server without one): a frame between two ticks would
// draw the last tick's picture again; frames on the wall clock that draw
// nothing ("/UNSEENFRAMES") keep that pace as drawn ones do. Repeatable
// frames (one logic tick a frame) run as fast as the window takes them,
// drawn or not. Once a minute it logs the frames it ran in that minute and
// the logic ticks per frame, and at the game's end those of the last part
// of a minute.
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
  // After each game frame: the minute's line, when a minute has passed or
  // (bLast) the game has ended.
  void TellFrameRate(bool bLast);
  // One game frame with the view's display current.
  void RunFrame(QtShell_App& rShell);
  // Whether the timer runs the next frame (it draws nothing, or the view
  // presents it itself), not a paint.
  bool RunsNextFrameFromTheTimer(QtShell_App& rShell) const;
  // The timer for the next frame, or a paint; on the wall clock, not before
  // the frame's time (above) has come.
  void AskForNextFrame(QtShell_App& rShell);
  // The timer or paint that AskForNextFrame asks for, now.
  void StartNextFrame(QtShell_App& rShell);
  // The line of the frames that drew nothing since the last drawn one.
  void TellUnpaintedFrames();

  QBasicTimer m_FrameTimer;         // runs the next frame without a paint
  QBasicTimer m_PaceTimer;          // holds the next frame until its time
  QElapsedTimer m_PaceClock;
  qint64 m_iNextFrameNs = 0;        // on m_PaceClock: the next frame's time
  uint32_t m_uUnpaintedFrames = 0;  // undrawn frames run from it, told before the next drawn frame
  bool m_bPresentsItself = true;    // false once the window refused the picture
  bool m_bToldPresenting = false;   // the log has its first frame presented so

  uint32_t m_uGameFrames = 0;
  QElapsedTimer m_RateClock;
  uint32_t m_uRateFrames = 0;  // game frames since the last line
  uint32_t m_uRateTicks = 0;   // the logic tick count at the last line
  uint64_t m_uRateCaptures = 0;  // the 3-D capture draws at the last line
};
