// Zip archives: finding an entry among 20,000 (target at most 5 us),
// inflating one entry (target at least 200 MB/s of output) and opening an
// archive of 20,000 entries (measured).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

namespace {

constexpr int kEntryCount = 20000;

std::string EntryName(int i) {
  char szName[96];
  std::snprintf(szName, sizeof(szName), "DataPC/Bundles/Group%03d/Resource%05d.xDesc", i % 97, i);
  return szName;
}

// An archive of 20,000 small stored entries, built once.
const std::string& ManyEntries() {
  static const std::string s_bytes = [] {
    ziptest::ZipBuilder builder;
    for (int i = 0; i < kEntryCount; ++i) builder.Add(EntryName(i), "x", 0);
    return builder.Build();
  }();
  return s_bytes;
}

QebPtr<IXStorage> OpenBytes(const std::string& bytes) {
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<IXStorage> pArchive;
  XZipManager::GetInstance()->OpenArchive(pMemory.Get(), pArchive.GetAddressOf());
  return pArchive;
}

XZipArchive* AsZip(IXStorage* p) { return static_cast<XZipArchive*>(static_cast<IXZipArchive*>(p)); }

// One lookup by a name in other letter case, spread over the table.
void BM_ZipFindEntryAmong20000(benchmark::State& state) {
  QebPtr<IXStorage> pArchive = OpenBytes(ManyEntries());
  if (!pArchive) {
    state.SkipWithError("the archive did not open");
    return;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 1024; ++i) {
    std::string key = EntryName((i * 7919) % kEntryCount);
    for (char& c : key) c = static_cast<char>((c >= 'a' && c <= 'z') ? c - 32 : c);
    keys.push_back(key);
  }
  size_t i = 0;
  for (auto _ : state) {
    const XZipEntry* pEntry = AsZip(pArchive)->FindEntry(keys[i++ & 1023].c_str());
    benchmark::DoNotOptimize(pEntry);
  }
}
BENCHMARK(BM_ZipFindEntryAmong20000);

// The same through the storage: name copy, lookup, local header, stream.
void BM_ZipOpenStreamAmong20000(benchmark::State& state) {
  QebPtr<IXStorage> pArchive = OpenBytes(ManyEntries());
  if (!pArchive) {
    state.SkipWithError("the archive did not open");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    IXStream* pStream = nullptr;
    pArchive->OpenStream(EntryName((i++ * 7919) % kEntryCount).c_str(), kOpen_Read, &pStream);
    if (pStream) pStream->Release();
  }
}
BENCHMARK(BM_ZipOpenStreamAmong20000)->Unit(benchmark::kMicrosecond);

// Inflating one 16 MiB entry in 64 KiB reads: text (well compressed) and
// a mix of text and noise (little compressed).
void BM_ZipInflateEntry(benchmark::State& state) {
  const size_t uSize = 16u << 20;
  std::string data;
  if (state.range(0) == 0) {
    data = ziptest::TextBytes(uSize);
  } else {
    while (data.size() < uSize)
      data += ziptest::TextBytes(4096) + ziptest::NoiseBytes(4096, uint32_t(data.size()));
    data.resize(uSize);
  }
  const std::string bytes = ziptest::ZipBuilder().Add("entry.bin", data).Build();
  QebPtr<IXStorage> pArchive = OpenBytes(bytes);
  std::vector<char> buffer(64 << 10);
  for (auto _ : state) {
    QebPtr<IXStream> pStream;
    pArchive->OpenStream("entry.bin", kOpen_Read, pStream.GetAddressOf());
    uint32_t uRead = 0;
    while (pStream->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), &uRead) == S_OK)
      benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(uSize));
  state.SetLabel(state.range(0) == 0 ? "text" : "text and noise");
}
BENCHMARK(BM_ZipInflateEntry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening an archive of 20,000 entries from memory: end record, directory,
// table and name index.
void BM_ZipOpenArchiveOf20000(benchmark::State& state) {
  const std::string& bytes = ManyEntries();
  for (auto _ : state) {
    QebPtr<IXStorage> pArchive = OpenBytes(bytes);
    benchmark::DoNotOptimize(pArchive.Get());
  }
}
BENCHMARK(BM_ZipOpenArchiveOf20000)->Unit(benchmark::kMillisecond);

}  // namespace
