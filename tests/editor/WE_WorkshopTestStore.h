// A store for the workshop tests, kept in memory: the user's cloud files
// and published items, every call made to it in order, and its answers
// posted to the call results when the call is made, so that they arrive
// only when the client's callbacks run. Knobs make it refuse or fail a
// step, hand out an invalid handle or stop running.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/UGCCallResults.h"
#include "editor/UGCRemoteStorage.h"

namespace wetest {

// Plays both store interfaces with one object, so client and storage calls end up in the same
// Calls list and act on the same Items and Cloud. A call with a delayed answer changes that state
// at once, fills a result record and hands it to Post, which queues it in m_Results under a new
// call number; RunCallbacks delivers it. An update takes three steps:
// CreatePublishedFileUpdateRequest copies the item into m_Update, the setters change the copy, and
// CommitPublishedFileUpdate writes it back.
class WorkshopTestStore final : public Workshop::UGCStoreClient, public Workshop::UGCRemoteStorage {
 public:
  struct Item {
    std::string FileName, PreviewFileName, Title, Description, Tags;
    int32_t iVisibility = 0;
    uint32_t uTimeUpdated = 0;
    uint64_t uFile = Workshop::kInvalidHandle;
    uint64_t uPreview = Workshop::kInvalidHandle;
  };

  // Knobs.
  bool bInitSucceeds = true;
  bool bRunning = true;
  // FileShare still reports success for a file that was written, so just the handle shows the
  // failure.
  bool bShareGivesInvalidHandle = false;
  bool bUpdateRequestInvalid = false;
  bool bEmptyPagesBelowTotal = false;  // pages hold nothing, the total says more
  int32_t iPublishResult = Workshop::kStoreResultOK;
  uint64_t uUserId = 76561197960287930ull;

  // The map's order, ascending by id, is also the order in which enumeration pages list the items.
  std::map<uint64_t, Item> Items;  // the user's published items, by id
  std::map<std::string, std::vector<uint8_t>> Cloud;
  std::vector<std::string> Calls;  // each store call's name, in order
  uint32_t uRunCallbacks = 0;

  // Ids run on from m_uNextId: on a new store AddItems(3) makes 1001 to 1003, titled "Item 1001"
  // and so on. Their file handles stay invalid.
  void AddItems(int iCount) {
    for (int i = 0; i < iCount; ++i) {
      Item item;
      item.Title = "Item " + std::to_string(m_uNextId);
      item.uTimeUpdated = 100;
      Items[m_uNextId++] = item;
    }
  }
  // Compares whole entries, so "FileWrite" alone does not count "FileWrite a.zip"; the argument
  // has to be given too.
  size_t CountCalls(const std::string& name) const {
    size_t n = 0;
    for (const std::string& call : Calls) n += call == name;
    return n;
  }

  // --- client ---
  bool Init() override { return bInitSucceeds; }
  bool IsRunning() override { return bRunning; }
  void RunCallbacks() override {
    ++uRunCallbacks;
    m_Results.Run();
  }
  void Shutdown() override { Calls.push_back("Shutdown"); }
  Workshop::UGCRemoteStorage* RemoteStorage() override { return bInitSucceeds ? this : nullptr; }
  Workshop::UGCCallResults& CallResults() override { return m_Results; }
  uint64_t GetUserId() override { return uUserId; }

