// XDebugOutStream: the debugger output of the engine.
//
// Writes succeed and the bytes go to standard error, in every build: the
// engine's log (its messages, warnings and errors) reaches the person
// running the program through it, optimised or not. Reading, seeking,
// sizing and stat are not supported.
#pragma once

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

class XDebugOutStream : public QebObject<IXStream, QEB::OnHeap> {
 public:
  XDebugOutStream() = default;

  QEB_BEGIN_INTERFACE_MAP(XDebugOutStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
  QEB_END_INTERFACE_MAP()

  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT Seek(int32_t, uint32_t, uint32_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint32_t) override { return E_NOTIMPL; }
  HRESULT Stat(XStreamStats*) override { return E_NOTIMPL; }
  bool QueryFlag() override { return false; }
};
