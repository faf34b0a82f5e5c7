#include "qeb/xmath/XMathUnit.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xmath/XMath.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XMathUnit, "XMath", UNITID_XMath, 1);

namespace {

// The seed table of XMath::InvSqrt is constant data, ready before any
// static initialiser runs and valid until the process ends; the module
// checks it against its defining recipe.
HRESULT InitInvSqrt() {
  QEB_ASSERT(XMath::VerifyInvSqrtTable());
  return S_OK;
}

HRESULT ShutdownInvSqrt() { return S_OK; }

XAutoInitModule s_InvSqrtModule("InvSqrt", 32, &InitInvSqrt, &ShutdownInvSqrt, &g_XMathUnit);

}  // namespace

XEventLogStream* XMathLogMessage() { return QebGetUnitLogStream(&g_XMathUnit, XLogContext::kMessage); }
XEventLogStream* XMathLogConsole() { return QebGetUnitLogStream(&g_XMathUnit, XLogContext::kConsole); }
XEventLogStream* XMathLogWarning() { return QebGetUnitLogStream(&g_XMathUnit, XLogContext::kWarning); }
XEventLogStream* XMathLogError() { return QebGetUnitLogStream(&g_XMathUnit, XLogContext::kError); }

void QebMathRegisterClasses() {}
