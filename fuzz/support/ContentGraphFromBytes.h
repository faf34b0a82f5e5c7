// The content tools started once with their reports silenced, and the root
// container of a binary object file read from bytes: the graph a content
// tool harness works on (one reference for the caller), or null.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fuzz/support/ObjectFromBytes.h"
#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "tests/support/ContentToolsStart.h"

namespace fuzzsupport {

inline XContainer* ReadContentGraph(const uint8_t* pData, size_t uSize) {
  static const bool s_bStarted = [] {
    StartContentToolsOnce();
    // Corrupt input is reported, not fatal: keep the output quiet.
    QebSetDebugPrintfSink([](uint32_t, const char*) {});
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    return true;
  }();
  (void)s_bStarted;
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  IXSerializable* pRoot = ReadRootObject(pReader, pData, uSize);
  if (pRoot == nullptr) return nullptr;
  if (!pRoot->GetClass()->IsKindOf(&XContainer::c_class)) {
    pRoot->Release();
    return nullptr;
  }
  return XContainerFromUnknown(pRoot);
}

}  // namespace fuzzsupport
