// A stream over a host file (a C FILE).
//
// Names are host paths. When a name does not exist exactly, it is looked up
// again ignoring ASCII letter case, component by component (the data names
// folders and files in mixed case). Positions are 32-bit, as in the files
// the engine reads.
#pragma once

#include <cstdint>
#include <cstdio>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class IXStorage;

class XFileSystemStream : public QebObject<IXExtendedStream, QEB::OnHeap> {
 public:
  // A stream owned by the storage (one reference kept while it lives), or
  // by nobody.
  explicit XFileSystemStream(IXStorage* pStorage);
  // Wraps an open FILE; it is not closed on destruction.
  explicit XFileSystemStream(FILE* pExternalFile);
  ~XFileSystemStream() override;

  QEB_BEGIN_INTERFACE_MAP(XFileSystemStream)
  QEB_INTERFACE_ENTRY(IID_IXExtendedStream, IXExtendedStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXExtendedStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXExtendedStream)
  QEB_END_INTERFACE_MAP()

  // Opens the name with the open flags: 0x90000004 when it cannot be opened.
  HRESULT Open(const char* pszName, uint32_t uFlags);

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  // A write that the host cannot complete fails (the count written is
  // still reported).
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }
  HRESULT Flush() override;
  HRESULT GetFileInfo(const char* pszFileName, XFileInfo* pInfo) override;

  bool IsOpen() const { return m_pFile != nullptr; }
  FILE* GetFile() const { return m_pFile; }

  // Finds the host path for a name: the name itself when it exists, else a
  // case-insensitive match; for bForWrite the existing leading folders are
  // matched and the rest kept. False when nothing matches.
  static bool ResolveHostPath(const char* pszName, bool bForWrite, XString& strOut);

 private:
  enum : int32_t { kLastNone = 0, kLastWrite = 1, kLastRead = -1 };

  void CloseFile();
  void RefreshPosition();
  bool FileLength(uint32_t& uLength);

  FILE* m_pFile = nullptr;
  uint32_t m_nPosition = 0;
  int32_t m_nLastOperation = kLastNone;
  IXStorage* m_pStorage = nullptr;
  bool m_bExternal = false;
  XString m_strName;
};

// Wraps an already open FILE (not closed by the stream); the position is
// the FILE's current one. One reference for the caller.
IXExtendedStream* QebCreateFileSystemStream(FILE* pFile);
