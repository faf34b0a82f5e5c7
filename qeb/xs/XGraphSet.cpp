/*
 * Stores graphs as a flat list of (type, graph, name) items and moves that list to and from an
 * object stream. An Item is a plain record that copies its pointer without counting, so the
 * methods do the counting by hand: adding or reading an item gives the list one reference, and
 * removal or destruction releases it. Lookups by type go through FindOfType or compare types
 * directly, and a graph handed to a caller carries a reference of its own. List order matters,
 * since the n-th item of a type and the first name match both depend on it.
 */
#include "qeb/xs/XGraphSet.h"

#include <algorithm>
#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XGraphSetInfo = {
    "XGraphSet", 0, sizeof(XGraphSet), &CLSID_XGraphSet, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebClass XGraphSet::c_class(&s_XGraphSetInfo, &XGraphSet::c_class, &QebCreateTracked<XGraphSet>,
                            kCategoryObject, nullptr);

namespace XGraphSetDetail {
// Types compare as 16 raw bytes.
bool SameType(const GUID& a, const GUID* pB) {
  return pB != nullptr && std::memcmp(&a, pB, sizeof(GUID)) == 0;
}
// Reading reserves no more than this up front, whatever the file claims.
constexpr uint32_t kReserveLimit = 1024;
// A text stream leaves a value it does not find as it was: items start as
// this mark, which no written item carries, so that items missing from the
// text are told apart from items read.
constexpr GUID kUnreadType = {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0x58, 0x47, 0x53, 0x55, 0x6E, 0x72, 0x65, 0x64}};
constexpr const char* kUnreadName = "\x01unread";
}  // namespace XGraphSetDetail

XGraphSet::~XGraphSet() {
  for (Item& item : m_Items)
    if (item.pGraph != nullptr) item.pGraph->Release();
}

HRESULT XGraphSet::SerialiseOut(IXObjectOutputStream* pStream) {
  if (pStream == nullptr) return E_POINTER;
  HRESULT hr = pStream->WriteUint32(static_cast<uint32_t>(m_Items.size()), "Type", false);
  for (size_t i = 0; SUCCEEDED(hr) && i < m_Items.size(); ++i) {
    const Item& item = m_Items[i];
    hr = pStream->WriteGuid(item.type, "Type", false);
    if (FAILED(hr)) break;
    IXSerializable* pSer = nullptr;
    // A graph that does not offer IXSerializable is written as a null object, so its item keeps
    // its place, type and name and the count written above stays true.
    if (item.pGraph != nullptr &&
        FAILED(item.pGraph->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSer))))
      pSer = nullptr;
    hr = pStream->WriteObject(pSer, "Graph");
    // This drops the reference QueryInterface gave; the item's own reference is untouched.
    if (pSer != nullptr) pSer->Release();
    if (FAILED(hr)) break;
    hr = pStream->WriteString(item.name, "Name", false);
  }
  return FAILED(hr) ? hr : S_OK;
}

