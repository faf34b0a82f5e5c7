/*
 * Turns "alias:rest" names into paths and tries a chain of storages until one of them opens the
 * name. The Add and Set methods fill the shared state (aliases, ordered storage array, write
 * storage, fallback, handler), and OpenStream works through it in a fixed order. GetFileInfo uses
 * only the aliases and the array, while OpenStreamDirect, Reserved6 and OpenStorage hand their
 * name on unresolved. Aliases, array entries, fallback, handler and recording each hold one
 * reference. The write storage holds none and has to be a member of the array.
 */
#include "qeb/stream/XMultiStorage.h"

#include <cstring>
#include <new>
#include <string>

#include "qeb/stream/XLafStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XAutoInit.h"
#include "sys/base/SysPath.h"

namespace {

const QebClassInfo s_XMultiStorageInfo = {
    "XMultiStorage", 0, sizeof(XMultiStorage), &CLSID_XMultiStorage, &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Leading separators dropped (one '/' kept for an absolute host root),
// backslashes turned into slashes and runs of separators collapsed.
XString NormaliseResolved(const std::string& text, bool bKeepRoot) {
  // For "/data\x//y.txt" the result is "/data/x/y.txt" with bKeepRoot and "data/x/y.txt" without
  // it. A trailing separator survives as a single slash.
  std::string r;
  r.reserve(text.size() + 1);
  size_t i = 0;
  while (i < text.size() && IsSeparator(text[i])) ++i;
  if (bKeepRoot) r.push_back('/');
  for (; i < text.size(); ++i) {
    const char c = text[i] == '\\' ? '/' : text[i];
    if (c == '/' && !r.empty() && r.back() == '/') continue;
    r.push_back(c);
  }
  return XString(r.c_str(), uint32_t(r.size()));
}

// The part of a path after its alias comes from data: it must stay below
// the alias's root.
bool IsContainedRest(const char* pszRest) {
  while (IsSeparator(*pszRest)) ++pszRest;
  // Only the verdict is used. The normalised text is dropped, and ResolvePath joins the rest as it
  // was written.
  std::string normalised;
  return sys::NormaliseRelativePath(pszRest, normalised);
}

XString LowerAscii(const XString& s) {
  // Only the bytes A to Z change, whatever the locale, so other bytes of a name reach the fallback
  // storage untouched.
  std::string r(s.c_str(), s.GetLength());
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return XString(r.c_str(), uint32_t(r.size()));
}

// Raises the quiet-failure depth for the life of the guard (until Lower).
class QuietGuard {
 public:
  QuietGuard() { QebQuietFileFailures(true); }
  ~QuietGuard() { Lower(); }
  // May be called more than once: the flag makes sure one raise is matched by one lowering, so an
  // early Lower and the destructor do not both count.
  void Lower() {
    if (m_bRaised) {
      m_bRaised = false;
      QebQuietFileFailures(false);
    }
  }

 private:
  bool m_bRaised = true;
};

}  // namespace

QebClass XMultiStorage::c_class(&s_XMultiStorageInfo, &XMultiStorage::c_class, &QebCreateTracked<XMultiStorage>,
                                kCategoryObject, nullptr);

XMultiStorage* XMultiStorage::Create() {
  return static_cast<XMultiStorage*>(static_cast<IXMultiStorage*>(c_class.CreateInstance()));
}

XMultiStorage::~XMultiStorage() {
  for (AliasRecord& r : m_Aliases)
    if (r.pStorage) r.pStorage->Release();
  m_Aliases.clear();
  // Swapped into a local first, so code that runs during a Release finds an empty array and not
  // pointers already given up.
  std::vector<IXStorage*> storages;
  storages.swap(m_StorageArray);
  // Only cleared, because SetWriteStorage takes no reference.
  m_pWriteStorage = nullptr;
  for (IXStorage* p : storages) p->Release();
  if (m_pLaf) m_pLaf->Release();
  m_pLaf = nullptr;
  if (m_pFileEventHandler) m_pFileEventHandler->Release();
  m_pFileEventHandler = nullptr;
  if (m_pFallbackStorage) m_pFallbackStorage->Release();
  m_pFallbackStorage = nullptr;
}

// ---------------------------------------------------------------------------
// Aliases
// ---------------------------------------------------------------------------

const XMultiStorage::AliasRecord* XMultiStorage::FindAlias(const char* pszName, uint32_t nLength) const {
  // pszName points into a whole path and is not terminated after the name: for "data:a.txt"
  // nLength is 4 and just those bytes are compared. StoreAlias keeps one record per name, so at
  // most one record matches.
  for (size_t i = m_Aliases.size(); i-- > 0;) {
    const AliasRecord& r = m_Aliases[i];
    if (r.strName.GetLength() == nLength && std::memcmp(r.strName.c_str(), pszName, nLength) == 0) return &r;
  }
  return nullptr;
}

HRESULT XMultiStorage::ResolvePath(const char* pszPath, XString& strResolved, IXStorage** ppStorage,
                                   uint8_t* puFlag) {
  // A storage returned here is borrowed from the alias record, without a reference. Passing a null
  // ppStorage has a meaning of its own: it asks for the loose path even when the alias is bound to
  // a storage. strResolved and the flag are written only on success.
  if (ppStorage) *ppStorage = nullptr;
  if (!pszPath) return E_FAIL;
  // The first colon ends the alias name, so a name without a colon fails, and an alias whose own
  // name holds a colon can never be found.
  const char* colon = std::strchr(pszPath, ':');
  if (!colon) return E_FAIL;
  const AliasRecord* r = FindAlias(pszPath, uint32_t(colon - pszPath));
  if (!r) return E_FAIL;
  const char* rest = colon + 1;
  // Tested on the rest alone, before the target is put in front of it; the target itself is not
  // checked.
  if (!IsContainedRest(rest)) return E_FAIL;

  std::string text;
  bool bKeepRoot = false;
  // Archive text starts after the first "./" of the target, else after its first colon, else it is
  // the whole target. Both "pack:./ui/" and "pack:ui/" give "ui/", so the rest "a.png" resolves to
  // "ui/a.png".
  if (r->pStorage && ppStorage) {
    const char* target = r->strTarget.c_str();
    const char* dotSlash = std::strstr(target, "./");
    if (dotSlash) {
      target = dotSlash + 2;
    } else if (const char* c = std::strchr(target, ':')) {
      target = c + 1;
    }
    text = target;
    *ppStorage = r->pStorage;
  } else {
    text = (r->bHasLooseTarget ? r->strLooseTarget : r->strTarget).c_str();
    // Decided from the target before the rest is appended, so a rest that begins with a slash
    // cannot turn a relative result into an absolute one.
    bKeepRoot = !text.empty() && text[0] == '/';
  }
  // Joined without adding a separator: target "data/" and rest "x" give "data/x", but target
  // "data" gives "datax".
  text += rest;
  if (puFlag) *puFlag = r->uFlag;
  strResolved = NormaliseResolved(text, bKeepRoot);
  return S_OK;
}

HRESULT XMultiStorage::ResolvePath(const char* pszPath, XString& strResolved, IXStorage** ppStorage) {
  uint8_t flag = 0;
  return ResolvePath(pszPath, strResolved, ppStorage, &flag);
}

HRESULT XMultiStorage::AddAlias(const char* pszAlias, const char* pszTarget, IXStorage* pStorage) {
  return AddAlias(pszAlias, pszTarget, pStorage, 0);
}

HRESULT XMultiStorage::AddAlias(const char* pszAlias, const char* pszTarget, IXStorage* pStorage, uint8_t uFlag) {
  if (!pszAlias) return E_INVALIDARG;
  XString strTarget(pszTarget ? pszTarget : "");
  // A target written through an earlier alias is expanded now, once. When
  // that alias is served by an archive and this one names no storage of its
  // own, this one is served by the same archive (its target the archive's
  // text) and falls back to that alias's loose files.
  XString strExpanded;
  IXStorage* pThrough = nullptr;
  bool bHasLooseTarget = false;
  XString strLooseTarget;
  // Failure is normal here: a target that names no known alias is stored as written. Because the
  // expansion is stored, later changes to the earlier alias do not reach this one.
  if (SUCCEEDED(ResolvePath(strTarget.c_str(), strExpanded, &pThrough))) {
    // The second call passes no storage and so yields the loose path. Say "pack" has archive
    // target "./base/" and loose target "/srv/base/". Adding "ui" with target "pack:ui/" then
    // stores "./base/ui/" for the archive and "/srv/base/ui/" as the loose target.
    if (!pStorage && pThrough && SUCCEEDED(ResolvePath(strTarget.c_str(), strLooseTarget, nullptr))) {
      pStorage = pThrough;
      bHasLooseTarget = true;
      // Resolution takes an archive's text after the target's first "./":
      // so the expanded text is used whole, whatever it holds.
      strExpanded = XString("./") + strExpanded;
    }
    strTarget = strExpanded;
  }
  StoreAlias(pszAlias, strTarget, pStorage, uFlag, bHasLooseTarget, strLooseTarget);
  return S_OK;
}

HRESULT XMultiStorage::AddArchiveAlias(const char* pszAlias, const char* pszArchiveTarget, const char* pszLooseTarget,
                                       IXStorage* pArchive) {
  if (!pszAlias) return E_INVALIDARG;
  XString strLooseTarget(pszLooseTarget ? pszLooseTarget : "");
  XString strExpanded;
  // Resolved without a storage, so a loose target written through an archive-bound alias becomes
  // that alias's loose path. The archive target is stored unexpanded.
  if (SUCCEEDED(ResolvePath(strLooseTarget.c_str(), strExpanded, nullptr))) strLooseTarget = strExpanded;
  // Without an archive this becomes a plain alias on the loose target, and pszArchiveTarget is
  // ignored.
  if (!pArchive) {
    StoreAlias(pszAlias, strLooseTarget, nullptr, 0, false, XString());
    return S_OK;
  }
  StoreAlias(pszAlias, XString(pszArchiveTarget ? pszArchiveTarget : ""), pArchive, 0, true, strLooseTarget);
  return S_OK;
}

void XMultiStorage::StoreAlias(const char* pszAlias, const XString& strTarget, IXStorage* pStorage, uint8_t uFlag,
                               bool bHasLooseTarget, const XString& strLooseTarget) {
  // Taken before the old storage is released: when a record is updated with the storage it already
  // holds, releasing first could destroy it.
  if (pStorage) pStorage->AddRef();
  for (AliasRecord& r : m_Aliases) {
    if (r.strName == pszAlias) {
      IXStorage* pOld = r.pStorage;
      r.strTarget = strTarget;
      r.pStorage = pStorage;
      r.uFlag = uFlag;
      r.bHasLooseTarget = bHasLooseTarget;
      r.strLooseTarget = strLooseTarget;
      if (pOld) pOld->Release();
      return;
    }
  }
  AliasRecord rec;
  rec.strName = pszAlias;
  rec.strTarget = strTarget;
  rec.pStorage = pStorage;
  rec.uFlag = uFlag;
  rec.bHasLooseTarget = bHasLooseTarget;
  rec.strLooseTarget = strLooseTarget;
  m_Aliases.push_back(rec);
}

HRESULT XMultiStorage::RemoveAlias(const char* pszAlias) {
  // Removal reports success for a null or unknown name too, so callers cannot tell whether a
  // record existed.
  if (!pszAlias) return S_OK;
  for (size_t i = m_Aliases.size(); i-- > 0;) {
    if (m_Aliases[i].strName == pszAlias) {
      IXStorage* pOld = m_Aliases[i].pStorage;
      // The last record fills the gap, so order is not kept. Lookup does not depend on it, since
      // names are unique.
      m_Aliases[i] = m_Aliases.back();
      m_Aliases.pop_back();
      if (pOld) pOld->Release();
      return S_OK;
    }
  }
  return S_OK;
}

// ---------------------------------------------------------------------------
// Opening
// ---------------------------------------------------------------------------

void XMultiStorage::TellHandler(const char* pszName, uint32_t uFlags, bool bCheckQuiet) {
  if (!m_pFileEventHandler || (uFlags & kOpen_NoFileEvent)) return;
  // OpenStream asks for this check only after the whole search has failed. Failures to resolve the
  // alias are reported whatever the quiet depth.
  if (bCheckQuiet && QebGetQuietFileFailureDepth() != 0) return;
  m_pFileEventHandler->OnFileNotFound(pszName ? pszName : "");
}

HRESULT XMultiStorage::OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = nullptr;

