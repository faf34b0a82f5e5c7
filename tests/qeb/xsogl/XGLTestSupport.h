// What the GL back-end's tests share: a platform context standing in for a
// window or an off-screen context, and a fixture that installs the
// recording driver and makes a context current on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "XGLFakeDriver.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlContext.h"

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

// The recording driver installed and initialised, and a context of display
// 1 current on it; the record of calls starts empty.
class XGLFakeContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(d.InstallAndInitialise(), 0);
    ASSERT_EQ(pContext->Create(1, &host, nullptr), 0);
    ASSERT_EQ(gl->GetContext(), pContext.get());
    d.ClearCalls();
  }
  void TearDown() override {
    pContext.reset();
    host.DoneCurrent();
    gl->SetContext(nullptr);
  }

  XGLFakeDriver& d = XGLFakeDriver::Get();
  XGLWindows* gl = XGLWindows::GetInstance();
  XGLTestHost host;
  std::unique_ptr<XGLContext> pContext = std::make_unique<XGLContext>();
};