  // --- remote storage ---
  bool GetQuota(uint64_t* puTotal, uint64_t* puAvailable) override {
    Calls.push_back("GetQuota");
    *puTotal = 100u << 20;
    *puAvailable = 90u << 20;
    return true;
  }
  bool FileWrite(const char* pszName, const void* pData, int32_t iSize) override {
    Calls.push_back(std::string("FileWrite ") + pszName);
    const auto* p = static_cast<const uint8_t*>(pData);
    Cloud[pszName].assign(p, p + iSize);
    return true;
  }
  uint64_t FileShare(const char* pszName) override {
    Calls.push_back(std::string("FileShare ") + pszName);
    Workshop::FileShareResult r;
    r.iResult = Cloud.count(pszName) ? Workshop::kStoreResultOK : 2;
    // The handle depends on the number of cloud files, not on the name: with two files it is 5002
    // for either of them, until another name is written.
    r.uFile = bShareGivesInvalidHandle ? Workshop::kInvalidHandle : 5000 + Cloud.size();
    return Post(r);
  }
  uint64_t PublishWorkshopFile(const char* pszFile, const char* pszPreview, uint32_t, const char* pszTitle,
                               const char* pszDescription, int32_t iVisibility, const char* const* ppTags,
                               int32_t iTagCount, int32_t) override {
    Calls.push_back("PublishWorkshopFile");
    Workshop::PublishFileResult r;
    r.iResult = iPublishResult;
    // A failing publish stores no item and uses up no id, yet its result is still posted.
    if (iPublishResult == Workshop::kStoreResultOK) {
      Item item;
      item.FileName = pszFile;
      item.PreviewFileName = pszPreview;
      item.Title = pszTitle;
      item.Description = pszDescription;
      item.iVisibility = iVisibility;
      for (int32_t i = 0; i < iTagCount; ++i) item.Tags += (i ? "," : "") + std::string(ppTags[i]);
      item.uFile = 7000 + m_uNextId;
      item.uTimeUpdated = 200;
      r.uPublishedFileId = m_uNextId;
      // The id moves on only here, after the handle and the result have used it: the first item on
      // a new store gets id 1001 and handle 8001.
      Items[m_uNextId++] = item;
    }
    return Post(r);
  }
  uint64_t CreatePublishedFileUpdateRequest(uint64_t uId) override {
    Calls.push_back("CreatePublishedFileUpdateRequest");
    // Refused in the return value itself: no result is posted, and m_Update keeps what it held.
    if (bUpdateRequestInvalid || !Items.count(uId)) return Workshop::kInvalidHandle;
    m_Update = Item(Items[uId]);
    m_uUpdating = uId;
    return 900;
  }
  // The setters ignore the request handle and write to the one m_Update, so only one update can be
  // open at a time.
  bool UpdatePublishedFileFile(uint64_t, const char* pszFile) override {
    Calls.push_back("UpdatePublishedFileFile");
    m_Update.FileName = pszFile;
    return true;
  }
  bool UpdatePublishedFilePreviewFile(uint64_t, const char* pszPreview) override {
    Calls.push_back("UpdatePublishedFilePreviewFile");
    m_Update.PreviewFileName = pszPreview;
    return true;
  }
  bool UpdatePublishedFileTitle(uint64_t, const char* pszTitle) override {
    Calls.push_back("UpdatePublishedFileTitle");
    m_Update.Title = pszTitle;
    return true;
  }
  bool UpdatePublishedFileDescription(uint64_t, const char* pszText) override {
    Calls.push_back("UpdatePublishedFileDescription");
    m_Update.Description = pszText;
    return true;
  }
  bool UpdatePublishedFileVisibility(uint64_t, int32_t iVisibility) override {
    Calls.push_back("UpdatePublishedFileVisibility");
    m_Update.iVisibility = iVisibility;
    return true;
  }
  bool UpdatePublishedFileTags(uint64_t, const char* const*, int32_t) override {
    Calls.push_back("UpdatePublishedFileTags");
    return true;
  }
  uint64_t CommitPublishedFileUpdate(uint64_t) override {
    Calls.push_back("CommitPublishedFileUpdate");
    // Moves the time on with each commit: an item published at 200 reads 201 after one update.
    m_Update.uTimeUpdated += 1;
    // Relies on a successful CreatePublishedFileUpdateRequest, which set m_uUpdating; details and
    // pages show the changes only from here on.
    Items[m_uUpdating] = m_Update;
    Workshop::UpdatePublishedFileResult r;
    r.iResult = Workshop::kStoreResultOK;
    r.uPublishedFileId = m_uUpdating;
    return Post(r);
  }
  uint64_t GetPublishedFileDetails(uint64_t uId, uint32_t) override {
    Calls.push_back("GetPublishedFileDetails");
    Workshop::PublishedFileDetailsResult r;
    auto it = Items.find(uId);
    r.iResult = it == Items.end() ? 9 : Workshop::kStoreResultOK;
    r.uPublishedFileId = uId;
    if (it != Items.end()) {
      const Item& item = it->second;
      r.Title = item.Title;
      r.Description = item.Description;
      r.FileName = item.FileName;
      r.Tags = item.Tags;
      r.iVisibility = item.iVisibility;
      r.uTimeUpdated = item.uTimeUpdated;
      r.uFile = item.uFile;
      r.uPreviewFile = item.uPreview;
    }
    return Post(r);
  }
  uint64_t EnumerateUserPublishedFiles(uint32_t uStart) override {
    Calls.push_back("EnumerateUserPublishedFiles " + std::to_string(uStart));
    Workshop::EnumerateUserPublishedFilesResult r;
    r.iResult = Workshop::kStoreResultOK;
    r.iTotalResultCount = static_cast<int32_t>(Items.size());
    uint32_t uIndex = 0;
    for (const auto& [uId, item] : Items) {
      // uIndex also counts the items skipped, so uStart is a zero-based position, not an id. With
      // 120 items, starts of 0, 50 and 100 give pages of 50, 50 and 20, each with a total of 120.
      if (!bEmptyPagesBelowTotal && uIndex >= uStart && r.PublishedFileIds.size() < 50)
        r.PublishedFileIds.push_back(uId);
      ++uIndex;
    }
    r.iResultsReturned = static_cast<int32_t>(r.PublishedFileIds.size());
    return Post(r);
  }

 private:
  template <class T>
  uint64_t Post(const T& record) {
    // Numbers start at 1 and are shared by all record types, so no two calls get the same one.
    const uint64_t uCall = ++m_uNextCall;
    m_Results.Post(uCall, record);
    return uCall;
  }

  Workshop::UGCCallResults m_Results;
  uint64_t m_uNextCall = 0;
  uint64_t m_uNextId = 1001;
  Item m_Update;
  uint64_t m_uUpdating = 0;
};

}  // namespace wetest