  // 1. Playback of a recording answers every plain read.
  if (uFlags == kOpen_Read && m_nLafDisable == 0 && m_pLaf) {
    // Every such open gets the same stream object, moved on to its next entry, and pszName plays
    // no part. A failure here is final and does not fall through to the storages. Any flag besides
    // kOpen_Read bypasses playback.
    HRESULT hr = m_pLaf->NextEntry();
    if (FAILED(hr)) return hr;
    m_pLaf->AddRef();
    *ppStream = m_pLaf;
    return S_OK;
  }

  // 2. The alias.
  XString strResolved;
  IXStorage* pAliasStorage = nullptr;
  uint8_t uAliasFlag = 0;
  HRESULT hr = ResolvePath(pszName, strResolved, &pAliasStorage, &uAliasFlag);
  if (FAILED(hr)) {
    TellHandler(pszName, uFlags, false);
    return hr;
  }

  // 3. The alias's own storage first.
  if (pAliasStorage) {
    hr = pAliasStorage->OpenStream(strResolved.c_str(), uFlags, ppStream);
    if (SUCCEEDED(hr)) return hr;
    if (*ppStream) {
      (*ppStream)->Release();
      *ppStream = nullptr;
    }
    // strResolved still holds the archive's text, so the name is resolved again without a storage
    // to get the path for the search below.
    hr = ResolvePath(pszName, strResolved, nullptr, &uAliasFlag);
    if (FAILED(hr)) {
      TellHandler(pszName, uFlags, false);
      return hr;
    }
  }

