/*
 * Ties the null analytics manager into the class system as a singleton and defines operations that
 * still have to act although they answer E_NOTIMPL: the two that are handed a tree give up its
 * reference, and Resume lowers the count that Pause raises.
 */
#include "qeb/xnet/XAnalyticsManager.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XAnalyticsManagerInfo = {"XAnalyticsManager",
                                                     0,
                                                     sizeof(XAnalyticsManager),
                                                     &CLSID_XAnalyticsManager,
                                                     &g_XAnalyticsUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
QebSingletonClass XAnalyticsManager::c_class(&s_XAnalyticsManagerInfo, &XAnalyticsManager::c_class,
                                             &QebSingleton<XAnalyticsManager>::CreateSingleton, kCategorySingleton,
                                             nullptr);

HRESULT XAnalyticsManager::Initialise(QebScript::Datum* pConfig) {
  // The reference is consumed even though the call reports failure, so a caller must not release
  // the tree again after E_NOTIMPL.
  if (pConfig) pConfig->Release();
  return E_NOTIMPL;
}

HRESULT XAnalyticsManager::Resume() {
  QEB_ASSERT(m_uPauseRefCount > 0 && "m_PauseRefCount>0");
  // Stops at 0, so a later Pause still counts from a sane value.
  if (m_uPauseRefCount > 0) --m_uPauseRefCount;
  return E_NOTIMPL;
}

HRESULT XAnalyticsManager::SendHit(uint64_t, QebScript::Datum* pParams) {
  if (pParams) pParams->Release();
  return E_NOTIMPL;
}
