// The search path: an ordered list of storages with path aliases, a storage
// preferred for writing, a fallback storage tried last and a handler told of
// files that nothing could open. After start-up it is the engine's root
// storage.
//
// A path "alias:rest" resolves through the most recent alias of that exact
// (case-sensitive) name. The rest comes from data and may not leave the
// alias's root: ".." components, absolute rests and drive letters are
// refused. Separators are normalised to single '/'; an alias target that is
// an absolute host path keeps its leading '/'.
//
// An alias bound to a storage (an archive) is looked for there first and
// then on the search path: at its loose target when it has one
// (AddArchiveAlias), else at its whole target. An alias written through an
// archive-bound alias, naming no storage of its own, is served by that
// archive too and falls back to that alias's loose files.
//
// It can also play back a recorded file (XLafStream): while a recording is
// loaded and enabled, every open for reading only returns its next entry.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class XLafStream;

inline constexpr GUID CLSID_XMultiStorage = {0x41278E55, 0x9D21, 0x4E74, {0xBE, 0xF8, 0x02, 0xDA, 0x95, 0x4A, 0x77, 0x2F}};

class XMultiStorage : public QebObject<IXMultiStorage, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new multi-storage through its class record (count 0).
  static XMultiStorage* Create();

  XMultiStorage() = default;
  ~XMultiStorage() override;

  QEB_BEGIN_INTERFACE_MAP(XMultiStorage)
  QEB_INTERFACE_ENTRY(IID_IXMultiStorage, IXMultiStorage)
  QEB_INTERFACE_ENTRY(IID_IXStorage, IXMultiStorage)
  QEB_END_INTERFACE_MAP()

  // -- IXStorage -------------------------------------------------------------
  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT Reserved6(const char* pszName, uint32_t uFlags, void* pArgument, IXUnknown** ppOut) override;
  HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) override;
  HRESULT EnumElements(IXStorageEnum** ppEnum) override;
  HRESULT Reserved9(void* pArgument) override;
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;
  HRESULT SetLafEnabled(bool bEnabled) override;
  HRESULT LoadLaf(const char* pszName) override;
  bool Reserved13() override { return false; }
  HRESULT AddAlias(const char* pszAlias, const char* pszTarget, IXStorage* pStorage) override;
  HRESULT AddAlias(const char* pszAlias, const char* pszTarget, IXStorage* pStorage, uint8_t uFlag) override;
  HRESULT RemoveAlias(const char* pszAlias) override;
  HRESULT ResolvePath(const char* pszPath, XString& strResolved, IXStorage** ppStorage, uint8_t* puFlag) override;
  HRESULT ResolvePath(const char* pszPath, XString& strResolved, IXStorage** ppStorage) override;
  HRESULT SetFileEventHandler(IXFileEventHandler* pHandler) override;
  HRESULT SetFallbackStorage(IXStorage* pStorage) override;
  HRESULT Reserved21(void*) override { return E_NOTIMPL; }

  // -- IXMultiStorage --------------------------------------------------------
  HRESULT AddStorage(IXStorage* pStorage) override;
  HRESULT AddStorageFirst(IXStorage* pStorage) override;
  HRESULT SetWriteStorage(IXStorage* pStorage) override;
  uint32_t GetStorageCount() override { return uint32_t(m_StorageArray.size()); }
  IXStorage* GetStorage(uint32_t nIndex) override;
  HRESULT RemoveStorage(IXStorage* pStorage) override;
  HRESULT AddArchiveAlias(const char* pszAlias, const char* pszArchiveTarget, const char* pszLooseTarget,
                          IXStorage* pArchive) override;

  uint32_t GetAliasCount() const { return uint32_t(m_Aliases.size()); }
  XLafStream* GetLaf() const { return m_pLaf; }

 private:
  struct AliasRecord {
    XString strName;
    XString strTarget;
    IXStorage* pStorage = nullptr;  // one reference, or null
    uint8_t uFlag = 0;
    // Where the search path looks when the record's storage lacks a file;
    // without one, the whole target.
    bool bHasLooseTarget = false;
    XString strLooseTarget;
  };

  // Adds or updates the record of the name (one reference to the storage).
  void StoreAlias(const char* pszAlias, const XString& strTarget, IXStorage* pStorage, uint8_t uFlag,
                  bool bHasLooseTarget, const XString& strLooseTarget);

  const AliasRecord* FindAlias(const char* pszName, uint32_t nLength) const;
  bool Contains(IXStorage* pStorage) const;
  void TellHandler(const char* pszName, uint32_t uFlags, bool bCheckQuiet);

  std::vector<IXStorage*> m_StorageArray;
  IXStorage* m_pWriteStorage = nullptr;
  int32_t m_nLafDisable = 0;
  XLafStream* m_pLaf = nullptr;
  std::vector<AliasRecord> m_Aliases;
  IXFileEventHandler* m_pFileEventHandler = nullptr;
  IXStorage* m_pFallbackStorage = nullptr;
};
