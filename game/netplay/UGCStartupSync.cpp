/*
 * Steps a start-up pass over the subscribed workshop items as a small state machine. Start asks
 * the manager for the list, and each Update polls the manager and moves on by at most one state,
 * ending in Done or Failed, where further updates do nothing.
 */
#include "game/netplay/UGCStartupSync.h"

#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "qeb/xbase/StandardWrappers.h"

void UGCStartupSync::Start(bool bDownload) {
  m_bDownload = bDownload;
  m_eState = kState_Listing;
  QebPrintf("UGCStartupSync: listing the subscribed items%s\n",
            bDownload ? " (/WORKSHOPSYNC: every item that needs it is downloaded)" : "");
  m_Manager.EnumerateSubscribedItems();
}

void UGCStartupSync::Update() {
  if (m_eState == kState_Listing) {
    // Failure is tested first, so an incomplete list never reaches Finish, where absent items
    // could pass for unsubscribed ones.
    if (m_Manager.HasEnumerationFailed()) {
      QebPrintf("UGCStartupSync: the subscribed items could not be listed (status %d); no level is removed\n",
                m_Manager.GetStatus());
      m_eState = kState_Failed;
      return;
    }
    if (!m_Manager.IsSubscribedEvaluationComplete()) return;
    const size_t uItems = m_Manager.GetDownloadHandlers().size();
    QebPrintf("UGCStartupSync: %zu subscribed item%s listed\n", uItems, uItems == 1 ? "" : "s");
    if (!m_bDownload || !m_Manager.AnyItemNeedsDownload()) {
      Finish();
      return;
    }
    QebPrintf("UGCStartupSync: downloading %u item(s)\n", m_Manager.GetItemsToDownloadCount());
    m_Manager.StartAllDownloads();
    m_eState = kState_Downloading;
    return;
  }
  if (m_eState == kState_Downloading && m_Manager.AreAllItemsFinished()) {
    QebPrintf("UGCStartupSync: the downloads are finished%s\n",
              m_Manager.AnyItemFailed() ? "; some failed" : ", every item installed");
    Finish();
  }
}

// Runs after failed downloads too. A removal that was not complete still ends in Done and is not
// tried again.
void UGCStartupSync::Finish() {
  const bool bRemoved = m_Manager.RemoveUnsubscribedLevels();
  QebPrintf("UGCStartupSync: the unsubscribed levels are %s\n",
            bRemoved ? "removed" : "not all removed (see the lines above)");
  m_eState = kState_Done;
}
