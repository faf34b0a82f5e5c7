// Reads an asset archive for the workshop tests: its entry names in the
// order they were written and the bytes of one entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/editor/WE_FileText.h"

namespace wetest {

// The names of the central directory, in order.
inline std::vector<std::string> ZipEntryNames(const std::string& bytes) {
  std::vector<std::string> names;
  auto u16 = [&](size_t at) { return size_t(uint8_t(bytes[at])) | size_t(uint8_t(bytes[at + 1])) << 8; };
  for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (bytes.compare(at, 4, "PK\x01\x02") != 0) continue;
    const size_t uName = u16(at + 28);
    if (at + 46 + uName > bytes.size()) break;
    names.push_back(bytes.substr(at + 46, uName));
    at += 45 + uName + u16(at + 30) + u16(at + 32);
  }
  return names;
}

inline std::string ZipEntryBytes(const std::string& archivePath, const std::string& entry) {
  const std::string bytes = FileText(archivePath);
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<IXStorage> pArchive;
  if (FAILED(XZipManager::GetInstance()->OpenArchive(pMemory.Get(), pArchive.GetAddressOf())) || !pArchive)
    return "<no archive>";
  IXStream* pStream = nullptr;
  if (FAILED(pArchive->OpenStream(entry.c_str(), kOpen_Read, &pStream)) || !pStream) return "<no entry>";
  XStreamStats stats;
  pStream->Stat(&stats);
  std::string data(stats.uSize, '\0');
  uint32_t uRead = 0;
  if (stats.uSize) pStream->Read(data.data(), stats.uSize, &uRead);
  pStream->Release();
  data.resize(uRead);
  return data;
}

}  // namespace wetest
