// What the GL back-end's tests share: a fixture that installs the
// recording driver and makes a context current on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "XGLFakeDriver.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "tests/support/DrawActionStart.h"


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

