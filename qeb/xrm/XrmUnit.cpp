/*
 * Defines the Xrm and XZip units and registers their classes with the class manager.
 * QebResourceRegisterClasses works in a fixed order: class records, the actions' methods, the
 * distribution of those bindings, then the descriptor pools. QebZipRegisterClasses does the
 * smaller zip set and needs none of the later steps.
 */
#include "qeb/xrm/XrmUnit.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XCollectBundleNodesAction.h"
#include "qeb/xrm/XReplaceImageFromSourceAction.h"
#include "qeb/xrm/XTextureReplaceAction.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XNullDescriptor.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XDataBank.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XResourceDetails.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipMaker.h"
#include "qeb/xrm/XZipMakerStream.h"
#include "qeb/xrm/XZipManager.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XrmUnit, "Xrm", UNITID_Xrm, 1);
// The class records of the zip manager, the zip maker and its stream point to this unit, though
// they are defined in their own source files.
QEB_DEFINE_AUTOINIT_UNIT(g_XZipUnit, "XZip", UNITID_XZip, 1);

// A new resource class with a class record needs its own line here. A new action also needs its
// methods registered before ComponentRegistry::Distribute runs, or that pass has no bindings of it
// to place.
void QebResourceRegisterClasses() {
  QebClassManager::RegisterClass(&XTextDescriptor::c_class);
  QebClassManager::RegisterClass(&XSpriteSetDescriptor::c_class);
  QebClassManager::RegisterClass(&XNullDescriptor::c_class);
  QebClassManager::RegisterClass(&XMeshDescriptor::c_class);
  QebClassManager::RegisterClass(&XCustomDescriptor::c_class);
  QebClassManager::RegisterClass(&XBitmapDescriptor::c_class);
  QebClassManager::RegisterClass(&XBaseResourceDescriptor::c_class);
  QebClassManager::RegisterClass(&XGraphicalResourceManager::c_class);
  QebClassManager::RegisterClass(&XResourceDetails::c_class);
  QebClassManager::RegisterClass(&XDataBank::c_class);
  QebClassManager::RegisterClass(&XIntResourceDetails::c_class);
  QebClassManager::RegisterClass(&XUintResourceDetails::c_class);
  QebClassManager::RegisterClass(&XStringResourceDetails::c_class);
  QebClassManager::RegisterClass(&XFloatResourceDetails::c_class);
  QebClassManager::RegisterClass(&XVectorResourceDetails::c_class);
  QebClassManager::RegisterClass(&XContainerResourceDetails::c_class);
  QebClassManager::RegisterClass(&XColorResourceDetails::c_class);
  QebClassManager::RegisterClass(&XBundleStringTables::c_class);
  QebClassManager::RegisterClass(&XDataResourceManager::c_class);
  QebClassManager::RegisterClass(&XBundleShaderLibResource::c_class);
  QebClassManager::RegisterClass(&XBundleGeometrySetResource::c_class);
  QebClassManager::RegisterClass(&XBundleNullResource::c_class);
  QebClassManager::RegisterClass(&XBundleTextResource::c_class);
  QebClassManager::RegisterClass(&XBundleCustomResource::c_class);
  QebClassManager::RegisterClass(&XBundleMeshResource::c_class);
  QebClassManager::RegisterClass(&XBundleBitmapResource::c_class);
  QebClassManager::RegisterClass(&XBundleNode::c_class);
  QebClassManager::RegisterClass(&XBundlerProjectSettings::c_class);
  QebClassManager::RegisterClass(&XBundleProcessInfos::c_class);
  QebClassManager::RegisterClass(&XBundleProcessInfo::c_class);
  QebClassManager::RegisterClass(&XTextureReplaceAction::c_class);
  QebClassManager::RegisterClass(&XCollectBundleNodesAction::c_class);
  QebClassManager::RegisterClass(&XReplaceImageFromSourceAction::c_class);
  // These three calls match the three action classes registered just above, one each.
  Xrm_RegisterTextureReplaceMethods();
  Xrm_RegisterCollectBundleNodesMethods();
  Xrm_RegisterReplaceImageFromSourceMethods();
  // The three tool actions' binding lists are placed now, as the scene
  // library places its own, so that their tables hold them.
  ComponentRegistry::Distribute();
  // Comes after Distribute, so the action classes hear of the change when the bindings are already
  // in place.
  XActionClass::OnContainerClassesChanged();
  // Instance classes have no class records: their kinds hand the manager
  // their pools instead (a kind that has one already keeps it).
  XMeshDescriptor::RegisterPool();
  XCustomDescriptor::RegisterPool();
  XBitmapDescriptor::RegisterPool();
  XSpriteSetDescriptor::RegisterPool();
  XTextDescriptor::RegisterPool();
  XNullDescriptor::RegisterPool();
}

// Registers the records of the classes that are made through c_class.CreateInstance. XZipStream
// and XZipStorageEnum declare no c_class, so they have nothing to register. Registering
// XZipManager does not ask for its instance; XZipManager::GetInstance makes that when first
// needed.
void QebZipRegisterClasses() {
  QebClassManager::RegisterClass(&XZipManager::c_class);
  QebClassManager::RegisterClass(&XZipArchive::c_class);
  QebClassManager::RegisterClass(&XZipMakerStream::c_class);
  QebClassManager::RegisterClass(&XZipMaker::c_class);
}
