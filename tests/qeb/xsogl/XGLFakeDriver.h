// A recording OpenGL driver for tests and benchmarks, and a platform context
// (XGLTestHost) standing in for a window or an off-screen context: installed into the
// entry-point table in place of a real driver, it answers every function
// the back-end looks up, records each call as text ("glEnable(2929)") and
// answers queries from settings a test can change.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sys/gl/SysGlContext.h"

class XGLFakeDriver {
 public:
  static XGLFakeDriver& Get();

  // Clears the record and the settings back to a full driver, resets the
  // entry-point table, installs this driver into it and forgets its context.
  void Install();
  // Install, then Initialise the table (binding every entry point).
  int32_t InstallAndInitialise();

  // Settings.
  std::string strExtensions;
  std::map<uint32_t, int32_t> integers;   // glGetIntegerv answers (0 when absent)
  std::set<std::string> missing;          // names the driver does not have
  uint32_t uFramebufferStatus = 0x8CD5;
  bool bRecord = true;                    // false: count calls only
  std::vector<uint8_t> texImage;          // what glGetTexImage copies out
  int32_t iCompileStatus = 1;             // glGetShaderiv's answer
  int32_t iLinkStatus = 1;                // glGetProgramiv's answer
  std::string strShaderSource;            // the strings of the last glShaderSource, joined
  std::map<std::string, int32_t> attribLocations;  // glGetAttribLocation answers (0 when absent)
  bool bMapFails = false;                 // glMapBuffer answers null
  // What glMapBuffer hands out, and a copy of it at each glUnmapBuffer.
  std::vector<uint8_t> mapped = std::vector<uint8_t>(256);
  std::vector<std::vector<uint8_t>> unmapped;
  std::vector<uint8_t> lastBufferData;  // the bytes of the last glBufferData

  // The record.
  std::vector<std::string> calls;
  uint64_t uCallCount = 0;
  uint32_t uNextName = 1;
  // Calls whose text starts with the prefix ("glEnable(" or "glEnable").
  size_t Count(const std::string& strPrefix) const;
  void ClearCalls() {
    calls.clear();
    uCallCount = 0;
  }

  void Note(std::string strCall);
  static void* Lookup(void* pUser, const char* pszName);

 private:
  void SetDefaults();
};

class XGLTestHost : public sys::GlContext {
 public:
  bool MakeCurrent() override {
    if (!bAllowCurrent) return false;
    NoteCurrent(this);
    return true;
  }
  bool DoneCurrent() override {
    if (IsCurrent()) NoteCurrent(nullptr);
    return true;
  }
  void* GetProcAddress(const char* pszName) override {
    return XGLFakeDriver::Lookup(&XGLFakeDriver::Get(), pszName);
  }
  void SwapBuffers() override { ++iSwaps; }
  uint32_t GetDefaultFramebuffer() const override { return uDefaultFramebuffer; }
  bool SharesWith(const sys::GlContext* pOther) const override {
    auto* p = dynamic_cast<const XGLTestHost*>(pOther);
    return p && iShareGroup != 0 && p->iShareGroup == iShareGroup;
  }

  bool bAllowCurrent = true;
  int iSwaps = 0;
  uint32_t uDefaultFramebuffer = 0;
  int iShareGroup = 0;
};
