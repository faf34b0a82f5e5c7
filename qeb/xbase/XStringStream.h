// XStringStream: a stream whose bytes are an XString.
//
// Writing at a position cuts the string there and appends, so writing after
// a seek back replaces everything after the position. The target must be
// set before use; every operation checks it.
#pragma once

#include <cstdint>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebObject.h"

class XString;

// A counted heap object: the last Release deletes it. One made on the stack
// must not be counted.
class XStringStream : public QebObject<IXStream, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(XStringStream)
    QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
    QEB_INTERFACE_ENTRY(IID_IXSequentialStream, IXStream)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXStream)
  QEB_END_INTERFACE_MAP()

 public:
  XStringStream();
  explicit XStringStream(XString* pTargetString);
  ~XStringStream() override;

  // Made on the heap with one reference.
  static XStringStream* Create(XString* pTargetString);

  HRESULT Read(void* pBuffer, uint32_t uSize, uint32_t* puRead) override;
  HRESULT Write(const void* pData, uint32_t uSize, uint32_t* puWritten) override;
  HRESULT Seek(int32_t iOffset, uint32_t uOrigin, uint32_t* puPrevious) override;
  // Cuts the string at a size below its length; larger sizes are refused
  // with E_NOTIMPL (the size itself is accepted).
  HRESULT SetSize(uint32_t uSize) override;
  HRESULT Stat(XStreamStats* pStats) override;
  bool QueryFlag() override { return false; }

  void SetTarget(XString* pTargetString) { m_pTargetString = pTargetString; m_uPosition = 0; }
  XString* GetTarget() const { return m_pTargetString; }
  uint32_t GetPosition() const { return m_uPosition; }

 private:
  bool CheckTarget() const;

  XString* m_pTargetString;
  uint32_t m_uPosition;
};
