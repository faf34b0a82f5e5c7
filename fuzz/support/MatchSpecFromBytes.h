// The MatchSpec read from bytes in its binary form, as a peer's set-up or a
// file gives it (for the fuzz targets).
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/matchspec/MatchSpec.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/XMemoryStream.h"

namespace fuzzsupport {

inline HRESULT ReadMatchSpecFromBytes(const uint8_t* pData, size_t uSize) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  StreamReader reader;
  HRESULT hr = reader.Attach(pStream);
  if (SUCCEEDED(hr)) hr = MatchSpec::Deserialise(reader);
  reader.Detach();
  pStream->Release();
  return hr;
}

}  // namespace fuzzsupport
