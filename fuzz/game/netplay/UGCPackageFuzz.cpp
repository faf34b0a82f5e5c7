// Workshop packages come from other players: the first byte picks the
// reader and the rest are its bytes. A package is unpacked (no file may
// appear outside the item's folder, nothing beyond the cap is written), a
// landscape gets a title spliced into its header, and an item description
// is patched with store ids. None may crash, hang or allocate without
// bound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "tests/game/saves/ResourceGroupTestSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static rgtest::ScratchRoot s_Root("fuzz-ugc-package");
  static UGCManager s_Manager;
  if (uSize == 0) return 0;
  const uint8_t uMode = pData[0] % 3;
  std::vector<uint8_t> bytes(pData + 1, pData + uSize);
  const fs::path root = s_Root.Path() / "ugcfuzz";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root, ec);
  if (uMode == 0) {
    constexpr uint64_t kCap = 1u << 20;
    UGCDownloadHandler::UnpackPackage(bytes, (root / "item").string(), kCap);
    uint64_t uWritten = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
      if (entry.path().parent_path() != root / "item" && entry.path() != root / "item") __builtin_trap();
      if (entry.is_regular_file(ec)) uWritten += entry.file_size(ec);
    }
    if (uWritten > kCap) __builtin_trap();
  } else if (uMode == 1) {
    const std::string strTitle(reinterpret_cast<const char*>(bytes.data()), bytes.size() < 16 ? bytes.size() : 16);
    const size_t uBefore = bytes.size();
    const bool bSpliced = UGCDownloadHandler::SpliceTitle(bytes, strTitle);
    if (bSpliced != (uBefore >= 8)) __builtin_trap();
    if (bytes.size() != (bSpliced ? uBefore + strTitle.size() : uBefore)) __builtin_trap();
  } else {
    const fs::path udf = root / "CustomUGC.udf";
    std::ofstream(udf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    UGCDownloadHandler handler(s_Manager, 1, 42);
    handler.PatchDescription(udf.string());
  }
  return 0;
}
