// Storages: where named streams are opened.
//
// A storage opens named streams: the file-system storage opens host files,
// archive storages open their entries, and the multi-storage (the search
// path and the engine's root storage) tries a list of storages through its
// path aliases ("data:", "scripts:"...). Slots 11 to 20 belong to the
// multi-storage; every other storage answers E_NOTIMPL for them (and false
// for the reserved query).
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"

class XString;
class IXStorage;

inline constexpr GUID IID_IXStorage = {0x607E2901, 0x5924, 0x42FA, {0x8B, 0x93, 0x51, 0x19, 0x40, 0x03, 0x2B, 0xE2}};
inline constexpr GUID IID_IXMultiStorage = {
    0x222DF7DD, 0x02C8, 0x4A05, {0x8F, 0x31, 0x41, 0x57, 0x07, 0xA5, 0xE4, 0xDB}};

// Open flags of OpenStream (a bit set).
enum XOpenFlags : uint32_t {
  kOpen_Read = 0x01,
  kOpen_Write = 0x02,        // create or truncate
  kOpen_PassThrough = 0x04,  // no meaning here; the file-system storage clears it
  kOpen_Append = 0x08,
  kOpen_NoFileEvent = 0x10,  // do not tell the file-event handler of a failure
  kOpen_AliasFlag = 0x20,    // set by the multi-storage when the alias used carries its flag
};

// Enumerator of the entries of a storage (archive storages give one).
class IXStorageEnum;

// Told of files that nothing could open.
class IXFileEventHandler : public IXUnknown {
 public:
  // The name as the caller gave it.
  virtual void OnFileNotFound(const char* pszName) = 0;
};

class IXStorage : public IXUnknown {
 public:
  // Slot 4: opens the name as this storage understands it.
  virtual HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) = 0;
  // Slot 5: the entry point of XFile (aliases resolved by the multi-storage).
  virtual HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) = 0;
  // Slot 6: reserved; sets *ppOut to null.
  virtual HRESULT Reserved6(const char* pszName, uint32_t uFlags, void* pArgument, IXUnknown** ppOut) = 0;
  // Slot 7: a storage for a sub-directory (flags ignored).
  virtual HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) = 0;
  // Slot 8: an enumerator of the entries, or null.
  virtual HRESULT EnumElements(IXStorageEnum** ppEnum) = 0;
  // Slot 9: reserved.
  virtual HRESULT Reserved9(void* pArgument) = 0;
  // Slot 10: file information of a name; *ppStream receives the stream that
  // answered (one reference) or null.
  virtual HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) = 0;
  // Slots 11 and 12: recorded-file playback.
  virtual HRESULT SetLafEnabled(bool bEnabled) = 0;
  virtual HRESULT LoadLaf(const char* pszName) = 0;
  // Slot 13: reserved; false.
  virtual bool Reserved13() = 0;
  // Slots 14 to 18: path aliases. The storage given to AddAlias may be
  // null; ResolvePath hands out the alias's storage without a reference.
  virtual HRESULT AddAlias(const char* pszAlias, const char* pszTarget, IXStorage* pStorage) = 0;
  virtual HRESULT AddAlias(const char* pszAlias, const char* pszTarget, IXStorage* pStorage, uint8_t uFlag) = 0;
  virtual HRESULT RemoveAlias(const char* pszAlias) = 0;
  virtual HRESULT ResolvePath(const char* pszPath, XString& strResolved, IXStorage** ppStorage, uint8_t* puFlag) = 0;
  virtual HRESULT ResolvePath(const char* pszPath, XString& strResolved, IXStorage** ppStorage) = 0;
  // Slots 19 and 20 (null clears).
  virtual HRESULT SetFileEventHandler(IXFileEventHandler* pHandler) = 0;
  virtual HRESULT SetFallbackStorage(IXStorage* pStorage) = 0;
  // Slot 21: reserved; E_NOTIMPL.
  virtual HRESULT Reserved21(void* pArgument) = 0;
};

class IXMultiStorage : public IXStorage {
 public:
  virtual HRESULT AddStorage(IXStorage* pStorage) = 0;
  virtual HRESULT AddStorageFirst(IXStorage* pStorage) = 0;
  virtual HRESULT SetWriteStorage(IXStorage* pStorage) = 0;
  virtual uint32_t GetStorageCount() = 0;
  virtual IXStorage* GetStorage(uint32_t nIndex) = 0;
  virtual HRESULT RemoveStorage(IXStorage* pStorage) = 0;
  // An alias served by an archive first and by loose files when the archive
  // lacks a file: the archive is asked for pszArchiveTarget + rest, the
  // search path for pszLooseTarget + rest (both normalised as resolution
  // does). A loose target written through an earlier alias is expanded now,
  // as AddAlias does; the archive target is the archive's own name.
  virtual HRESULT AddArchiveAlias(const char* pszAlias, const char* pszArchiveTarget, const char* pszLooseTarget,
                                  IXStorage* pArchive) = 0;
};
