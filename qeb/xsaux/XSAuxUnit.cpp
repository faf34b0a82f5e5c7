/*
 * Keeps the tools' class records in one fixed table and makes the tools available to the engine in
 * order: the records go to the class manager, the tool actions' binding lists are registered, and
 * only then are the lists distributed and the action classes told of the change. A list registered
 * after that last step would miss this distribution. The same table is lent to callers who need
 * the records in registration order.
 */
#include "qeb/xsaux/XSAuxUnit.h"

#include <iterator>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xsaux/XCompressImagesAction.h"
#include "qeb/xsaux/XConvertSkeletonAction.h"
#include "qeb/xsaux/XConvertToPaperAnimAction.h"
#include "qeb/xsaux/XCountAction.h"
#include "qeb/xsaux/XDeindexAction.h"
#include "qeb/xsaux/XExternalizeAction.h"
#include "qeb/xsaux/XGeoquantAction.h"
#include "qeb/xsaux/XInterleaveGeometryAction.h"
#include "qeb/xsaux/XMeshBuilder.h"
#include "qeb/xsaux/XPVSGenerator.h"
#include "qeb/xsaux/XPalettizeImagesAction.h"
#include "qeb/xsaux/XPruneAction.h"
#include "qeb/xsaux/XRayTraceAction.h"
#include "qeb/xsaux/XReplacePsShaderAction.h"
#include "qeb/xsaux/XRtgLoader.h"
#include "qeb/xsaux/XToPalettedSkinningAction.h"
#include "qeb/xsaux/XToTriangleSetAction.h"
#include "qeb/xsaux/XTreeCullAction.h"

// Priority 0; the unit opens its own event-log streams.
QEB_DEFINE_AUTOINIT_UNIT(g_XSAuxUnit, "XSAux", UNITID_XSAux, 1);

namespace {

// The tools in the library's registration order.
QebClass* const kXSAuxClasses[] = {
    &XTreeCullAction::c_class,
    &XToTriangleSetAction::c_class,
    &XReplacePsShaderAction::c_class,
    &XRayTraceAction::c_class,
    &XPVSGenerator::c_class,
    &XPruneAction::c_class,
    &XPalettizeImagesAction::c_class,
    &XMeshBuilder::c_class,
    &XInterleaveGeometryAction::c_class,
    &XGeoquantAction::c_class,
    &XExternalizeAction::c_class,
    &XDeindexAction::c_class,
    &XCountAction::c_class,
    &XConvertToPaperAnimAction::c_class,
    &XCompressImagesAction::c_class,
    &XRtgLoader::c_class,
    &XConvertSkeletonAction::c_class,
    &XToPalettedSkinningAction::c_class,
};
// Taken from the table itself, so a new entry changes the loop and the returned count together.
constexpr uint32_t kXSAuxClassCount = static_cast<uint32_t>(std::size(kXSAuxClasses));

}  // namespace

// Lends the static table, not a copy: the pointer stays valid for the whole run and the caller
// must not free it.
uint32_t XSAux_GetClassList(QebClass* const** pppClasses) {
  *pppClasses = kXSAuxClasses;
  return kXSAuxClassCount;
}

void XSAux_RegisterClasses() {
  for (uint32_t i = 0; i < kXSAuxClassCount; ++i) QebClassManager::RegisterClass(kXSAuxClasses[i]);
  // Five classes of the table have no call here: the ray tracer, the PVS generator, the mesh
  // builder, the RTG loader and the skeleton converter.
  XSAux_RegisterTreeCullMethods();
  XSAux_RegisterToTriangleSetMethods();
  XSAux_RegisterPruneMethods();
  XSAux_RegisterPalettizeImagesMethods();
  XSAux_RegisterExternalizeMethods();
  XSAux_RegisterDeindexMethods();
  XSAux_RegisterInterleaveGeometryMethods();
  XSAux_RegisterGeoquantMethods();
  XSAux_RegisterCountMethods();
  XSAux_RegisterConvertToPaperAnimMethods();
  XSAux_RegisterCompressImagesMethods();
  XSAux_RegisterReplacePsShaderMethods();
  XSAux_RegisterPalettedSkinningMethods();
  // Action tables built before these lists were placed would miss them.
  ComponentRegistry::Distribute();
  XActionClass::OnContainerClassesChanged();
}
