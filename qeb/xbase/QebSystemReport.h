// The machine and the process as the engine describes them: the operating
// system text, the platform name, call-stack capture, the main window
// handle, the tool-mode switch and the global lock hooks.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XString;

// A captured call stack: up to 15 return addresses, innermost first.
struct QebCallStack {
  static constexpr uint32_t kMaxFrames = 15;
  uint32_t uCount;
  uintptr_t auAddresses[kMaxFrames];
};

// The operating system as text: the system's name and a blank, then
// "Os Version %d.%d" with the major and minor version, then a blank and the
// release text. Empty when the system gives no version.
void QebGetOSVersionString(XString& strOut);

// The Windows form of the text, from the fields the Windows version query
// reports: the name of the version (for example "Windows 7 "), then
// "Os Version %d.%d", a blank and the service-pack text.
void QebFormatWindowsVersionString(uint32_t uPlatformId, uint32_t uMajor, uint32_t uMinor, bool bWorkstation,
                                   const char* pszServicePack, XString& strOut);

// "Steam".
void QebGetPlatformName(XString& strOut);

// Fills the record with the return addresses of the callers: the first is
// the point in the calling function just after its call, then the points to
// which each function above returns, leaving out the first uSkip, at most 15.
// Returns 0.
HRESULT QebCaptureCallStack(QebCallStack* pRecord, uint32_t uSkip);

// The main window handle (null until the OpenGL window stores it).
void* QebGetMainWindowHandle();
void QebSetMainWindowHandle(void* pHandle);

// The tool-mode flag: clear at start; QebSetToolMode sets it for good.
bool QebIsToolMode();
void QebSetToolMode();

// The texture-debug switch: while on, the OpenGL back-end shows the
// textures its render surfaces were made as, small, over each frame. Off at
// start; the "/TEXDEBUG" option turns it on.
bool QebIsTextureDebug();
void QebSetTextureDebug(bool bOn);

// The engine's global lock hooks: no lock is taken (the acquire returns 0 at
// once); nothing may come to depend on one.
HRESULT QebAcquireGlobalMutex(int32_t iTimeoutMs);
void QebReleaseGlobalMutex();
