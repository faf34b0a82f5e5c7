// The store client of workshop publishing over the store layer (sys/store),
// whose workshop and cloud files are the loopback store service's: the
// store counts as running while the layer is logged on to the service
// (offline there is no workshop to publish to). The editor's run modes start
// no platform: Init starts the layer when it is not up, and Shutdown stops
// it then. Cloud writes and the quota
// are the layer's remote storage of the logged-on user; shares, publishes,
// update commits, details and the listing of the user's published items
// are calls of the layer's workshop role. An update is gathered here, from
// its request to its commit, and sent whole.
//
// The layer may run its callbacks on another thread (the platform pump):
// the answers of this client's calls are taken there, under the layer's
// lock, into an inbox, and handed to the awaiting call results only by
// RunCallbacks, on the thread that calls it. A lost service answers every
// call still waiting with "no connection" (3), so no handler waits for ever.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "editor/UGCCallResults.h"
#include "editor/UGCRemoteStorage.h"
#include "sys/store/SysStoreWorkshop.h"

namespace Workshop {

class UGCServiceStorage final : public UGCStoreClient, public UGCRemoteStorage {
 public:
  static constexpr int32_t kResultNoConnection = 3;
  static constexpr size_t kOpenUpdatesMax = 16;

  UGCServiceStorage();
  ~UGCServiceStorage() override;
  UGCServiceStorage(const UGCServiceStorage&) = delete;
  UGCServiceStorage& operator=(const UGCServiceStorage&) = delete;

  // The client.
  bool Init() override;
  bool IsRunning() override;
  void RunCallbacks() override;
  void Shutdown() override;
  UGCRemoteStorage* RemoteStorage() override { return m_bStarted ? this : nullptr; }
  UGCCallResults& CallResults() override { return m_Results; }
  uint64_t GetUserId() override;

  // The remote storage.
  bool GetQuota(uint64_t* puTotalBytes, uint64_t* puAvailableBytes) override;
  bool FileWrite(const char* pszName, const void* pData, int32_t iSize) override;
  uint64_t FileShare(const char* pszName) override;
  uint64_t PublishWorkshopFile(const char* pszFile, const char* pszPreviewFile, uint32_t uConsumerAppId,
                               const char* pszTitle, const char* pszDescription, int32_t iVisibility,
                               const char* const* ppTags, int32_t iTagCount, int32_t iFileType) override;
  uint64_t CreatePublishedFileUpdateRequest(uint64_t uPublishedFileId) override;
  bool UpdatePublishedFileFile(uint64_t uUpdate, const char* pszFile) override;
  bool UpdatePublishedFilePreviewFile(uint64_t uUpdate, const char* pszPreviewFile) override;
  bool UpdatePublishedFileTitle(uint64_t uUpdate, const char* pszTitle) override;
  bool UpdatePublishedFileDescription(uint64_t uUpdate, const char* pszDescription) override;
  bool UpdatePublishedFileVisibility(uint64_t uUpdate, int32_t iVisibility) override;
  bool UpdatePublishedFileTags(uint64_t uUpdate, const char* const* ppTags, int32_t iTagCount) override;
  uint64_t CommitPublishedFileUpdate(uint64_t uUpdate) override;
  uint64_t GetPublishedFileDetails(uint64_t uPublishedFileId, uint32_t uMaxSecondsOld) override;
  uint64_t EnumerateUserPublishedFiles(uint32_t uStartIndex) override;

  // Calls sent and not yet answered.
  size_t GetWaitingCount() const;
  // The store's tags as one text (comma-separated), or false when a tag
  // holds a comma or the whole passes the bound.
  static bool JoinTags(const char* const* ppTags, int32_t iTagCount, std::string& strTags);

 private:
  enum class Call { kShare, kPublish, kUpdate, kDetails, kList };
  struct Update {
    uint64_t uItem = 0;
    uint8_t uWhat = 0;
    sys::StoreWorkshopPublish fields;
  };
  static void OnStoreCallback(void* pContext, int32_t iId, const void* pData);
  void Answer(uint64_t uCall);
  void AnswerAllLost();
  // Sends through the layer's client and keeps the call (under the layer's
  // lock, so its answer cannot come before); kInvalidCall when not sent.
  template <typename Send>
  uint64_t SendCall(Call eCall, Send send);
  Update* FindUpdate(uint64_t uUpdate);

  UGCCallResults m_Results;
  bool m_bStarted = false;
  bool m_bOwnsLayer = false;  // Init started the layer
  mutable std::mutex m_Lock;                 // the two below
  std::map<uint64_t, Call> m_Waiting;        // by call
  std::vector<std::function<void(UGCCallResults&)>> m_Inbox;  // answers that came, each posting its record
  std::map<uint64_t, Update> m_Updates;      // open update requests, by handle
  uint64_t m_uNextUpdate = 1;
  std::vector<uint32_t> m_Registrations;
};

}  // namespace Workshop
