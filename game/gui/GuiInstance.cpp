#include "game/gui/GuiInstance.h"

#include "game/gui/GuiPlacement.h"
#include "game/gui/GuiScreen.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xrm/XGraphBasedInstance.h"

namespace Gui {

XResourceInstance* CreateModeInstance(const char* pszName, int32_t iResourceType, bool bReportFailure) {
  XResourceInstance* pOriginalInstance = nullptr;
  const HRESULT Result = Rm::CreateInstance(pszName, pOriginalInstance, GetMode().pszPass, false);
  if (Result < 0 || pOriginalInstance == nullptr) {
    if (bReportFailure) QebAssertFailed(__FILE__, __LINE__, "XSUCCEEDED(Result)");
    if (pOriginalInstance != nullptr) pOriginalInstance->Release();
    return nullptr;
  }
  if (iResourceType != pOriginalInstance->GetResourceType()) {
    QebAssertFailed(__FILE__, __LINE__,
                    "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
    pOriginalInstance->Release();
    return nullptr;
  }
  return pOriginalInstance;
}

void SubmitModeInstance(XGraphBasedInstance* pInstance, const Placement& placement, const Point& scale) {
  pInstance->BringToFrontInLayers(GetMode().pszPass);
  // x' = a x + b y + tx, y' = c x + d y + ty as rows of p' = p R + t, the
  // item's scale applied first.
  const Placement world = GetMode().transform * placement;
  XMatrix43f matrix;
  matrix.m11 = world.a * scale.x;
  matrix.m12 = world.c * scale.x;
  matrix.m21 = world.b * scale.y;
  matrix.m22 = world.d * scale.y;
  matrix.m41 = world.tx;
  matrix.m42 = world.ty;
  pInstance->SetMatrix(matrix);
}

}  // namespace Gui
