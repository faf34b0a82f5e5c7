/*
 * Turns raw directory changes into settled file reports. A single server thread drains the host's
 * watch and files each change in the table of the request that owns the path; each request has a
 * checking thread of its own, which looks at that table at a fixed interval and moves ripe entries
 * to the shared queue and the callback. Locks nest in one order, the watcher's, then a request's
 * table, then the queue, and new code must keep it.
 */
#include "qeb/xutil/XReadDirectoryChanges.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebTimer.h"
#include "sys/base/SysClock.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysThread.h"
#include "sys/fswatch/SysDirWatch.h"

struct XReadDirectoryChanges::Watcher {
  std::mutex lock;  // guards the watch and the path-to-request table
  sys::SysDirWatch watch;
  std::vector<std::pair<std::string, Request*>> roots;
};

// One watched directory. It lives on the heap because its checking thread and the watcher's roots
// table hold its raw address, which stays the same when m_Requests grows. stopLock is apart from
// the table's lock, so a sleeping checker does not hold up Record.
struct XReadDirectoryChanges::Request {
  std::string sDirectory;
  bool bSubTree = false;
  Callback pfnCallback = nullptr;
  void* pUser = nullptr;
  uint8_t uFlag = 0;
  uint32_t uBufferSize = 0;
  std::mutex lock;  // guards the table
  std::map<uint32_t, Entry> table;
  std::mutex stopLock;
  std::condition_variable stopSignal;
  bool bStop = false;
  std::thread checker;
};

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Through the data door: a FIFO in the watched place must not hold the
// checker thread in its open.
bool CanOpen(const std::string& path) {
  sys::DataFileError eError = sys::DataFileError::kNone;
  std::FILE* f = sys::OpenDataFileForRead(path.c_str(), UINT64_MAX, eError);
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

XReadDirectoryChanges::XReadDirectoryChanges(uint32_t uMaxQueue, uint32_t uCheckIntervalMs)
    : m_uMaxQueue(uMaxQueue), m_uCheckIntervalMs(std::max<uint32_t>(uCheckIntervalMs, 1)) {}

// The server thread is joined first, so no Record can reach a request during the rest. bStop is
// set under stopLock so that a checker about to wait cannot miss the signal. Holding
// m_RequestsLock across the joins is possible because the checkers do not take it.
XReadDirectoryChanges::~XReadDirectoryChanges() {
  m_bTerminate = true;
  if (m_Server.joinable()) m_Server.join();
  std::lock_guard<std::mutex> lock(m_RequestsLock);
  for (auto& r : m_Requests) {
    {
      std::lock_guard<std::mutex> stop(r->stopLock);
      r->bStop = true;
    }
    r->stopSignal.notify_all();
    if (r->checker.joinable()) r->checker.join();
  }
}

// Unsigned arithmetic wraps at 32 bits. Both "A" and "a" give (5381 * 33) ^ 97 = 177604, so they
// share a table entry.
uint32_t XReadDirectoryChanges::PathKey(const std::string& sPath) {
  uint32_t h = 5381;
  for (char c : LowerAscii(sPath)) h = (h * 33u) ^ static_cast<uint32_t>(static_cast<unsigned char>(c));
  return h;
}

HRESULT XReadDirectoryChanges::AddDirectory(const char* pszPath, bool bWatchSubTree, uint32_t, Callback pfnCallback,
                                            void* pUser, uint8_t uFlag, uint32_t uBufferSize) {
  if (!pszPath || !*pszPath) return E_FAIL;
  if (!m_pWatcher) m_pWatcher = std::make_unique<Watcher>();
  auto pRequest = std::make_unique<Request>();
  pRequest->sDirectory = pszPath;
  pRequest->bSubTree = bWatchSubTree;
  pRequest->pfnCallback = pfnCallback;
  pRequest->pUser = pUser;
  pRequest->uFlag = uFlag;
  pRequest->uBufferSize = uBufferSize;
  {
    std::lock_guard<std::mutex> lock(m_pWatcher->lock);
    if (!m_pWatcher->watch.Add(pRequest->sDirectory, bWatchSubTree)) return E_FAIL;
    std::string root = pRequest->sDirectory;
    // The owner search expects a '/' right after the root, so "/data/" is kept as "/data".
    if (root.size() > 1 && root.back() == '/') root.pop_back();
    m_pWatcher->roots.emplace_back(root, pRequest.get());
  }
  Request* pRaw = pRequest.get();
  // Started only after the watch was accepted: a refused directory leaves neither a thread nor a
  // root behind.
  pRaw->checker = std::thread(&XReadDirectoryChanges::CheckingThread, this, pRaw);
  {
    std::lock_guard<std::mutex> lock(m_RequestsLock);
    m_Requests.push_back(std::move(pRequest));
  }
  // The first directory that is accepted starts the server thread; later ones share it.
  if (!m_Server.joinable()) m_Server = std::thread(&XReadDirectoryChanges::ServerThread, this);
  return S_OK;
}

void XReadDirectoryChanges::ServerThread() {
  sys::SetCurrentThreadName("XReadChangesServer");
  std::vector<sys::SysDirChange> changes;
  while (!m_bTerminate) {
    changes.clear();
    {
      std::lock_guard<std::mutex> lock(m_pWatcher->lock);
      // An overflow of the host's queue loses those changes.
      m_pWatcher->watch.Read(changes, 0);
    }
    if (changes.empty()) {
      // The pause is outside the lock, which gives AddDirectory a chance to take it.
      sys::SleepMillis(20);
      continue;
    }
    for (const sys::SysDirChange& c : changes) {
      Request* pOwner = nullptr;
      size_t best = 0;
      std::lock_guard<std::mutex> lock(m_pWatcher->lock);
      for (const auto& [root, pRequest] : m_pWatcher->roots) {
        // The longest root that ends at a path separator wins. With roots "/data" and "/data/ui",
        // "/data/ui/a.tga" goes to the second and "/data/ui2/a.tga" to the first. When the same
        // directory was added twice, >= gives the change to the later request.
        if (c.sPath.compare(0, root.size(), root) == 0 && c.sPath.size() > root.size() &&
            c.sPath[root.size()] == '/' && root.size() >= best) {
          pOwner = pRequest;
          best = root.size();
        }
      }
      if (pOwner) Record(*pOwner, c.sPath, c.uAction);
    }
  }
}

void XReadDirectoryChanges::Record(Request& rRequest, const std::string& sPath, uint32_t uAction) {
  std::lock_guard<std::mutex> lock(rRequest.lock);
  Entry& e = rRequest.table[PathKey(sPath)];
  e.sPath = sPath;
  e.uAction = uAction;
  e.uTime = QebGetTimeMs();  // a repeated change restarts the wait
}

void XReadDirectoryChanges::CheckingThread(Request* pRequest) {
  sys::SetCurrentThreadName("FileInfo Watcher");
  for (;;) {
    {
      std::unique_lock<std::mutex> stop(pRequest->stopLock);
      if (pRequest->stopSignal.wait_for(stop, std::chrono::milliseconds(m_uCheckIntervalMs),
                                        [pRequest] { return pRequest->bStop; }))
        return;
    }
    std::lock_guard<std::mutex> lock(pRequest->lock);
    // Read under the table lock, where Record also stamps its entries, so with a clock that does
    // not run back the unsigned subtraction below cannot wrap.
    const uint64_t now = QebGetTimeMs();
    // Walks from the highest key down: erase returns the entry after the erased one, and the next
    // --it steps to the one before it.
    for (auto it = pRequest->table.end(); it != pRequest->table.begin();) {
      --it;
      Entry& e = it->second;
      // An entry that is too fresh or cannot be opened stays for a later look. With looks 500 ms
      // apart, a file written 100 ms before one look is reported at the next, when it is 600 ms
      // old.
      if (now - e.uTime <= kQuietMs || e.sPath.empty() || !CanOpen(e.sPath)) continue;
      {
        std::lock_guard<std::mutex> q(m_QueueLock);
        // A full queue loses only the queued report; the callback is still made and the entry
        // still leaves the table.
        if (m_Queue.size() >= m_uMaxQueue)
          m_bOverflow = true;
        else
          m_Queue.emplace_back(e.uAction, e.sPath);
      }
      // Runs with the table lock held, so a slow callback holds up Record, and with it the server
      // thread.
      if (pRequest->pfnCallback) pRequest->pfnCallback(e.sPath.c_str(), e.uAction, pRequest->pUser);
      it = pRequest->table.erase(it);
    }
    ++m_uChecks;
  }
}

bool XReadDirectoryChanges::Pop(uint32_t& rAction, std::string& rPath) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  if (m_Queue.empty()) return false;
  rAction = m_Queue.front().first;
  rPath = std::move(m_Queue.front().second);
  m_Queue.pop_front();
  return true;
}

bool XReadDirectoryChanges::CheckOverflow() {
  // Reports that were queued before the overflow can still be popped until this is called.
  std::lock_guard<std::mutex> lock(m_QueueLock);
  if (!m_bOverflow) return false;
  m_Queue.clear();
  m_bOverflow = false;
  return true;
}
