// The store service's publishing: whatever two users send of cloud writes,
// shares, publishes, updates and listings, every file written lies in a
// user's own cloud folder (or is a subscription list) or in an item folder
// under a plain name, every
// item folder holds metadata that reads back, owned by one of the two
// users, naming files that are there, and every answer fits a frame. The
// input is a run of chunks {user byte, u16 length, body}; the roles work in
// a scratch folder of their own, made and removed for each input.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "sys/base/SysFile.h"
#include "sys/store/SysStoreRemote.h"
#include "tools/storeservice/StoreCloudRole.h"
#include "tools/storeservice/StoreWorkshopRole.h"

namespace {

const std::string& PublishScratchFolder() {
  static const std::string s_strFolder =
      (std::filesystem::temp_directory_path() / ("fuzz_storepublish_" + std::to_string(getpid()))).string();
  return s_strFolder;
}

void CheckItem(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile((folder / "item.txt").string().c_str(), tools::kStoreWorkshopItemFileMax, strText, eError))
    std::abort();  // a folder without metadata is never left behind
  tools::StoreWorkshopItem item;
  std::string strWhy;
  if (!tools::ParseStoreWorkshopItem(strText, item, strWhy)) std::abort();
  if (item.uOwner != 1 && item.uOwner != 2) std::abort();
  if (!fs::is_regular_file(folder / item.strPackage)) std::abort();
  if (!item.strPreview.empty() && !fs::is_regular_file(folder / item.strPreview)) std::abort();
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string strName = entry.path().filename().string();
    if (!entry.is_regular_file() || (strName != "item.txt" && !sys::IsStoreRemoteName(strName))) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(PublishScratchFolder(), error);
  fs::create_directories(PublishScratchFolder(), error);
  tools::StoreCloudRole cloud([](const std::string&) {});
  cloud.SetFolder(PublishScratchFolder());
  cloud.SetQuota(200000);
  tools::StoreWorkshopRole workshop([](const std::string&) {});
  workshop.SetFolder(PublishScratchFolder());
  size_t uPos = 0;
  while (size - uPos >= 3) {
    const uint64_t uUser = 1 + (data[uPos] & 1);
    const size_t uLength = std::min<size_t>(data[uPos + 1] | (data[uPos + 2] << 8), size - uPos - 3);
    sys::StoreWireReader in(data + uPos + 3, uLength);
    uPos += 3 + uLength;
    const uint8_t uType = in.U8();
    std::optional<sys::StoreWireWriter> answer;
    std::string strWhy;
    bool bHandled = false;
    if (tools::StoreCloudRole::IsRequest(uType))
      bHandled = cloud.HandleRequest(uType, in, uUser, "user", answer, strWhy);
    else if (tools::StoreWorkshopRole::IsRequest(uType))
      bHandled = workshop.HandleRequest(uType, in, uUser, "user", answer, strWhy);
    if (bHandled && answer && answer->Frame().empty()) std::abort();
  }
  for (const auto& entry : fs::directory_iterator(PublishScratchFolder(), error)) {
    const std::string strName = entry.path().filename().string();
    if (strName == "workshop") {
      for (const auto& item : fs::directory_iterator(entry.path(), error)) {
        const std::string strId = item.path().filename().string();
        if (!item.is_directory() || strId.empty() || strId.find_first_not_of("0123456789") != std::string::npos)
          std::abort();
        CheckItem(item.path());
      }
    } else if (strName == "users") {
      for (const auto& user : fs::recursive_directory_iterator(entry.path(), error)) {
        if (user.is_directory()) continue;
        // A user's cloud file, or a subscription list (the test request
        // subscribes any user).
        const fs::path parent = user.path().parent_path();
        if (parent.filename() != "remote") {
          if (user.path().filename() != "subscribed.txt" || parent.parent_path() != entry.path()) std::abort();
          continue;
        }
        if (!sys::IsStoreRemoteName(user.path().filename().string())) std::abort();
        const std::string strUser = parent.parent_path().filename().string();
        if (strUser != "1" && strUser != "2") std::abort();
      }
    } else {
      std::abort();
    }
  }
  fs::remove_all(PublishScratchFolder(), error);
  return 0;
}
