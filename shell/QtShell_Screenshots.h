// Screenshots of the running program: the Print Screen key takes one each
// time it goes down, and the option "/SCREENSHOTAFTER:<seconds>" takes one
// once the run has lasted that long. Each is the frame just drawn, written
// by the render manager as the first free "Screen%03d.bmp" of the
// "Screenshots" folder in the user's data folder (made when missing).
// "/SCREENSHOTTICKS:<t1,t2,...>" takes one after the frame that reaches
// each listed logic tick of the match, as "Tick%06u.png" in the same
// folder: a picture of a tick is the same on every run.
// "/SCREENSHOTFRAMES:<f1,f2,...>" takes one after each listed frame of the
// whole run (the first frame the game draws is 1; boot screens included),
// as "Frame%06u.png": with the fixed step it implies, a frame's picture is
// the same on every run too.
#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"

namespace QebHelp {
class Qeb3dAppBase;
}
class XFolderStorage;

class QtShell_Screenshots {
 public:
  QtShell_Screenshots();
  ~QtShell_Screenshots();
  QtShell_Screenshots(const QtShell_Screenshots&) = delete;
  QtShell_Screenshots& operator=(const QtShell_Screenshots&) = delete;

  // One screenshot dSeconds from now (above 0); a later call replaces it.
  void ScheduleAfter(double dSeconds);
  bool IsScheduled() const { return m_dAfterSeconds > 0.0; }
  // Shots after the frames that reach these logic ticks of the match
  // (sorted, each once); a later call replaces them.
  void ScheduleTicks(const std::vector<uint32_t>& ticks);
  bool HasTickShots() const { return m_uNextTick < m_Ticks.size(); }
  // The next listed tick not yet taken (0 when none is left).
  uint32_t GetNextTick() const { return HasTickShots() ? m_Ticks[m_uNextTick] : 0; }
  // After a frame of the match that reached uTick: takes the shot of every
  // listed tick up to it (a frame that ran past a listed tick gives that
  // tick the picture of the frame, and says so).
  void AfterMatchFrame(QebHelp::Qeb3dAppBase* pApp, uint32_t uTick);
  // Why the run did not take every listed tick's picture (the first not
  // taken, how many with it, the last tick of the match the run reached),
  // or empty when it took them all.
  std::string MissedTicksMessage() const;
  // Shots after these frames of the run (sorted, each once).
  void ScheduleFrames(const std::vector<uint32_t>& frames);
  bool HasFrameShots() const { return m_uNextFrame < m_Frames.size(); }
  // The frame of the next picture of a frame, 0 when none is to come.
  uint32_t GetNextFrame() const { return HasFrameShots() ? m_Frames[m_uNextFrame] : 0; }
  // Whether pictures of ticks or of frames were listed, taken since or not.
  bool HasListedShots() const { return !m_Ticks.empty() || !m_Frames.empty(); }
  // After the run's frame uFrame (counted from 1): takes the shot of every
  // listed frame up to it.
  void AfterRunFrame(QebHelp::Qeb3dAppBase* pApp, uint32_t uFrame);
  // After each drawn frame: takes the screenshots that are due.
  void AfterFrame(QebHelp::Qeb3dAppBase* pApp);
  // Takes one now; false (logged) when it cannot be written.
  bool Take(QebHelp::Qeb3dAppBase* pApp, const char* pszName = nullptr);
  // The folder screenshots go into: "<user's data folder>/Screenshots/".
  // False when the user has no data folder.
  static bool GetFolder(std::string& strFolder);

 private:
  bool OpenFolder();

  QElapsedTimer m_Clock;
  double m_dAfterSeconds = 0.0;
  std::vector<uint32_t> m_Ticks;
  size_t m_uNextTick = 0;
  uint32_t m_uLastMatchTick = 0;  // the last match tick a frame reached
  std::vector<uint32_t> m_Frames;
  size_t m_uNextFrame = 0;
  bool m_bKeyDown = false;
  bool m_bFolderFailed = false;
  std::string m_strFolder;
  QebPtr<XFolderStorage> m_pFolder;
};
