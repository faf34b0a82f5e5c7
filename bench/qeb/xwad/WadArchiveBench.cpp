// WAD archives: mounting an archive of 20,000 records (target below 20 ms),
// finding a path among 20,000 files over three archives (target below 2 us),
// and reading a 1 MiB packed file in 4 KiB pieces, measured against reading
// the same bytes from a loose file in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xwad/XWadSystem.h"
#include "tools/wad/WadWriter.h"

namespace {

constexpr int kFileCount = 20000;

// The number alone decides the folder, so the archive builder and the lookup paths agree: file 100
// lies in group003. The files spread over 97 folders, about 206 in each.
std::string DirName(int i) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "ui/menus/group%03d", i % 97);
  return szName;
}
std::string FileName(int i) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "picture%05d.png", i);
  return szName;
}

// An archive of the files [first, first + count) of one byte each.
std::vector<uint8_t> ManyFiles(int iFirst, int iCount) {
  WadWriter writer;
  for (int i = iFirst; i < iFirst + iCount; ++i) {
    WadWriter::File file;
    file.strDirectory = DirName(i);
    file.strName = FileName(i);
    // The single byte is the low byte of the number: file 300 holds 44.
    file.data = {static_cast<uint8_t>(i)};
    writer.AddFile(std::move(file));
  }
  return writer.Build();
}

// Attach takes over the reference the new stream comes with, so none is left over when pMemory
// goes.
HRESULT MountBytes(XWadSystem& rSystem, const std::vector<uint8_t>& bytes, const char* pszPath) {
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return rSystem.MountStream(pMemory.Get(), pszPath, 1, nullptr);
}

void BM_WadMount20000Records(benchmark::State& state) {
  const std::vector<uint8_t> bytes = ManyFiles(0, kFileCount);
  QebPtr<IXMemoryMappedStream> pMemory;
  pMemory.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  QebPtr<XWadSystem> pWad = new XWadSystem;
  for (auto _ : state) {
    if (FAILED(pWad->MountStream(pMemory.Get(), "many.wad", 1, nullptr))) {
      state.SkipWithError("the archive did not mount");
      return;
    }
    // Unmounting stays outside the measured time, and each pass mounts into an emptied system.
    state.PauseTiming();
    pWad->UnmountAll();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WadMount20000Records)->Unit(benchmark::kMillisecond);

void BM_WadFindAmong20000FilesOverThreeArchives(benchmark::State& state) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  // The division rounds down to 6,666, so the third archive takes the remaining 6,668 files and
  // none is left out.
  const int iThird = kFileCount / 3;
  if (FAILED(MountBytes(*pWad, ManyFiles(0, iThird), "a.wad")) ||
      FAILED(MountBytes(*pWad, ManyFiles(iThird, iThird), "b.wad")) ||
      FAILED(MountBytes(*pWad, ManyFiles(2 * iThird, kFileCount - 2 * iThird), "c.wad"))) {
    state.SkipWithError("the archives did not mount");
    return;
  }
  std::vector<std::string> paths;
  for (int i = 0; i < 1024; ++i) {
    // 7919 shares no factor with 20,000, so the 1,024 paths name different files scattered over
    // all three archives: i = 3 gives file 3757 in group071. The paths are made before the loop so
    // that formatting them is not timed.
    const int iFile = (i * 7919) % kFileCount;
    paths.push_back("wad/" + DirName(iFile) + "/" + FileName(iFile));
  }
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index at 1,024 and works only while the number of paths is that power of
    // two.
    benchmark::DoNotOptimize(pWad->Exists(paths[i++ & 1023].c_str()));
  }
}
BENCHMARK(BM_WadFindAmong20000FilesOverThreeArchives);

constexpr uint32_t kBigSize = 1u << 20;
constexpr uint32_t kPiece = 4096;

// The same 1 MiB, packed in an archive file and loose beside it.
struct BigFiles {
  std::filesystem::path folder;
  BigFiles() {
    // The process id keeps two runs at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path() / ("wad_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<uint8_t> bytes(kBigSize);
    // The product wraps at 32 bits and its top byte is kept: u = 1 gives 0x9E. The bytes vary, yet
    // are the same in every run.
    for (uint32_t u = 0; u < kBigSize; ++u) bytes[u] = static_cast<uint8_t>(u * 2654435761u >> 24);
    std::ofstream(folder / "big.bin", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), kBigSize);
    WadWriter writer;
    WadWriter::File file;
    file.strDirectory = "data";
    file.strName = "big.bin";
    file.data = bytes;
    writer.AddFile(std::move(file));
    std::string strError;
    writer.WriteFile((folder / "big.wad").string(), strError);
  }
  ~BigFiles() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};
// The files are made at the first call, shared by both read benchmarks and removed at program
// exit. Both call this before their loops, so writing the files is not timed.
const BigFiles& Big() {
  static const BigFiles s_files;
  return s_files;
}

// The buffer must hold at least kPiece bytes. A failed, empty or short read ends the loop, and the
// callers notice a failure by a total below kBigSize. 1 MiB is exactly 256 full pieces, so a 257th
// read is needed to find the end.
uint64_t ReadInPieces(IXStream* pStream, std::vector<uint8_t>& buffer) {
  uint64_t uTotal = 0;
  uint32_t uRead = 0;
  while (SUCCEEDED(pStream->Read(buffer.data(), kPiece, &uRead)) && uRead > 0) {
    uTotal += uRead;
    if (uRead < kPiece) break;
  }
  return uTotal;
}

void BM_WadRead1MiBPackedIn4KiBPieces(benchmark::State& state) {
  QebPtr<XWadSystem> pWad = new XWadSystem;
  if (FAILED(pWad->Mount((Big().folder / "big.wad").c_str(), 1, nullptr))) {
    state.SkipWithError("the archive did not mount");
    return;
  }
  std::vector<uint8_t> buffer(kPiece);
  for (auto _ : state) {
    // Each pass opens the file anew and lets it go, so the time covers that as well as the reads;
    // the loose benchmark does the same.
    QebPtr<IXStream> pStream;
    pWad->OpenStream("data/big.bin", kOpen_Read, pStream.GetAddressOf());
    if (!pStream || ReadInPieces(pStream.Get(), buffer) != kBigSize) {
      state.SkipWithError("the packed file did not read whole");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigSize);
}
BENCHMARK(BM_WadRead1MiBPackedIn4KiBPieces)->Unit(benchmark::kMicrosecond);

void BM_LooseRead1MiBIn4KiBPieces(benchmark::State& state) {
  const std::string strPath = (Big().folder / "big.bin").string();
  std::vector<uint8_t> buffer(kPiece);
  for (auto _ : state) {
    XFile file;
    // The stream is asked for only after the open succeeded, since the second test is skipped when
    // the first is true.
    if (FAILED(file.Open(strPath.c_str(), kOpen_Read)) || ReadInPieces(file.GetStream(), buffer) != kBigSize) {
      state.SkipWithError("the loose file did not read whole");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBigSize);
}
BENCHMARK(BM_LooseRead1MiBIn4KiBPieces)->Unit(benchmark::kMicrosecond);

}  // namespace
