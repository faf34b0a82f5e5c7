// The directory-change watcher: follows host directories (optionally with
// their sub-trees) and reports files that were created, written or renamed,
// once each has been quiet for a moment (more than 200 ms) and can be opened.
// The graphical resource manager uses it to reload changed resources.
//
// Reports go onto a bounded queue (Pop) and, when given, to the request's
// callback on its checking thread. Paths that differ only in letter case
// are one entry; the path reported is the one seen last.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sys/base/SysTypes.h"

class XReadDirectoryChanges {
 public:
  using Callback = void (*)(const char* pszPath, uint32_t uAction, void* pUser);

  static constexpr uint32_t kQuietMs = 200;
  static constexpr uint32_t kCheckIntervalMs = 500;

  // Each watched directory's changes are looked at every uCheckIntervalMs
  // (tests stand in a shorter time than the product's kCheckIntervalMs).
  explicit XReadDirectoryChanges(uint32_t uMaxQueue, uint32_t uCheckIntervalMs = kCheckIntervalMs);
  ~XReadDirectoryChanges();
  XReadDirectoryChanges(const XReadDirectoryChanges&) = delete;
  XReadDirectoryChanges& operator=(const XReadDirectoryChanges&) = delete;

  // Starts watching. The notify filter is ignored (creation, last write and
  // file name changes are always watched); the buffer size is kept for
  // callers. E_FAIL when the directory cannot be watched.
  HRESULT AddDirectory(const char* pszPath, bool bWatchSubTree, uint32_t uNotifyFilter, Callback pfnCallback,
                       void* pUser, uint8_t uFlag, uint32_t uBufferSize);

  // The oldest report; false when the queue is empty.
  bool Pop(uint32_t& rAction, std::string& rPath);
  // True when reports were lost to a full queue; then empties the queue and
  // clears the flag.
  bool CheckOverflow();

  // How many times the watched directories' changes have been looked at
  // (every request's looks counted); a report is made at a look.
  uint32_t GetCheckCount() const { return m_uChecks.load(); }

  // The key of a path: h = 5381, then h = (h * 33) ^ c over its lower-case bytes.
  static uint32_t PathKey(const std::string& sPath);

 private:
  struct Entry {
    std::string sPath;
    uint64_t uTime;
    uint32_t uAction;
  };
  struct Request;

  void ServerThread();
  void CheckingThread(Request* pRequest);
  void Record(Request& rRequest, const std::string& sPath, uint32_t uAction);

  uint32_t m_uMaxQueue;
  uint32_t m_uCheckIntervalMs;
  std::atomic<uint32_t> m_uChecks{0};
  std::mutex m_QueueLock;
  std::deque<std::pair<uint32_t, std::string>> m_Queue;
  bool m_bOverflow = false;

  std::mutex m_RequestsLock;
  std::vector<std::unique_ptr<Request>> m_Requests;
  std::atomic<bool> m_bTerminate{false};
  std::thread m_Server;
  struct Watcher;
  std::unique_ptr<Watcher> m_pWatcher;
};
