// The display of a view window, as the display manager keeps it. The OpenGL
// display proper (its context, surfaces and presentation) is not built yet:
// this one has the base's name, size and projection and no render context,
// and says so once in the start-up log.
#pragma once

#include "qeb/xs/XDisplayBase.h"

class QtSystem_ViewDisplay : public XDisplayBase {
 public:
  QtSystem_ViewDisplay() { Reset(); }

  HRESULT Initialise(uint32_t uId, void* pArgument1, void* pArgument2) override;
  HRESULT Reinitialise(uint32_t uId, void* pArgument1, void* pArgument2) override {
    return Initialise(uId, pArgument1, pArgument2);
  }
  void ReleaseResources() override {}
  XDisplayContext* GetContext() override { return nullptr; }
  void Present() override {}
};
