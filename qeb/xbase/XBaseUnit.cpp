/*
 * Sets up the core library's unit record, the start-up modules attached to it and the routine that
 * hands over its class records. The record and the modules link themselves into their lists during
 * static initialisation; InitialiseUnits later walks the modules by falling priority, and
 * ShutdownUnits walks them backwards. Class registration is separate and happens when
 * QebCoreRegisterClasses is called.
 */
#include "qeb/xbase/XBaseUnit.h"

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XBufferedStream.h"
#include "qeb/stream/XFakeStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/stream/XMultiStream.h"
#include "qeb/stream/XNullStream.h"
#include "qeb/stream/XValidatingObjectInputStream.h"
#include "qeb/stream/XValidatingObjectOutputStream.h"
#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebCpu.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XCircularBuffer.h"
#include "qeb/xbase/XDxFieldManager.h"
#include "qeb/xbase/XTypeConverter.h"
#include "qeb/xbase/XUnitContext.h"

// Modules may join this record before its registrar runs, because RegisterUnit leaves
// m_pFirstModule alone.
QEB_DEFINE_AUTOINIT_UNIT(g_XBaseUnit, "XBase", UNITID_XBase, 1);

namespace {

// The unit walkers skip a null callback, so a module using this one merely keeps its place in the
// list.
HRESULT NoWork() { return S_OK; }

HRESULT ReturnComponentNodes() {
  ComponentRegistry::ReturnToPending();
  return S_OK;
}

HRESULT ClearClassObservers() {
  QebClassManager::ClearObservers();
  return S_OK;
}

// The modules of the unit, in list order within each priority.
XAutoInitModule s_StringAllocModule("XStringAlloc", 120, &NoWork, &NoWork, &g_XBaseUnit);
// Equal priorities keep registration order, here top to bottom, so at shutdown the
// ComponentRegistry callback runs before this one releases the default file system.
XAutoInitModule s_StorageModule("Storage", 10, nullptr, &QebReleaseDefaultFileSystem, &g_XBaseUnit);
XAutoInitModule s_ComponentRegistryModule("ComponentRegistry", 10, nullptr, &ReturnComponentNodes,
                                          &g_XBaseUnit);
XAutoInitModule s_QebClassModule("QebClass", 0, nullptr, &ClearClassObservers, &g_XBaseUnit);
// A negative result makes InitialiseUnits return with the unit still uninitialised; the next call
// runs its modules again from the first.
XAutoInitModule s_CpuIdModule("CPU_id", 0, &QebDetectCpuFeatures, nullptr, &g_XBaseUnit);
XAutoInitModule s_QebmoModule("Qebmo", -100, nullptr, &NoWork, &g_XBaseUnit);

}  // namespace

void QebCoreRegisterClasses() {
  // The unit's records in its order: the object streams and storages first,
  // then the singletons and the remaining objects. The object streams live
  // in the stream library, which this library names already.
  QebClassManager::RegisterClass(&XBinaryObjectOut::c_class);
  QebClassManager::RegisterClass(&XBinaryObjectIn::c_class);
  QebClassManager::RegisterClass(&XValidatingObjectOutputStream::c_class);
  QebClassManager::RegisterClass(&XValidatingObjectInputStream::c_class);
  QebClassManager::RegisterClass(&XMultiStorage::c_class);
  QebClassManager::RegisterClass(&XNullStream::c_class);
  QebClassManager::RegisterClass(&XDxFieldManager::c_class);
  QebClassManager::RegisterClass(&XCircularBuffer::c_class);
  QebClassManager::RegisterClass(&XBufferedStream::c_class);
  QebClassManager::RegisterClass(&XFakeStream::c_class);
  QebClassManager::RegisterClass(&XMultiStream::c_class);
  QebClassManager::RegisterClass(&XTypeConverter::c_class);
  QebClassManager::RegisterClass(&QebClass::c_class);
}
