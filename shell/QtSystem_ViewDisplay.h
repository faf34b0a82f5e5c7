// The game's display when no OpenGL context can be had at all (no window
// system and no EGL): it has the base's name, size and projection and no
// render context, so the match runs and nothing is drawn.
#pragma once

#include "qeb/xs/XDisplayBase.h"

class QtSystem_ViewDisplay : public XDisplayBase {
 public:
  QtSystem_ViewDisplay() { Reset(); }

  HRESULT Initialise(uint32_t, void*, void*) override { return 0; }
  HRESULT Reinitialise(uint32_t uId, void* pArgument1, void* pArgument2) override {
    return Initialise(uId, pArgument1, pArgument2);
  }
  void ReleaseResources() override {}
  XDisplayContext* GetContext() override { return nullptr; }
  void Present() override {}
};
