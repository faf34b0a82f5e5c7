// Reads the root object of an object stream from bytes with the given
// reader (binary, compact or XML); the root comes with the caller's
// reference, or null when nothing could be read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"

namespace fuzzsupport {

inline IXSerializable* ReadRootObject(IXObjectInputStream* pReader, const uint8_t* pData, size_t uSize) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize)));
  pReader->SetStream(pStream);
  IXSerializable* pRoot = nullptr;
  pReader->ReadObject(&pRoot, nullptr, 0);
  pReader->SetStream(nullptr);
  return pRoot;
}

}  // namespace fuzzsupport
