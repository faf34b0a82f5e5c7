#include "qeb/xctr/XCtrUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XActionDispatchTable.h"
#include "qeb/xctr/XBrowseManager.h"
#include "qeb/xctr/XCallbackPublisher.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XRootPublisher.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XCtrUnit, "XCtr", UNITID_XCtr, 1);

namespace {

// Makes the shared empty array of every kind, both the one the manager hands
// out and the one new members start at, so that no container shares an
// array made later by chance.
HRESULT InitMFImpl() {
  for (uint32_t k = 0; k < QebArrayManager::kKindCount; ++k) {
    QebArrayManager& manager = QebArrayManager::Get(static_cast<QebArrayManager::Kind>(k));
    if (manager.GetEmptyArray() == nullptr || manager.GetDefaultArray() == nullptr) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT ShutdownMFImpl() {
  QebArrayManager::FreeEmptyArrays();
  return S_OK;
}

HRESULT ShutdownXAction() {
  XActionClass::FreeActionClassTable();
  XActionClass::DisconnectContainerEvents();
  return S_OK;
}

HRESULT InitXContainer() { return S_OK; }

HRESULT ShutdownXContainer() {
  XContainerClass::Shutdown();
  return S_OK;
}

XAutoInitModule s_MFImplModule("MFImpl", 90, &InitMFImpl, &ShutdownMFImpl, &g_XCtrUnit);
XAutoInitModule s_XActionModule("XAction", 10, nullptr, &ShutdownXAction, &g_XCtrUnit);
XAutoInitModule s_XContainerModule("XContainer", 0, &InitXContainer, &ShutdownXContainer, &g_XCtrUnit);

}  // namespace

void QebContainerRegisterClasses() {
  // The publishers and the browse manager are records of the core unit whose
  // code lives in this library; the core library cannot name them, so they
  // are handed over here, ahead of the unit's own records.
  QebClassManager::RegisterClass(&XRootPublisher::c_class);
  QebClassManager::RegisterClass(&XBrowseManager::c_class);
  QebClassManager::RegisterClass(&XCallbackPublisher::c_class);
  // The unit's own records, in its order.
  QebClassManager::RegisterClass(&XContainer::c_class);
  QebClassManager::RegisterClass(&XActionDispatchTable::c_class);
  QebClassManager::RegisterClass(&XAction::c_class);
  QebClassManager::RegisterClass(&XContainerClass::c_class);
}
