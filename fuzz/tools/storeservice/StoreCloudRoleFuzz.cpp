// The store service's cloud files: whatever two users send, every file
// written lies in the sender's own folder under a plain name, each user's
// files stay within the quota, and every answer fits a frame. The input is
// a run of chunks {user byte, u16 length, body}; the role works in a
// scratch folder of its own, made and removed for each input.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sys/store/SysStoreCloud.h"
#include "tools/storeservice/StoreCloudRole.h"

namespace {

constexpr uint64_t kQuota = 200000;

const std::string& ScratchFolder() {
  static const std::string s_strFolder =
      (std::filesystem::temp_directory_path() / ("fuzz_storecloud_" + std::to_string(getpid()))).string();
  return s_strFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(ScratchFolder(), error);
  fs::create_directories(ScratchFolder(), error);
  tools::StoreCloudRole role([](const std::string&) {});
  role.SetFolder(ScratchFolder());
  role.SetQuota(kQuota);
  size_t uPos = 0;
  while (size - uPos >= 3) {
    const uint64_t uUser = 1 + (data[uPos] & 1);
    const size_t uLength = std::min<size_t>(data[uPos + 1] | (data[uPos + 2] << 8), size - uPos - 3);
    sys::StoreWireReader in(data + uPos + 3, uLength);
    uPos += 3 + uLength;
    const uint8_t uType = in.U8();
    if (!tools::StoreCloudRole::IsRequest(uType)) continue;
    std::optional<sys::StoreWireWriter> answer;
    std::string strWhy;
    if (role.HandleRequest(uType, in, uUser, "user", answer, strWhy) && (!answer || answer->Frame().empty()))
      std::abort();
  }
  // Only the two users' folders, plain names, within the quota.
  for (const auto& user : fs::directory_iterator(fs::path(ScratchFolder()) / "users", error)) {
    const std::string strUser = user.path().filename().string();
    if (strUser != "1" && strUser != "2") std::abort();
    uint64_t uUsed = 0;
    for (const auto& entry : fs::recursive_directory_iterator(user.path(), error)) {
      if (entry.is_directory()) {
        if (entry.path() != user.path() / "remote") std::abort();
        continue;
      }
      if (entry.path().parent_path() != user.path() / "remote") std::abort();
      if (!sys::IsStoreRemoteName(entry.path().filename().string())) std::abort();
      uUsed += entry.file_size();
    }
    if (uUsed > kQuota) std::abort();
  }
  for (const auto& entry : fs::directory_iterator(ScratchFolder(), error))
    if (entry.path().filename() != "users") std::abort();
  fs::remove_all(ScratchFolder(), error);  // nothing stays after the run
  return 0;
}
