/*
 * Keeps a nested pause count and picks one target's settings out of a configuration tree. The
 * platform's overrides are applied to the tree first, so the block looked up afterwards, and the
 * keys read from it, already carry them.
 */
#include "qeb/xnet/XAnalyticsCommon.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

void XAnalyticsPause::Pause() {
  if (m_uPauseRefCount == 0) m_bPaused = true;
  ++m_uPauseRefCount;
}

void XAnalyticsPause::Resume() {
  QEB_ASSERT(m_uPauseRefCount > 0 && "m_PauseRefCount>0");
  // An unmatched Resume leaves the count at 0 instead of wrapping it to 0xFFFFFFFF.
  if (m_uPauseRefCount == 0) return;
  if (--m_uPauseRefCount == 0) m_bPaused = false;
}

QebPtr<QebScript::Datum> XAnalyticsCommon::TakeTargetBlock(QebScript::Datum* pTree, const char* pszBlock) {
  if (pTree == nullptr) return QebPtr<QebScript::Datum>();
  if (QebScript::Datum* pTargets = pTree->FindChild("target_vector")) {
    // Held across RemoveChild because the switch entry is read out of this node after it has left
    // the tree.
    QebPtr<QebScript::Datum> pKeep(pTargets);
    pTree->RemoveChild(pTargets);
    if (const QebScript::Datum* pSelected = pTargets->FindChild("__target_Steam__"))
      pTree->ApplySwitch(pSelected, pTargets);
  }
  return QebPtr<QebScript::Datum>(pTree->FindChild(pszBlock));
}

XAnalyticsBlockKeys XAnalyticsCommon::ReadBlockKeys(const QebScript::Datum* pBlock) {
  XAnalyticsBlockKeys keys;
  QebScript::ToString(pBlock, "SubPath", keys.strSubPath);
  QebScript::ToNumber(pBlock, "SendWait", keys.fSendWait);
  QebScript::ToBool(pBlock, "?UseRequestSigning", keys.bUseRequestSigning);
  QebScript::ToNumber(pBlock, "?MaxMetricsPerSend", keys.uMaxMetricsPerSend);
  return keys;
}
