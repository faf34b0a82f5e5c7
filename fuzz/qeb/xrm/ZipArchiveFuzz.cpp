// Zip archives from outside: the bytes are opened as an archive through
// the zip manager's stream overload, listed, and every entry is read to
// its end (or its first error).
#include <cstdint>
#include <cstdlib>

#include "qeb/stream/IXStorageEnum.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipManager.h"

namespace {

// Inflating is bounded per input so that a small bomb cannot stall a run.
constexpr uint64_t kReadBudget = 64ull << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  QebPtr<IXMemoryMappedStream> memory;
  memory.Attach(QebCreateMemoryStream(data, static_cast<uint32_t>(size)));
  if (!memory) return 0;
  QebPtr<IXStorage> archive;
  if (FAILED(XZipManager::GetInstance()->OpenArchive(memory.Get(), archive.GetAddressOf()))) {
    if (archive) std::abort();  // a failed open hands nothing out
    return 0;
  }
  memory = nullptr;  // the archive holds its own reference

  QebPtr<IXStorageEnum> entries;
  if (FAILED(archive->EnumElements(entries.GetAddressOf())) || !entries) std::abort();
  uint64_t uBudget = kReadBudget;
  uint32_t uListed = 0;
  static uint8_t s_aBuffer[8192];
  for (;;) {
    XStreamStats stats[8];
    uint32_t uFetched = 0;
    if (FAILED(entries->Next(stats, 8, &uFetched))) std::abort();
    if (uFetched == 0) break;
    for (uint32_t i = 0; i < uFetched; ++i) {
      ++uListed;
      if (!stats[i].pszName) std::abort();
      QebPtr<IXStream> entry;
      if (FAILED(archive->OpenStream(stats[i].pszName, kOpen_Read, entry.GetAddressOf()))) continue;
      // The name found may be an earlier entry of the same name: compare
      // with what the stream itself reports.
      XStreamStats own;
      if (FAILED(entry->Stat(&own))) std::abort();
      uint64_t uTotal = 0;
      for (uint32_t uPiece = 1 + (uListed % 5000); uBudget > 0; uPiece = sizeof(s_aBuffer)) {
        uint32_t uRead = 0;
        const HRESULT hr = entry->Read(s_aBuffer, uPiece, &uRead);
        if (uRead > uPiece) std::abort();
        uTotal += uRead;
        uBudget = uBudget > uRead ? uBudget - uRead : 0;
        if (hr != S_OK) break;
        if (uRead == 0) std::abort();  // success must make progress
      }
      if (uTotal > own.uSize) std::abort();  // never more than the entry holds
    }
  }
  XZipArchive* pZip = static_cast<XZipArchive*>(static_cast<IXZipArchive*>(archive.Get()));
  if (uListed != pZip->GetEntryCount()) std::abort();
  return 0;
}
