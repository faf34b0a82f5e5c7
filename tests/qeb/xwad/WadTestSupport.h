// Helpers of the WAD tests: archives made in memory by the writer tool or
// record by record, and mounted from memory streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xwad/XWadFormat.h"
#include "qeb/xwad/XWadSystem.h"
#include "tools/wad/WadWriter.h"

namespace wadtest {

inline WadWriter::File File(const std::string& strDir, const std::string& strName, const std::string& strData) {
  WadWriter::File file;
  file.strDirectory = strDir;
  file.strName = strName;
  file.data.assign(strData.begin(), strData.end());
  return file;
}

inline std::vector<uint8_t> MakeWad(std::vector<WadWriter::File> files) {
  WadWriter writer;
  for (WadWriter::File& file : files) writer.AddFile(std::move(file));
  return writer.Build();
}

inline HRESULT MountBytes(XWadSystem& rSystem, const std::vector<uint8_t>& bytes, const char* pszPath, int32_t iKey = 1,
                          const char* pszName = nullptr) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  const HRESULT hr = rSystem.MountStream(pStream, pszPath, iKey, pszName);
  pStream->Release();
  return hr;
}

// An archive written record by record, for chains the writer never makes.
class RawWad {
 public:
  static constexpr uint32_t kTag = 7;
  explicit RawWad(uint32_t uSize) : m_bytes(uSize, 0) {}
  void Header(uint32_t uDirectoryOffset, uint32_t uDirectoryCount, uint32_t uDataStart = XWadFormat::kDataStart) {
    XWadFormat::Header header;
    header.dataStart = uDataStart;
    header.directoryOffset = uDirectoryOffset;
    header.directoryCount = uDirectoryCount;
    header.tag = kTag;
    header.Write(m_bytes.data());
  }
  void Dir(uint32_t uAt, const char* pszName, uint32_t uFiles, uint32_t uNext) {
    XWadFormat::DirectoryRecord dir;
    dir.nextRecordOffset = uNext;
    std::snprintf(dir.name, sizeof(dir.name), "%s", pszName);
    dir.fileCount = uFiles;
    dir.Write(m_bytes.data() + uAt);
  }
  void File(uint32_t uAt, const char* pszName, uint32_t uNext, uint32_t uDataOffset, uint32_t uDataSize,
            uint32_t uTag = kTag) {
    XWadFormat::FileRecord file;
    file.nextRecordOffset = uNext;
    std::snprintf(file.name, sizeof(file.name), "%s", pszName);
    file.dataOffset = uDataOffset;
    file.dataSize = uDataSize;
    file.tag = uTag;
    file.Write(m_bytes.data() + uAt);
  }
  std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

inline std::string ReadAll(IXStream* pStream) {
  std::string strOut;
  char aBuffer[64];
  uint32_t uRead = 0;
  while (SUCCEEDED(pStream->Read(aBuffer, sizeof(aBuffer), &uRead)) && uRead > 0) strOut.append(aBuffer, uRead);
  strOut.append(aBuffer, uRead);
  return strOut;
}

}  // namespace wadtest
