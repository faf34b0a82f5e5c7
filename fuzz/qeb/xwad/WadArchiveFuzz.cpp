// WAD archives from outside (installed data, mods): the bytes are mounted
// through the WAD system's stream overload, listed, every node is opened and
// read to its end, its directory listed, and the archive verified.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  QebPtr<IXMemoryMappedStream> memory;
  memory.Attach(QebCreateMemoryStream(data, static_cast<uint32_t>(size)));
  if (!memory) return 0;
  XWadArchive::Verify(memory.Get());
  QebPtr<XWadSystem> wad = new XWadSystem;
  if (FAILED(wad->MountStream(memory.Get(), "fuzz.wad", 1, nullptr))) {
    if (wad->GetArchiveCount() != 0) std::abort();  // a failed mount keeps nothing
    return 0;
  }
  memory = nullptr;  // the archive holds its own reference
  const XWadArchive* pArchive = wad->GetArchives()[0];
  const uint32_t uNodes = static_cast<uint32_t>(pArchive->GetMap().GetNodes().size());

  QebPtr<IXStorageEnum> entries;
  if (FAILED(wad->EnumElements(entries.GetAddressOf())) || !entries) std::abort();
  uint32_t uListed = 0;
  static uint8_t s_aBuffer[4096];
  for (;;) {
    XStreamStats stats[8];
    uint32_t uFetched = 0;
    if (FAILED(entries->Next(stats, 8, &uFetched))) std::abort();
    if (uFetched == 0) break;
    uListed += uFetched;
    if (uListed > uNodes) std::abort();
  }
  if (uListed != uNodes) std::abort();

  for (XWadNode* pNode : pArchive->GetMap().GetNodes()) {
    XWadString strPath;
    pNode->GetFullPath(strPath);
    std::vector<XWadString> names;
    wad->ListDirectory(strPath.c_str(), names);
    IXStream* pStream = nullptr;
    if (FAILED(wad->OpenStream(strPath.c_str(), kOpen_Read, &pStream))) continue;
    XStreamStats own;
    if (FAILED(pStream->Stat(&own))) std::abort();
    uint64_t uTotal = 0;
    for (uint32_t uPiece = 1 + (pNode->GetSize() % 777);; uPiece = sizeof(s_aBuffer)) {
      uint32_t uRead = 0;
      const HRESULT hr = pStream->Read(s_aBuffer, uPiece, &uRead);
      if (uRead > uPiece) std::abort();
      uTotal += uRead;
      if (hr != S_OK) break;
      if (uRead == 0) std::abort();  // success must make progress
    }
    if (uTotal != own.uSize) std::abort();  // every taken file lies inside the archive
    pStream->Seek(-1, XSTREAM_SEEK_END, nullptr);
    pStream->Release();
  }
  wad->UnmountAll();
  return 0;
}
