// The input tree's node snapshot as bytes, for tests and fuzz targets (no
// GoogleTest).
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/LogicalGuiInput.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"

namespace logical_gui_input_test {

// The stream's 2-byte mark, then the nodes; empty when the save failed.
inline std::vector<uint8_t> Save() {
  std::vector<uint8_t> buffer(65536);
  IXMemoryMappedStream* pStream = QebCreateStaticStream(buffer.data(), static_cast<uint32_t>(buffer.size()));
  HRESULT hr = E_FAIL;
  {
    StreamWriter writer;
    if (writer.Attach(pStream, false) >= 0) hr = LogicalGuiInput::SaveState(writer);
  }
  const uint32_t uEnd = static_cast<XStaticStream*>(pStream)->GetPosition();
  pStream->Release();
  if (FAILED(hr) || uEnd < 2) return {};
  return std::vector<uint8_t>(buffer.begin(), buffer.begin() + uEnd);
}

inline HRESULT Load(std::vector<uint8_t> bytes) {
  IXMemoryMappedStream* pStream = QebCreateStaticStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  HRESULT hr = E_FAIL;
  {
    StreamReader reader;
    if (reader.Attach(pStream) >= 0) hr = LogicalGuiInput::LoadState(reader);
  }
  pStream->Release();
  return hr;
}

}  // namespace logical_gui_input_test
