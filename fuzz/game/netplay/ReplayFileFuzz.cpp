// Replay files come from outside: any bytes are read as a file, from memory
// and from disk (the two readers must agree), and the cursors then walk
// whatever was accepted, forwards and back. Nothing may read past a chunk,
// allocate without bound or hang.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "game/netplay/ReplayFile.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace ReplayFileFuzzDetail {
void IgnoreInput(uint32_t, float) {}
}  // namespace ReplayFileFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static replaytest::RootFolder s_Root;
  std::ofstream(s_Root.Host("fuzz.pqxr"), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(uSize));
  ReplayFile fromDisk;
  const bool bDiskRead = SUCCEEDED(fromDisk.ReadReplayFile("root:fuzz.pqxr"));
  ReplayFile file;
  const bool bRead = SUCCEEDED(file.ParseBytes(pData, uSize));
  if (bDiskRead != bRead) __builtin_trap();
  if (!bRead) return 0;
  if (fromDisk.ToBytes() != file.ToBytes()) __builtin_trap();
  // Every chunk the reader accepted is walked; the walks end with the list.
  ReplayFile::PlaybackInput input(&file, &ReplayFileFuzzDetail::IgnoreInput);
  input.First();
  uint32_t uSteps = 0;
  while (input.HasCurrent()) {
    input.Update(input.GetFrame());
    if (++uSteps > (1u << 20)) __builtin_trap();
  }
  input.First();
  input.Next();
  input.Prev();
  input.Prev();
  ReplayFile::PlaybackSnapshot snapshots(&file, nullptr);
  for (snapshots.First(); snapshots.HasCurrent(); snapshots.Next()) snapshots.Update(snapshots.GetFrame());
  ReplayFile::PlaybackRandomState states(&file);
  for (states.First(); states.HasCurrent(); states.Next()) (void)states.GetFrame();
  // The level text is read from whatever text chunks came in.
  std::string strLevel;
  (void)file.FindUserLevel(&strLevel);
  // What was read writes back to the same bytes' meaning.
  ReplayFile again;
  const std::vector<uint8_t> bytes = file.ToBytes();
  if (FAILED(again.ParseBytes(bytes.data(), bytes.size()))) __builtin_trap();
  return 0;
}
