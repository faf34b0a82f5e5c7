/*
 * Gives a library unit its own prefixed log streams when it starts and frees them at shutdown, or
 * in the destructor at the latest. A kind without an underlying stream keeps a null slot.
 */
#include "qeb/xbase/XUnitContext.h"

#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XString.h"

namespace {

// Deletes the stream at count zero here; clearing the slot turns a later call, such as the
// destructor's after OnShutdown, into a no-op.
void FreeStream(XEventLogStream*& pStream) {
  if (pStream == nullptr) return;
  if (pStream->Release() == 0) delete pStream;
  pStream = nullptr;
}

}  // namespace

XUnitContext::~XUnitContext() {
  for (XEventLogStream*& pStream : m_pStreams) FreeStream(pStream);
}

HRESULT XUnitContext::OnInit(XAutoInitUnit* pUnit) {
  const uint32_t uSet = (pUnit != nullptr && pUnit->m_uChannelSet != 0) ? 1u : 0u;
  XString strPrefix;
  strPrefix.Format("%-10s | ", (pUnit != nullptr && pUnit->m_pszName != nullptr) ? pUnit->m_pszName : "");
  for (uint32_t uKind = 0; uKind < kKindCount; ++uKind) {
    FreeStream(m_pStreams[uKind]);
    IXSequentialStream* pBeneath = QebGetLogStreamBeneath(uSet, uKind);
    if (pBeneath == nullptr) continue;  // logging is down: the unit logs nowhere
    XEventLogStream* pStream = new XEventLogStream(pBeneath);
    pStream->AddRef();
    *pStream = strPrefix;
    m_pStreams[uKind] = pStream;
  }
  return S_OK;
}

HRESULT XUnitContext::OnShutdown(XAutoInitUnit*) {
  for (XEventLogStream*& pStream : m_pStreams) FreeStream(pStream);
  return S_OK;
}
