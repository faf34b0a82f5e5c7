// Streams that discard what is written to them.
//
// XNullStream is a registered engine class: reads are not supported, writes
// succeed and are dropped. StaticNullStream is one process-wide instance
// that is never counted or destroyed; every operation succeeds without
// touching its out values (logging uses it as the target of idle channels).
#pragma once

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"

inline constexpr GUID CLSID_XNullStream = {0xBEF7CE06, 0x0A5A, 0x4D76, {0x94, 0x34, 0xA8, 0x9D, 0xF5, 0xE9, 0x72, 0xFE}};

class XNullStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  static QebClass c_class;
  virtual QebClass* GetClass() { return &c_class; }
  // A new null stream through its class record (count 0).
  static XNullStream* Create();

  XNullStream() = default;

  QEB_BEGIN_INTERFACE_MAP(XNullStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t nByteCount, uint32_t* pnRead) override;
  HRESULT Write(const void* pData, uint32_t nByteCount, uint32_t* pnWritten) override;
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override;
  HRESULT SetSize(uint32_t nSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }
};

class StaticNullStream : public QebObject<IXStream, QEB::OnStackNoRefCnt> {
 public:
  static StaticNullStream* GetInstance();
  virtual QebClass* GetClass() { return &XNullStream::c_class; }

  QEB_BEGIN_INTERFACE_MAP(StaticNullStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void*, uint32_t, uint32_t*) override { return S_OK; }
  HRESULT Write(const void*, uint32_t, uint32_t*) override { return S_OK; }
  HRESULT Seek(int32_t, uint32_t, uint32_t*) override { return S_OK; }
  HRESULT SetSize(uint32_t) override { return S_OK; }
  HRESULT Stat(XStreamStats*) override { return S_OK; }
  bool QueryFlag() override { return false; }

 private:
  StaticNullStream() = default;
};
