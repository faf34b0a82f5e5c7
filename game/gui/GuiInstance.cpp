/*
 * Creates engine instances for the current drawing mode and, per drawn frame, moves them to the
 * front of that mode's layers and sets their matrix. Both functions read the mode through
 * GetMode(), so they belong inside a drawing pass.
 */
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
  // Callers cast the result to the class that iResourceType stands for, so an instance of another
  // type must not get out.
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
  // p' = M p + t (column vectors) as the rows of p' = p R + t, the item's
  // scale applied first: a mode turned in 3-D gives its instances depth.
  const GuiScreenMode world = GetMode().transform * placement;
  XMatrix43f matrix;
  const float afScale[3] = {scale.x, scale.y, 1.0f};
  float* const apRows[3][3] = {{&matrix.m11, &matrix.m12, &matrix.m13},
                               {&matrix.m21, &matrix.m22, &matrix.m23},
                               {&matrix.m31, &matrix.m32, &matrix.m33}};
  // Column i of the world matrix becomes row i, times that axis's scale. With scale (2, 3), the
  // first row is doubled, the second tripled and the third kept; the translation below is not
  // scaled.
  for (int32_t iColumn = 0; iColumn < 3; ++iColumn)
    for (int32_t iRow = 0; iRow < 3; ++iRow) *apRows[iColumn][iRow] = world.At(iRow, iColumn) * afScale[iColumn];
  matrix.m41 = world.t[0];
  matrix.m42 = world.t[1];
  matrix.m43 = world.t[2];
  pInstance->SetMatrix(matrix);
}

}  // namespace Gui
