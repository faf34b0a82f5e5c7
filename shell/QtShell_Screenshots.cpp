/*
 * After a drawn frame, decides whether that frame is to be kept as a picture, and writes it. Four
 * triggers lead to Take: the Print Screen key, a one-shot delay, a list of match ticks and a list
 * of run frames. Take opens the folder on first need, has the application save the picture and
 * logs what the frame drew. Both lists are walked forward by an index that their Schedule call
 * sets back to zero, so their numbers have to be in ascending order.
 */
#include "shell/QtShell_Screenshots.h"

#include <algorithm>

#include <cstdio>
#include <string>

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "qeb/qebhelp/Qeb3dAppBase.h"
#include "qeb/stream/XFolderStorage.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "shell/QtShell_Logging.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysProcess.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"

namespace {

// Says what the pictured frame was made of: its primitive records counted
// by kind, so that a run without a window can be held against one in.
void LogFrameRecords() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (!pRenderManager) return;
  // Indexed by record kind, so the order has to follow the kinds of XPrimitiveSystem. A kind added
  // without a name leaves a null pointer here, which the std::string below cannot be built from.
  static constexpr const char* kNames[XPrimitiveSystem::kKindCount] = {
      "empty", "placeholder", "quad", "line", "silhouette", "world silhouette", "glyph", "capture", "bake", "quad 9"};
  const XPrimitiveSystem::KindTally& kinds = pRenderManager->GetPrimitiveSystem().GetLastFrameKinds();
  std::string strKinds;
  uint32_t uTotal = 0;
  for (uint32_t uKind = 0; uKind < kinds.size(); ++uKind) {
    if (kinds[uKind] == 0) continue;
    uTotal += kinds[uKind];
    // The first kind opens the bracket and later ones add a comma: 12 quads and 40 glyphs give "
    // (quad 12, glyph 40)" with a total of 52. A frame without records leaves the text empty, and
    // no bracket is closed.
    strKinds += (strKinds.empty() ? " (" : ", ") + std::string(kNames[uKind]) + " " + std::to_string(kinds[uKind]);
  }
  if (!strKinds.empty()) strKinds += ")";
  QtShell_Logging::GetInstance()->Log20("QtShell_Screenshots", "The frame pictured drew %u primitive records%s",
                                        uTotal, strKinds.c_str());
  // The water's wave clock at that frame: on repeatable frames the same in
  // every run of the same script.
  QtShell_Logging::GetInstance()->Log20("QtShell_Screenshots", "The frame pictured has the waves at %llu ms",
                                        static_cast<unsigned long long>(pRenderManager->GetWaveTimeMs()));
}

}  // namespace

QtShell_Screenshots::QtShell_Screenshots() = default;
QtShell_Screenshots::~QtShell_Screenshots() = default;

// On failure strFolder keeps its old value. The folder is only named here; OpenFolder creates it.
bool QtShell_Screenshots::GetFolder(std::string& strFolder) {
  std::string strUser;
  if (!sys::GetUserDataFolder("zarns", strUser)) return false;
  strFolder = strUser + "/Screenshots/";
  return true;
}

// Written as a negated comparison so that NaN is refused along with zero and negative delays. A
// second call replaces a pending delay and restarts the clock.
void QtShell_Screenshots::ScheduleAfter(double dSeconds) {
  if (!(dSeconds > 0.0)) return;
  m_dAfterSeconds = dSeconds;
  m_Clock.start();
}

void QtShell_Screenshots::AfterFrame(QebHelp::Qeb3dAppBase* pApp) {
  if (!pApp) return;
  uint8_t aKeys[256] = {};
  const bool bKeyDown = SUCCEEDED(sys::KeyboardSource::System().GetState(aKeys)) &&
                        (aKeys[sys::key::kPrintScreen] & 0x80) != 0;
  // Only the change from up to down counts, so a held key gives one picture. A failed keyboard
  // read counts as the key being up.
  if (bKeyDown && !m_bKeyDown) Take(pApp);
  m_bKeyDown = bKeyDown;
  if (m_dAfterSeconds > 0.0 && m_Clock.isValid() &&
      static_cast<double>(m_Clock.elapsed()) >= m_dAfterSeconds * 1000.0) {
    // Cleared before Take, so the delay fires once even when the write fails. With a delay of 2.5
    // the first frame at or after 2500 ms is the one kept.
    m_dAfterSeconds = 0.0;
    Take(pApp);
  }
}

void QtShell_Screenshots::ScheduleTicks(const std::vector<uint32_t>& ticks) {
  m_Ticks = ticks;
  m_uNextTick = 0;
}

