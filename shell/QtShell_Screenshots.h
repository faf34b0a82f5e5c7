// Screenshots of the running program: the Print Screen key takes one each
// time it goes down, and the option "/SCREENSHOTAFTER:<seconds>" takes one
// once the run has lasted that long. Each is the frame just drawn, written
// by the render manager as the first free "Screen%03d.bmp" of the
// "Screenshots" folder in the user's data folder (made when missing).
#pragma once

#include <QElapsedTimer>
#include <cstdint>
#include <string>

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
  // After each drawn frame: takes the screenshots that are due.
  void AfterFrame(QebHelp::Qeb3dAppBase* pApp);
  // Takes one now; false (logged) when it cannot be written.
  bool Take(QebHelp::Qeb3dAppBase* pApp);
  // The folder screenshots go into: "<user's data folder>/Screenshots/".
  // False when the user has no data folder.
  static bool GetFolder(std::string& strFolder);

 private:
  bool OpenFolder();

  QElapsedTimer m_Clock;
  double m_dAfterSeconds = 0.0;
  bool m_bKeyDown = false;
  bool m_bFolderFailed = false;
  std::string m_strFolder;
  QebPtr<XFolderStorage> m_pFolder;
};
