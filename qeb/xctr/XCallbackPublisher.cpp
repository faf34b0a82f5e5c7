/*
 * Forwards each publish request to a stored function pointer and returns its result unchanged.
 */
#include "qeb/xctr/XCallbackPublisher.h"

#include "qeb/xbase/XBaseUnit.h"

namespace {
const QebClassInfo s_XCallbackPublisherInfo = {"XCallbackPublisher", 0, sizeof(XCallbackPublisher), &CLSID_XCallbackPublisher,
                             &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};
const uint32_t s_uPublisherInfo = 1;
}  // namespace

QebClass XCallbackPublisher::c_class(&s_XCallbackPublisherInfo, &XCallbackPublisher::c_class, &QebCreateTracked<XCallbackPublisher>,
                                     kCategoryObject, nullptr);

HRESULT XCallbackPublisher::Publish(const char* pszPath, IXSequentialStream* pOut) {
  // Requests fail until SetPublisherCallback has stored a function; storing null returns the
  // publisher to that state.
  if (m_pfnCallback == nullptr) return E_FAIL;
  return m_pfnCallback(pszPath, pOut);
}

// The word has static storage, so the pointer outlives the publisher and must not be freed.
const void* XCallbackPublisher::GetPublisherInfo() { return &s_uPublisherInfo; }

HRESULT XCallbackPublisher::SetPublisherCallback(QebPublisherCallback pfnCallback) {
  m_pfnCallback = pfnCallback;
  return S_OK;
}