  // 4. The write storage for writes.
  QuietGuard quiet;
  hr = E_FAIL;
  // The write storage is also in the array, so after a failure here the loop below tries it again
  // in its turn.
  if (m_pWriteStorage && (uFlags & (kOpen_Write | kOpen_Append))) {
    hr = m_pWriteStorage->OpenStream(strResolved.c_str(), uFlags, ppStream);
    if (SUCCEEDED(hr)) return hr;
  }

  // 5. The search path, only the last failure counting.
  const uint32_t uPathFlags = uAliasFlag ? (uFlags | kOpen_AliasFlag) : uFlags;
  for (size_t i = 0; i < m_StorageArray.size(); ++i) {
    // With three storages, the first two are tried quietly and the third at the caller's own quiet
    // depth.
    if (i + 1 == m_StorageArray.size()) quiet.Lower();
    if (*ppStream) {
      (*ppStream)->Release();
      *ppStream = nullptr;
    }
    hr = m_StorageArray[i]->OpenStream(strResolved.c_str(), uPathFlags, ppStream);
    if (SUCCEEDED(hr)) return hr;
  }
  // Needed when the array is empty and the loop never lowered the depth; otherwise this guard
  // would itself silence the handler below.
  quiet.Lower();

  // 6. The fallback, with the path in lower case.
  if (m_pFallbackStorage) {
    if (*ppStream) {
      (*ppStream)->Release();
      *ppStream = nullptr;
    }
    // From here on the fallback's error replaces that of the last storage as the result.
    hr = m_pFallbackStorage->OpenStream(LowerAscii(strResolved).c_str(), uPathFlags, ppStream);
    if (SUCCEEDED(hr)) return hr;
  }

