#include "editor/WE_UGCManager.h"

#include <utility>

#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"

WE_UGCManager::~WE_UGCManager() { Shutdown(); }

void WE_UGCManager::Initialise() {
  if (IXStorage* pStorage = QebGetDefaultFileSystem()) {
    m_bAliasRegistered = SUCCEEDED(pStorage->AddAlias(kWorkspaceAlias, kWorkspaceFolder, nullptr));
  }
  // There is no store client to start: the manager stays not ready and
  // nothing is enumerated.
  m_bStoreInitialised = false;
  m_bStoreRunning = false;
}

void WE_UGCManager::Update() {
  ++m_uUpdates;
  if (!m_PendingResult) return;
  switch (m_iPublishState) {
    case 3:
    case 10:
    case 13:
      Complete(true);
      return;
    case 2:
    case 8:
    case 11:
    case 14:
      Complete(false);
      return;
    case 1:
    case 6:
    case 7:
    case 9:
    case 12:
      return;  // still under way
    default:
      // 4 and 5 are steps that nothing waits in, and anything outside the
      // table is lost: the wait ends as a failure rather than for ever.
      QEB_ASSERT(!"[WE_UGCManager::Update] Ended up in an unexpected state while waiting to publish!");
      Complete(false);
      return;
  }
}

void WE_UGCManager::Complete(bool bSucceeded) {
  // Dropped before the call: the handler may start the next operation.
  std::function<void(bool)> onResult = std::move(m_PendingResult);
  m_PendingResult = nullptr;
  onResult(bSucceeded);
}

void WE_UGCManager::Shutdown() {
  m_bStoreInitialised = false;
  m_bStoreRunning = false;
}

bool WE_UGCManager::PublishContent(const std::string& strFileName, std::function<void(bool)> /*onResult*/) {
  m_LastError = "No store: \"" + strFileName + "\" cannot be published";
  return false;
}

bool WE_UGCManager::UpdateContent(uint64_t /*uPublishedFileId*/, std::function<void(bool)> /*onResult*/) {
  m_LastError = "No store: the item cannot be updated";
  return false;
}
