// The store's workshop as the user-content manager sees it, over the store
// layer's workshop role (the store service): each call is sent through the
// layer and answered from the layer's callbacks, on the thread that runs
// them. A call the layer cannot send (offline) is answered at once with the
// store's "no connection" (3); a lost service answers every call still
// waiting so, so no handler waits for an answer that cannot come.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "game/netplay/UGCStore.h"

class UGCServiceStore : public UGCStore {
 public:
  static constexpr int32_t kResultNoConnection = 3;

  UGCServiceStore();
  ~UGCServiceStore() override;
  UGCServiceStore(const UGCServiceStore&) = delete;
  UGCServiceStore& operator=(const UGCServiceStore&) = delete;

  void EnumerateUserSubscribedFiles(uint32_t uStart, std::function<void(const EnumAnswer&)> answer) override;
  void GetPublishedFileDetails(uint64_t uId, std::function<void(const DetailsAnswer&)> answer) override;
  void UGCDownload(uint64_t uHandle, std::function<void(const DownloadAnswer&)> answer) override;
  int32_t UGCRead(uint64_t uHandle, void* pData, int32_t iSize, uint32_t uOffset) override;
  void UnsubscribePublishedFile(uint64_t uId) override;

  // Calls sent and not yet answered.
  size_t GetWaitingCount() const;

 private:
  static void OnStoreCallback(void* pContext, int32_t iId, const void* pData);
  void Answer(int32_t iId, uint64_t uCall);
  void AnswerAllLost();

  mutable std::mutex m_Lock;
  std::map<uint64_t, std::function<void(const EnumAnswer&)>> m_Enumerations;
  std::map<uint64_t, std::function<void(const DetailsAnswer&)>> m_Details;
  std::map<uint64_t, std::function<void(const DownloadAnswer&)>> m_Downloads;
  uint32_t m_auRegistrations[4] = {};
};
