// What the GL back-end's tests share: a fixture that installs the
// recording driver and makes a context current on it, and one that adds an
// OpenGL draw action started on a render context.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "XGLFakeDriver.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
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

// As XGLFakeContextTest, with a draw action started on its own render
// context, its method table current; the record of calls starts empty.
class XGLFakeDrawActionTest : public XGLFakeContextTest {
 protected:
  void SetUp() override {
    StartDrawActionOnce();
    XGLFakeContextTest::SetUp();
    IXUnknown* p = XOglDrawAction::c_class.CreateInstance();
    ASSERT_NE(p, nullptr);
    p->AddRef();
    a = static_cast<XOglDrawAction*>(static_cast<IXAction*>(p));
    ctx = new XOglContext();
    ctx->AddRef();
    ASSERT_EQ(a->SetRenderContext(static_cast<IXUnknown*>(ctx)), 0);
    a->Start(nullptr);
    a->RefreshMethodCache();
    d.ClearCalls();
  }
  void TearDown() override {
    if (a) a->Release();
    if (ctx) ctx->Release();
    XGLFakeContextTest::TearDown();
  }

  XOglDrawAction* a = nullptr;
  XOglContext* ctx = nullptr;
};
