// XFile: the engine's file object, usually an automatic object.
//
// Open goes through the root storage (QebGetDefaultFileSystem), which after
// start-up is the search path with its aliases. The stream operations
// forward to the opened stream; with no stream open they fail without
// touching anything.
#pragma once

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

class XFile : public QebObject<IXStream, QEB::OnStack> {
 public:
  XFile() = default;
  ~XFile() override;
  XFile(const XFile&) = delete;
  XFile& operator=(const XFile&) = delete;

  QEB_BEGIN_INTERFACE_MAP(XFile)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  // Opens the name through the root storage with the open flags (1 read,
  // 2 write, 6 write as the engine's output files do).
  HRESULT Open(const char* pszName, uint32_t uFlags);
  // E_FAIL when nothing is open.
  HRESULT Close();

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override;
  // The inner stream's Flush when it has one; else E_NOTIMPL.
  virtual HRESULT Flush();
  // File information of a name through the root storage. When no stream is
  // open the stream that answered becomes the file's stream.
  virtual HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo);

  IXStream* GetStream() const { return m_pStream; }
  bool IsOpen() const { return m_pStream != nullptr; }

 private:
  IXStream* m_pStream = nullptr;
};