HRESULT XGraphSet::SerialiseIn(IXObjectInputStream* pStream) {
  if (pStream == nullptr) return E_POINTER;
  uint32_t uCount = 0;
  HRESULT hr = pStream->ReadUint32(&uCount, "Type");
  if (FAILED(hr)) return hr;
  // The limit is 1 << 20, or 1048576 items; a count equal to it is still accepted.
  if (uCount > kMaxItems) {
    QEB_ASSERT(uCount <= kMaxItems && "graph set item count out of range");
    return E_FAIL;
  }
  // The count comes from the file: room grows as items actually arrive.
  m_Items.reserve(m_Items.size() + std::min(uCount, XGraphSetDetail::kReserveLimit));
  hr = pStream->ReportProgress();
  if (FAILED(hr)) return hr;
  const bool bText = pStream->IsTextStream();
  for (uint32_t i = 0; i < uCount; ++i) {
    Item item;
    if (bText) {
      item.type = XGraphSetDetail::kUnreadType;
      item.name = XString(XGraphSetDetail::kUnreadName);
    }
    hr = pStream->ReadGuid(&item.type, "Type");
    if (FAILED(hr)) return hr;
    IXSerializable* pGraph = nullptr;
    hr = pStream->ReadObject(&pGraph, "Graph", 0);
    if (FAILED(hr)) {
      // A reader may fail after handing out an object; no item owns it yet, so it is released
      // here.
      if (pGraph != nullptr) pGraph->Release();
      return hr;
    }
    item.pGraph = pGraph;  // the reader's reference becomes the item's
    hr = pStream->ReadString(&item.name, "Name");
    // All three values must be untouched, because a null graph alone is legal: SerialiseOut writes
    // one for an empty or unserialisable item.
    if (bText && item.pGraph == nullptr &&
        XGraphSetDetail::SameType(item.type, &XGraphSetDetail::kUnreadType) &&
        std::strcmp(item.name.c_str(), XGraphSetDetail::kUnreadName) == 0) {
      // The text holds fewer items than its count says.
      QEB_ASSERT(i == uCount && "graph set text ends before its item count");
      return E_FAIL;
    }
    // The item is stored before the name's result is checked, so the list owns the graph even when
    // ReadString failed and the destructor will release it. Returning first would leak the
    // reference.
    m_Items.push_back(item);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT XGraphSet::AddGraph(const GUID* pType, IXUnknown* pGraph, const char* pszName) {
  Item item;
  // Without a type the item keeps the zeroed GUID. A null type passed to the lookups matches
  // nothing, so such an item is found by its index or by a zeroed GUID.
  if (pType != nullptr) item.type = *pType;
  item.pGraph = pGraph;
  if (pGraph != nullptr) pGraph->AddRef();
  item.name = XString(pszName != nullptr ? pszName : "");
  m_Items.push_back(item);
  return S_OK;
}

HRESULT XGraphSet::RemoveGraph(uint32_t nIndex) {
  QEB_ASSERT(nIndex < m_Items.size());
  if (nIndex >= m_Items.size()) return E_FAIL;
  IXUnknown* pGraph = m_Items[nIndex].pGraph;
  // The item leaves the list before the release, which may destroy the graph and run other code.
  m_Items.erase(m_Items.begin() + nIndex);
  if (pGraph != nullptr) pGraph->Release();
  return S_OK;
}

size_t XGraphSet::FindOfType(const GUID* pType, uint32_t n) const {
  uint32_t uSeen = 0;
  for (size_t i = 0; i < m_Items.size(); ++i) {
    if (!XGraphSetDetail::SameType(m_Items[i].type, pType)) continue;
    // For stored types A, B, A, asking for A with n = 1 gives index 2; n = 2 runs off the end and
    // gives 3, the item count, which callers read as not found.
    if (uSeen == n) return i;
    ++uSeen;
  }
  return m_Items.size();
}

HRESULT XGraphSet::RemoveGraphOfType(const GUID* pType, uint32_t n) {
  const size_t i = FindOfType(pType, n);
  if (i == m_Items.size()) return E_FAIL;
  return RemoveGraph(static_cast<uint32_t>(i));
}

HRESULT XGraphSet::GetGraph(uint32_t nIndex, GUID* pType, IXUnknown** ppGraph, XString* pName) {
  QEB_ASSERT(nIndex < m_Items.size());
  QEB_ASSERT(ppGraph != 0);
  if (nIndex >= m_Items.size() || ppGraph == nullptr) return E_FAIL;
  const Item& item = m_Items[nIndex];
  if (pType != nullptr) *pType = item.type;
  *ppGraph = item.pGraph;
  // An item without a graph still succeeds and yields null, so callers must test the pointer as
  // well as the result.
  if (item.pGraph != nullptr) item.pGraph->AddRef();
  if (pName != nullptr) *pName = item.name;
  return S_OK;
}

uint32_t XGraphSet::GetGraphCountOfType(const GUID* pType) {
  uint32_t n = 0;
  for (const Item& item : m_Items) n += XGraphSetDetail::SameType(item.type, pType) ? 1 : 0;
  return n;
}

HRESULT XGraphSet::GetGraphOfType(const GUID* pType, uint32_t n, IXUnknown** ppGraph) {
  if (ppGraph == nullptr) return E_POINTER;
  *ppGraph = nullptr;
  const size_t i = FindOfType(pType, n);
  if (i == m_Items.size()) return E_FAIL;
  *ppGraph = m_Items[i].pGraph;
  if (*ppGraph != nullptr) (*ppGraph)->AddRef();
  return S_OK;
}

HRESULT XGraphSet::FindGraph(const GUID* pType, const char* pszName, IXUnknown** ppGraph) {
  if (ppGraph == nullptr) return E_POINTER;
  *ppGraph = nullptr;
  if (pszName == nullptr) return E_FAIL;
  for (const Item& item : m_Items) {
    // Names compare byte for byte, so case matters; of two equal items the earlier one wins.
    if (!XGraphSetDetail::SameType(item.type, pType) || std::strcmp(item.name.c_str(), pszName) != 0)
      continue;
    *ppGraph = item.pGraph;
    if (*ppGraph != nullptr) (*ppGraph)->AddRef();
    return S_OK;
  }
  return E_FAIL;
}