  // 7. Nothing could open it.
  if (*ppStream) {
    (*ppStream)->Release();
    *ppStream = nullptr;
  }
  // The handler gets the name as the caller wrote it, not the resolved path.
  TellHandler(pszName, uFlags, true);
  return hr;
}

HRESULT XMultiStorage::OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = nullptr;
  HRESULT hr = E_FAIL;
  if (m_pWriteStorage && (uFlags & (kOpen_Write | kOpen_Append))) {
    hr = m_pWriteStorage->OpenStreamDirect(pszName, uFlags, ppStream);
    if (SUCCEEDED(hr)) return hr;
  }
  // No alias, quiet guard, fallback or handler is involved. The last storage's error is returned,
  // or E_FAIL when there was nothing to try.
  for (IXStorage* p : m_StorageArray) {
    hr = p->OpenStreamDirect(pszName, uFlags, ppStream);
    if (SUCCEEDED(hr)) return hr;
  }
  return hr;
}

HRESULT XMultiStorage::Reserved6(const char* pszName, uint32_t uFlags, void* pArgument, IXUnknown** ppOut) {
  if (!ppOut) return E_POINTER;
  *ppOut = nullptr;
  HRESULT hr = E_FAIL;
  if (m_pWriteStorage && (uFlags & (kOpen_Write | kOpen_Append))) {
    hr = m_pWriteStorage->Reserved6(pszName, uFlags, pArgument, ppOut);
    if (SUCCEEDED(hr)) return hr;
  }
  for (IXStorage* p : m_StorageArray) {
    // Success does not promise an object: XStorageBase answers S_OK with a null out pointer, and
    // that ends the search.
    hr = p->Reserved6(pszName, uFlags, pArgument, ppOut);
    if (SUCCEEDED(hr)) return hr;
  }
  return hr;
}

