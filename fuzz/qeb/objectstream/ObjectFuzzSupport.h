// Shared set-up of the object stream fuzz targets: the test classes, the
// validation map and reading a graph from bytes with a given reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "fuzz/support/ObjectFromBytes.h"
#include "tests/qeb/stream/ObjectStreamTestClasses.h"

namespace objfuzz {

// The validation map of the compact form's targets.
inline const GUID* const g_apMap[] = {&objtest::CLSID_TNode, &objtest::CLSID_TLeaf, &objtest::CLSID_TEmpty,
                                      &objtest::CLSID_TSkip, &objtest::CLSID_TLongNamed, nullptr};

inline void Setup() {
  static bool s_bDone = false;
  if (s_bDone) return;
  s_bDone = true;
  objtest::RegisterTestClasses();
  // Corrupt input is reported, not fatal: keep the output quiet.
  QebSetDebugPrintfSink([](uint32_t, const char*) {});
  QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
}

inline void ReadAndDrop(IXObjectInputStream* pReader, const uint8_t* pData, size_t uSize) {
  IXSerializable* pRoot = fuzzsupport::ReadRootObject(pReader, pData, uSize);
  objtest::TNode::UnlinkAll();
  if (pRoot) pRoot->Release();
}

}  // namespace objfuzz
