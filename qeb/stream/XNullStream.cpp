/*
 * Implements streams that accept writes and keep nothing: XNullStream, created through its class
 * record, and the shared StaticNullStream.
 */
#include "qeb/stream/XNullStream.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XAutoInit.h"

namespace {
const QebClassInfo s_XNullStreamInfo = {"XNullStream", 0, sizeof(XNullStream), &CLSID_XNullStream, &g_XBaseUnit,
                                        0, 0, 0, nullptr, nullptr};
}  // namespace

QebClass XNullStream::c_class(&s_XNullStreamInfo, &XNullStream::c_class, &QebCreateTracked<XNullStream>,
                              kCategoryObject, nullptr);

XNullStream* XNullStream::Create() { return static_cast<XNullStream*>(static_cast<IXStream*>(c_class.CreateInstance())); }

HRESULT XNullStream::Read(void*, uint32_t, uint32_t*) { return E_NOTIMPL; }

HRESULT XNullStream::Write(const void*, uint32_t nByteCount, uint32_t* pnWritten) {
  // Reports the full count, so a caller that checks for short writes sees a complete one.
  if (pnWritten) *pnWritten = nByteCount;
  return S_OK;
}

HRESULT XNullStream::Seek(int32_t, uint32_t, uint32_t* pnPrevious) {
  // There is no position to track, so the previous one is reported as 0.
  if (pnPrevious) *pnPrevious = 0;
  return S_OK;
}

HRESULT XNullStream::SetSize(uint32_t) { return S_OK; }

HRESULT XNullStream::Stat(XStreamStats* pStats) {
  QEB_ASSERT(((pStats) != 0) && QebIsValidAddress((pStats), sizeof(XStreamStats), false));
  if (!pStats) return E_POINTER;
  pStats->uSize = 0;
  // Points to a string literal, which the caller must not free.
  pStats->pszName = "null";
  pStats->uKind = 2;
  return S_OK;
}

StaticNullStream* StaticNullStream::GetInstance() {
  // Built on first use and kept until the process ends.
  static StaticNullStream s_Instance;
  // Each call returns the same pointer, and C++ runs the initialisation once even if several
  // threads make the first call.
  return &s_Instance;
}