HRESULT XMultiStorage::OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) {
  if (!ppStorage) return E_POINTER;
  *ppStorage = nullptr;
  HRESULT hr = E_FAIL;
  if (m_pWriteStorage && (uFlags & (kOpen_Write | kOpen_Append))) {
    hr = m_pWriteStorage->OpenStorage(pszName, uFlags, ppStorage);
    if (SUCCEEDED(hr)) return hr;
  }
  for (IXStorage* p : m_StorageArray) {
    hr = p->OpenStorage(pszName, uFlags, ppStorage);
    if (SUCCEEDED(hr)) return hr;
  }
  return hr;
}

HRESULT XMultiStorage::EnumElements(IXStorageEnum** ppEnum) {
  // Succeeds with a null enumerator, so callers have to test the pointer and not just the result.
  if (ppEnum) *ppEnum = nullptr;
  return S_OK;
}

HRESULT XMultiStorage::Reserved9(void*) { return S_OK; }

HRESULT XMultiStorage::GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  XString strResolved;
  IXStorage* pIgnored = nullptr;
  // Unlike OpenStream, a name that does not resolve is still looked up, exactly as given.
  if (FAILED(ResolvePath(pszName, strResolved, &pIgnored))) strResolved = pszName ? pszName : "";
  HRESULT hr = E_FAIL;
  QuietGuard quiet;
  for (size_t i = 0; i < m_StorageArray.size(); ++i) {
    if (i + 1 == m_StorageArray.size()) quiet.Lower();
    hr = m_StorageArray[i]->GetFileInfo(strResolved.c_str(), pInfo, ppStream);
    if (SUCCEEDED(hr)) return hr;
  }
  return hr;
}

// ---------------------------------------------------------------------------
// Recorded-file playback
// ---------------------------------------------------------------------------

HRESULT XMultiStorage::SetLafEnabled(bool bEnabled) {
  if (bEnabled) {
    // Disables nest: after two disabling calls, playback returns only with the second enabling
    // call. Surplus enabling calls are ignored and are not saved up against a later disable.
    if (m_nLafDisable > 0) --m_nLafDisable;
  } else {
    ++m_nLafDisable;
  }
  return S_OK;
}