void QtShell_Screenshots::AfterMatchFrame(QebHelp::Qeb3dAppBase* pApp, uint32_t uTick) {
  m_uLastMatchTick = std::max(m_uLastMatchTick, uTick);
  // Several listed ticks can fall to one frame: with 100, 105 and 200 listed, a frame at tick 110
  // is saved as Tick000100.png and Tick000105.png, and 200 stays pending. The index moves on
  // whether or not Take succeeds, so a failed write is not tried again.
  for (; m_uNextTick < m_Ticks.size() && m_Ticks[m_uNextTick] <= uTick; ++m_uNextTick) {
    const uint32_t uListed = m_Ticks[m_uNextTick];
    if (uListed != uTick)
      QtShell_Logging::GetInstance()->Log30("QtShell_Screenshots",
                                            "The frame that reached tick %u ran past tick %u: its picture stands for it",
                                            uTick, uListed);
    char szName[32];
    std::snprintf(szName, sizeof(szName), "Tick%06u.png", uListed);
    Take(pApp, szName);
    // What the current creature shows in it, for whoever reads the picture.
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pCurrent = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
    if (pCurrent != nullptr && pCurrent->GetPoser() != nullptr)
      QtShell_Logging::GetInstance()->Log30("QtShell_Screenshots", "In the picture of tick %u creature %d %s", uListed,
                                            static_cast<int>(pCurrent->GetZarnIndex()),
                                            pCurrent->GetPoser()->DescribeShown().c_str());
  }
}

// Reports ticks that were never reached, not failed writes. With 100, 200 and 300 listed and a run
// ending at tick 150, it names tick 200 "and of 1 later tick". HasTickShots has to be false once
// the list is used up, since the next entry is read unchecked.
std::string QtShell_Screenshots::MissedTicksMessage() const {
  if (!HasTickShots()) return {};
  const size_t uLeft = m_Ticks.size() - m_uNextTick;
  std::string strMessage = "The picture of tick " + std::to_string(m_Ticks[m_uNextTick]);
  if (uLeft > 1) strMessage += " and of " + std::to_string(uLeft - 1) + (uLeft == 2 ? " later tick" : " later ticks");
  strMessage += " (\"/SCREENSHOTTICKS:\") was never taken: ";
  // Zero stands for no match frame seen.
  strMessage += m_uLastMatchTick == 0 ? std::string("the run ended before its match was drawn")
                                      : "the run ended at tick " + std::to_string(m_uLastMatchTick) + " of its match";
  return strMessage;
}

void QtShell_Screenshots::ScheduleFrames(const std::vector<uint32_t>& frames) {
  m_Frames = frames;
  m_uNextFrame = 0;
}

void QtShell_Screenshots::AfterRunFrame(QebHelp::Qeb3dAppBase* pApp, uint32_t uFrame) {
  // As with ticks, a frame number that was passed over gets the picture of the next frame
  // reported, here without a log line.
  for (; m_uNextFrame < m_Frames.size() && m_Frames[m_uNextFrame] <= uFrame; ++m_uNextFrame) {
    char szName[32];
    std::snprintf(szName, sizeof(szName), "Frame%06u.png", m_Frames[m_uNextFrame]);
    Take(pApp, szName);
  }
}

// Tried at most once: success keeps the storage for later pictures, and failure is remembered, so
// later requests are refused without logging again.
bool QtShell_Screenshots::OpenFolder() {
  if (m_pFolder) return true;
  if (m_bFolderFailed) return false;
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  std::string strWhy;
  if (!GetFolder(m_strFolder)) {
    pLog->Log40("QtShell_Screenshots",
                "Screenshots cannot be saved: the user has no data folder (neither XDG_DATA_HOME nor HOME names one)");
  } else if (!sys::CreateFolders(m_strFolder.c_str(), strWhy)) {
    pLog->Log40("QtShell_Screenshots", "Screenshots cannot be saved: the folder '%s' cannot be made (%s)",
                m_strFolder.c_str(), strWhy.c_str());
  } else {
    m_pFolder = new XFolderStorage(m_strFolder.c_str());
    return true;
  }
  m_bFolderFailed = true;  // said once
  return false;
}

// A null pszName is handed on to SaveScreenshot as it is and leaves the name out of the log line.
bool QtShell_Screenshots::Take(QebHelp::Qeb3dAppBase* pApp, const char* pszName) {
  if (!pApp || !OpenFolder()) return false;
  const HRESULT hr = pApp->SaveScreenshot(pszName, m_pFolder.Get());
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  if (FAILED(hr)) {
    pLog->Log40("QtShell_Screenshots", "The screenshot could not be written into '%s' (error 0x%08X)",
                m_strFolder.c_str(), static_cast<unsigned>(hr));
    return false;
  }
  // Said before the picture's own line, which tells a watching test the
  // picture is there.
  LogFrameRecords();
  if (pszName)
    pLog->Log20("QtShell_Screenshots", "A screenshot of the frame was written into '%s' as %s", m_strFolder.c_str(),
                pszName);
  else
    pLog->Log20("QtShell_Screenshots", "A screenshot of the frame was written into '%s'", m_strFolder.c_str());
  return true;
}
