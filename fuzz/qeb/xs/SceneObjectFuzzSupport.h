// Shared by the scene-library fuzz targets: reads one engine object file
// from the input with every class of the scene library registered, quietly
// (corrupt input is reported, not fatal). The caller releases the object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xs/XSUnit.h"

// Registers the scene library's classes and silences reports, once.
inline void SceneFuzzStartQuietly() {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    XS_RegisterClasses();
    QebClassManager::Start();
    QebSetDebugPrintfSink([](uint32_t, const char*) {});
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  }
}

inline IXSerializable* SceneFuzzReadObject(const uint8_t* pData, size_t uSize) {
  SceneFuzzStartQuietly();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize)));
  QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
  pReader->SetStream(pStream);
  IXSerializable* pRoot = nullptr;
  pReader->ReadObject(&pRoot, nullptr, 0);
  pReader->SetStream(nullptr);
  return pRoot;
}
