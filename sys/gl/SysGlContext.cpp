#include "sys/gl/SysGlContext.h"

namespace sys {

namespace {
thread_local GlContext* t_pSysGlCurrent = nullptr;
}

GlContext::~GlContext() {
  if (t_pSysGlCurrent == this) t_pSysGlCurrent = nullptr;
}

bool GlContext::IsCurrent() const { return t_pSysGlCurrent == this; }

void GlContext::NoteCurrent(GlContext* pContext) { t_pSysGlCurrent = pContext; }

GlContext* GlGetCurrentContext() { return t_pSysGlCurrent; }

void* GlProcLoader(void* pUser, const char* pszName) {
  return pUser && pszName ? static_cast<GlContext*>(pUser)->GetProcAddress(pszName) : nullptr;
}

}  // namespace sys
