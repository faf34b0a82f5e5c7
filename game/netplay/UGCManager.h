// The user-content manager: one download handler per workshop item that
// matters to the player, the subscribed-items enumeration in pages, the
// front end's update check, and the installed content of the three user
// folders ("userContent:/", "userSpeechBank:/", "userLevels:/").
//
// Store answers arrive on the store's thread. They are never applied there:
// each is queued and applied by Update on the logic tick, and an answer
// for a handler that was deleted meanwhile (or for an enumeration that was
// replaced) is dropped, so no handler is used after it was deleted.
//
// Without a store every enumeration stays busy (status 1) and never
// completes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/netplay/UGCStore.h"

class UGCDownloadHandler;

class UGCManager {
 public:
  static constexpr uint32_t kPageSize = 50;

  UGCManager();
  ~UGCManager();

  static UGCManager& GetInstance();

  // The store the calls go to (not owned; null: none).
  void SetStore(UGCStore* pStore) { m_pStore = pStore; }
  UGCStore* GetStore() const { return m_pStore; }

  // Applies the queued store answers; logic tick.
  void Update();
  // Queues an answer to be applied by Update; any thread.
  void Post(std::function<void()> apply);

  void EnumerateSubscribedItems();
  UGCDownloadHandler* AddDownload(uint64_t uId);
  const std::vector<std::unique_ptr<UGCDownloadHandler>>& GetDownloadHandlers() const { return m_downloadHandlers; }
  // The subscribed items, one record a handler in the handlers' order: its
  // workshop id, state, kind and title. The front end's lists work on this
  // copy, so a handler added or dropped meanwhile shifts no entry it holds.
  std::vector<const UGCDownloadHandler*> GetItems() const;
  UGCDownloadHandler* FindHandlerBySerial(uint64_t uSerial) const;

  bool IsSubscribedEvaluationComplete() const;
  bool HasEnumerationFailed() const { return m_bEnumerationFailed != 0; }
  bool HasEnumerationCompletedThisSession() const { return m_bCompletedOnce; }
  bool AnyItemNeedsDownload() const;
  uint32_t GetItemsToDownloadCount() const;
  void StartAllDownloads();
  bool AreAllItemsFinished() const;
  bool AnyItemFailed() const;

  int32_t GetStatus() const { return m_iStatus; }
  int32_t GetCounter() const { return m_iCounter; }
  static int32_t HandleError(int32_t iResult);

  void ScanUserContent();
  bool LoadCustomContent(const std::string& strPath);
  bool RemoveUnsubscribedLevels();
  static bool DeletePackage(const std::string& strHostPath);
  static int DeleteFolder(const std::string& strHostFolder, bool bRecursive);

  // The host folder behind a storage folder: as set here, else through the
  // default storage's aliases.
  void SetHostFolder(const std::string& strAlias, const std::string& strHost);
  std::string ResolveFolder(const std::string& strPath) const;
  // The name hash of a group name ("ugc_<id>"), as the script hashes names.
  static uint32_t GroupNameHash(const std::string& strName);

  // Drops every handler and queued answer and clears the state (the store
  // is kept).
  void Reset();

 private:
  void EnumerateSubscribedPage(uint32_t uStart);
  void OnSubscribedEnumerated(uint64_t uEnumSerial, const UGCStore::EnumAnswer& answer);

  UGCStore* m_pStore = nullptr;
  std::vector<std::unique_ptr<UGCDownloadHandler>> m_downloadHandlers;
  uint8_t m_bSubscribedComplete = 0;
  uint8_t m_bEnumerationFailed = 0;
  int32_t m_iStatus = 0;
  int32_t m_iCounter = 0;
  bool m_bCompletedOnce = false;
  uint64_t m_uEnumSerial = 0;
  uint64_t m_uNextSerial = 1;
  std::map<std::string, std::string> m_HostFolders;

  std::mutex m_QueueLock;
  std::vector<std::function<void()>> m_Queue;
};