HRESULT XMultiStorage::LoadLaf(const char* pszName) {
  // The old recording goes first, so that the new one is read from the
  // search path and not from the old recording.
  if (m_pLaf) {
    XLafStream* pOld = m_pLaf;
    m_pLaf = nullptr;
    pOld->Release();
  }
  // A null name just unloads the recording. If a later step fails, the old recording is already
  // gone. The disable count is left alone throughout.
  if (!pszName) return S_OK;
  IXStream* pStream = nullptr;
  HRESULT hr = OpenStream(pszName, kOpen_Read, &pStream);
  if (FAILED(hr)) return hr;
  XLafStream* pLaf = new (std::nothrow) XLafStream(pStream);
  // Given up before the allocation is checked, so the out-of-memory return does not leak the
  // stream.
  pStream->Release();
  QEB_ASSERT(pLaf != 0);
  if (!pLaf) return E_OUTOFMEMORY;
  pLaf->AddRef();
  m_pLaf = pLaf;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Storage array, handler and fallback
// ---------------------------------------------------------------------------

bool XMultiStorage::Contains(IXStorage* pStorage) const {
  for (IXStorage* p : m_StorageArray)
    if (p == pStorage) return true;
  return false;
}

HRESULT XMultiStorage::AddStorage(IXStorage* pStorage) {
  // A storage may be in the array only once, so RemoveStorage takes it out completely by erasing
  // one entry.
  if (!pStorage || Contains(pStorage)) return E_FAIL;
  pStorage->AddRef();
  m_StorageArray.push_back(pStorage);
  return S_OK;
}

HRESULT XMultiStorage::AddStorageFirst(IXStorage* pStorage) {
  if (!pStorage || Contains(pStorage)) return E_FAIL;
  pStorage->AddRef();
  // The search starts at index 0, so this storage is asked before those already present.
  m_StorageArray.insert(m_StorageArray.begin(), pStorage);
  return S_OK;
}

HRESULT XMultiStorage::SetWriteStorage(IXStorage* pStorage) {
  // Membership is required because the array's reference is what keeps the write storage alive.
  // Null clears the preference.
  if (pStorage && !Contains(pStorage)) return E_FAIL;
  m_pWriteStorage = pStorage;
  return S_OK;
}

IXStorage* XMultiStorage::GetStorage(uint32_t nIndex) {
  QEB_ASSERT(nIndex < m_StorageArray.size());
  // The pointer is borrowed; a caller that keeps it past RemoveStorage needs its own reference.
  return nIndex < m_StorageArray.size() ? m_StorageArray[nIndex] : nullptr;
}

HRESULT XMultiStorage::RemoveStorage(IXStorage* pStorage) {
  for (size_t i = 0; i < m_StorageArray.size(); ++i) {
    if (m_StorageArray[i] == pStorage) {
      m_StorageArray.erase(m_StorageArray.begin() + long(i));
      // Cleared before the Release, which may destroy the storage.
      if (m_pWriteStorage == pStorage) m_pWriteStorage = nullptr;
      pStorage->Release();
      return S_OK;
    }
  }
  return E_FAIL;
}

HRESULT XMultiStorage::SetFileEventHandler(IXFileEventHandler* pHandler) {
  // The new handler is referenced before the old one is released, so setting the same handler
  // again cannot destroy it. SetFallbackStorage keeps the same order.
  if (pHandler) pHandler->AddRef();
  IXFileEventHandler* pOld = m_pFileEventHandler;
  m_pFileEventHandler = pHandler;
  if (pOld) pOld->Release();
  return S_OK;
}

HRESULT XMultiStorage::SetFallbackStorage(IXStorage* pStorage) {
  if (pStorage) pStorage->AddRef();
  IXStorage* pOld = m_pFallbackStorage;
  m_pFallbackStorage = pStorage;
  if (pOld) pOld->Release();
  return S_OK;
}
