/*
 * Gathers facts for reports, namely operating system text, platform name and call stacks, and
 * keeps a few process-wide settings. The text functions replace the caller's string, and the stack
 * function fills a record the caller owns. The settings are independent atomics, so they can be
 * read and set from different threads.
 */
#include "qeb/xbase/QebSystemReport.h"

#include <atomic>

#include "qeb/xbase/XString.h"
#include "sys/base/SysProcess.h"

namespace {

std::atomic<void*> s_pMainWindowHandle{nullptr};
std::atomic<bool> s_bToolMode{false};
std::atomic<bool> s_bTextureDebug{false};

// Only platform id 2 looks at the version numbers, and the workstation flag matters only from
// major version 6 on. For example, 2, 6, 1 gives "Windows 7 " for a workstation and "Windows
// Server 2008 R2 " otherwise.
const char* WindowsVersionName(uint32_t uPlatformId, uint32_t uMajor, uint32_t uMinor, bool bWorkstation) {
  if (uPlatformId == 0) return "Win 3.1x ";
  if (uPlatformId == 1) return "Win 9x (Win32) ";
  if (uPlatformId != 2) return "Unknown version ";
  switch (uMajor) {
    case 5:
      if (uMinor == 0) return "Win 2000 ";
      if (uMinor == 1) return "Win XP ";
      if (uMinor == 2) return "Windows Server 2003 ";
      return "Unknown V5 ";
    case 6:
      switch (uMinor) {
        case 0:
          return bWorkstation ? "Windows Vista " : "Windows Server 2008 ";
        case 1:
          return bWorkstation ? "Windows 7 " : "Windows Server 2008 R2 ";
        case 2:
          return bWorkstation ? "Windows 8 " : "Windows Server 2012 ";
        case 3:
          return bWorkstation ? "Windows 8.1" : "Windows Server 2012 R2";
        default:
          return bWorkstation ? "Unknown V6 Workstation " : "Unknown V6 Server ";
      }
    case 10:
      return bWorkstation ? "Windows 10" : "Windows Server 2016 Technical Preview";
    default:
      return "Win NT ";
  }
}

}  // namespace

void QebFormatWindowsVersionString(uint32_t uPlatformId, uint32_t uMajor, uint32_t uMinor, bool bWorkstation,
                                   const char* pszServicePack, XString& strOut) {
  strOut = WindowsVersionName(uPlatformId, uMajor, uMinor, bWorkstation);
  // Platform 2, version 6.1, workstation and "Service Pack 1" give "Windows 7 Os Version 6.1
  // Service Pack 1". A null service pack leaves the text ending in a space.
  strOut.AppendFormat("Os Version %d.%d", static_cast<int>(uMajor), static_cast<int>(uMinor));
  strOut += " ";
  strOut += pszServicePack != nullptr ? pszServicePack : "";
}

void QebGetOSVersionString(XString& strOut) {
  strOut = "";
  sys::OsVersion version;
  // When the version cannot be read, the caller gets an empty string, not its old contents.
  if (!sys::GetOsVersion(version)) return;
  strOut = version.strSystem.c_str();
  strOut += " ";
  strOut.AppendFormat("Os Version %d.%d", static_cast<int>(version.uMajor), static_cast<int>(version.uMinor));
  strOut += " ";
  strOut += version.strRelease.c_str();
}

void QebGetPlatformName(XString& strOut) { strOut = "Steam"; }

// Must stay out of line: if it were inlined, its own frame would vanish and the fixed 1 added to
// uSkip would drop a real caller.
__attribute__((noinline)) HRESULT QebCaptureCallStack(QebCallStack* pRecord, uint32_t uSkip) {
  if (pRecord == nullptr) return S_OK;
  pRecord->uCount = 0;
  // The first frame sys::CaptureStack gives is this function's own.
  constexpr uint32_t kMaxWalk = 64;
  void* apFrames[kMaxWalk];
  // One extra frame covers this function. With uSkip 2, frames 0 to 2 are passed over and the
  // record starts at frame 3. The walk stops at 64 frames, so a uSkip of 63 leaves the record
  // empty.
  const uint32_t uWanted = 1 + uSkip + QebCallStack::kMaxFrames;
  const uint32_t uFound = sys::CaptureStack(apFrames, uWanted < kMaxWalk ? uWanted : kMaxWalk);
  for (uint32_t i = 1 + uSkip; i < uFound && pRecord->uCount < QebCallStack::kMaxFrames; ++i)
    pRecord->auAddresses[pRecord->uCount++] = reinterpret_cast<uintptr_t>(apFrames[i]);
  // Keeps this frame's return from becoming a tail call.
  asm volatile("" ::: "memory");
  return S_OK;
}

void* QebGetMainWindowHandle() { return s_pMainWindowHandle.load(); }
void QebSetMainWindowHandle(void* pHandle) { s_pMainWindowHandle.store(pHandle); }

bool QebIsToolMode() { return s_bToolMode.load(); }
// Takes no argument because tool mode can only be switched on; nothing here clears it again.
void QebSetToolMode() { s_bToolMode.store(true); }

bool QebIsTextureDebug() { return s_bTextureDebug.load(); }
void QebSetTextureDebug(bool bOn) { s_bTextureDebug.store(bOn); }

HRESULT QebAcquireGlobalMutex(int32_t) { return S_OK; }
void QebReleaseGlobalMutex() {}
