// A display of no back-end (no render context), for tests that need a
// display to be registered or current.
#pragma once

#include "qeb/xs/XDisplayBase.h"

namespace xstest {

struct PlainDisplay : XDisplayBase {
  PlainDisplay() { Reset(); }
  HRESULT Initialise(uint32_t, void*, void*) override { return 0; }
  HRESULT Reinitialise(uint32_t, void*, void*) override { return 0; }
  void ReleaseResources() override {}
  XDisplayContext* GetContext() override { return nullptr; }
  void Present() override {}
};

}  // namespace xstest
