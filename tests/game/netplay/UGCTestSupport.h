// A workshop in memory for the user-content manager, and zip archives of
// stored entries made by hand (so that any entry name can be written).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/netplay/UGCManager.h"
#include "game/netplay/UGCStore.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace ugctest {

// A zip archive of stored entries, made by hand so that any entry name can
// be written.
inline std::vector<uint8_t> StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<uint8_t> out, central;
  auto u16 = [](std::vector<uint8_t>& v, uint32_t x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); };
  auto u32 = [&](std::vector<uint8_t>& v, uint32_t x) { u16(v, x & 0xFFFF); u16(v, x >> 16); };
  auto crc = [](const std::string& s) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  for (const auto& [name, data] : entries) {
    const uint32_t uOffset = static_cast<uint32_t>(out.size());
    u32(out, 0x04034b50); u16(out, 20); u16(out, 0); u16(out, 0); u16(out, 0); u16(out, 0);
    u32(out, crc(data)); u32(out, data.size()); u32(out, data.size()); u16(out, name.size()); u16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    u32(central, 0x02014b50); u16(central, 20); u16(central, 20); u16(central, 0); u16(central, 0);
    u16(central, 0); u16(central, 0); u32(central, crc(data)); u32(central, data.size()); u32(central, data.size());
    u16(central, name.size()); u16(central, 0); u16(central, 0); u16(central, 0); u16(central, 0);
    u32(central, 0); u32(central, uOffset);
    central.insert(central.end(), name.begin(), name.end());
  }
  const uint32_t uCentral = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054b50); u16(out, 0); u16(out, 0); u16(out, entries.size()); u16(out, entries.size());
  u32(out, central.size()); u32(out, uCentral); u16(out, 0);
  return out;
}

// A workshop in memory: answers wait until Deliver, which runs them on a
// thread of its own as the store does.
class MemoryWorkshop : public UGCStore {
 public:
  struct Item {
    std::string Tags, Title;
    uint32_t uUpdated = 0;
    std::vector<uint8_t> Package, Preview;
    int32_t iDetailsResult = 1;
  };
  std::map<uint64_t, Item> Items;
  std::vector<uint64_t> Subscribed;
  std::vector<uint64_t> Unsubscribed;
  int32_t iEnumResult = 1;
  int iDownloads = 0;
  bool bShortRead = false;

  void EnumerateUserSubscribedFiles(uint32_t uStart, std::function<void(const EnumAnswer&)> answer) override {
    EnumAnswer a;
    a.iResult = iEnumResult;
    a.iTotal = static_cast<int32_t>(Subscribed.size());
    for (uint32_t u = uStart; u < Subscribed.size() && a.Ids.size() < 50; ++u) a.Ids.push_back(Subscribed[u]);
    PageSizes.push_back(a.Ids.size());
    m_Pending.push_back([answer, a] { answer(a); });
  }
  void GetPublishedFileDetails(uint64_t uId, std::function<void(const DetailsAnswer&)> answer) override {
    DetailsAnswer a;
    auto it = Items.find(uId);
    if (it == Items.end()) {
      a.iResult = 9;
    } else {
      a.iResult = it->second.iDetailsResult;
      a.Tags = it->second.Tags;
      a.Title = it->second.Title;
      a.uTimeUpdated = it->second.uUpdated;
      a.uPackage = uId * 10;
      a.uPreview = it->second.Preview.empty() ? kNoHandle : uId * 10 + 1;
    }
    m_Pending.push_back([answer, a] { answer(a); });
  }
  void UGCDownload(uint64_t uHandle, std::function<void(const DownloadAnswer&)> answer) override {
    ++iDownloads;
    DownloadAnswer a;
    const std::vector<uint8_t>* p = Content(uHandle);
    a.iResult = p ? 1 : 2;
    a.uHandle = uHandle;
    a.iSize = p ? static_cast<int32_t>(p->size()) : 0;
    m_Pending.push_back([answer, a] { answer(a); });
  }
  int32_t UGCRead(uint64_t uHandle, void* pData, int32_t iSize, uint32_t uOffset) override {
    const std::vector<uint8_t>* p = Content(uHandle);
    if (!p || uOffset > p->size()) return 0;
    int32_t n = std::min<int32_t>(iSize, static_cast<int32_t>(p->size() - uOffset));
    if (bShortRead && n > 0) --n;
    std::memcpy(pData, p->data() + uOffset, n);
    return n;
  }
  void UnsubscribePublishedFile(uint64_t uId) override { Unsubscribed.push_back(uId); }

  // Runs the waiting answers on another thread, as the store's pump does.
  bool Deliver() {
    std::vector<std::function<void()>> pending;
    pending.swap(m_Pending);
    std::thread([&pending] { for (auto& f : pending) f(); }).join();
    return !pending.empty();
  }
  std::vector<size_t> PageSizes;

 private:
  const std::vector<uint8_t>* Content(uint64_t uHandle) const {
    auto it = Items.find(uHandle / 10);
    if (it == Items.end()) return nullptr;
    return uHandle % 10 == 0 ? &it->second.Package : &it->second.Preview;
  }
  std::vector<std::function<void()>> m_Pending;
};

// A scratch folder of the test's own (named after it, emptied) holding the
// four storage folders the manager writes to: "levels", "root", "content"
// and "speech".
inline std::filesystem::path MakeScratchFolders(UGCManager& man, const std::string& strPrefix) {
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() /
      (strPrefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(root);
  for (const char* pszFolder : {"levels", "root"}) std::filesystem::create_directories(root / pszFolder);
  man.SetHostFolder("userLevels:/", (root / "levels").string() + "/");
  man.SetHostFolder("root:/", (root / "root").string() + "/");
  man.SetHostFolder("userContent:/", (root / "content").string() + "/");
  man.SetHostFolder("userSpeechBank:/", (root / "speech").string() + "/");
  return root;
}

// Puts the root storage of before back when it goes (a test that installs
// a scratch root leaves the other tests of the program theirs).
class KeptRootStorage {
 public:
  KeptRootStorage() : m_pBefore(QebGetDefaultFileSystem()) {}
  ~KeptRootStorage() { QebSetDefaultFileSystem(m_pBefore.Get()); }
  KeptRootStorage(const KeptRootStorage&) = delete;
  KeptRootStorage& operator=(const KeptRootStorage&) = delete;

 private:
  QebPtr<IXStorage> m_pBefore;
};

}  // namespace ugctest
