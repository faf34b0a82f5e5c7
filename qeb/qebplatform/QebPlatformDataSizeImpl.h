// The counting platform stream, and the object format shared by the
// platform streams.
//
// Write and Read only count bytes, so writing an object to a fresh
// DataSizeImpl measures it: the count equals what the object takes on any
// other stream. An object on a stream is its kind byte (the class id, 57 for
// null) and, for a data page (kind 19, the only kind that travels), the form
// code (4 bytes) and the page's own bytes. Pages read from a stream are
// found by form code in the stream's dictionary.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformStreamImpl.h"

namespace QebPlatform {

class DataDictImpl;
class DataPageImpl;

class DataSizeImpl : public StreamImpl {
 public:
  // The dictionary that ReadObject finds forms in (null for a stream that
  // only writes).
  explicit DataSizeImpl(DataDictImpl* pDict);
  ~DataSizeImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_DataSize; }

  bool Write(const void* pBuffer, uint32_t uLength) override;
  bool Read(void* pBuffer, uint32_t uLength) override;
  // A null object, or a data page up to kMaxPageNesting deep; any other
  // object is refused.
  bool WriteObject(ObjectImpl* pObject) override;
  // A null object or a page of a form the dictionary holds. A page whose
  // bytes fail is destroyed: a bad stream gives no object at all.
  bool ReadObject(ObjectImpl*& pObject) override;

  uint32_t GetSize() const { return m_Size; }
  void SetSize(uint32_t uSize) { m_Size = uSize; }
  DataDictImpl* GetDict() const { return m_pDict; }

  using StreamImpl::Read;
  using StreamImpl::Write;

 protected:
  uint32_t m_Size = 0;

 private:
  DataDictImpl* m_pDict;     // counted
  uint32_t m_uNesting = 0;   // pages being written or read, outer first
};

// Reads one object and keeps it when it is null (the reference is cleared)
// or a data page; anything else fails.
bool ReadPage(StreamImpl& stream, ImplPtr<DataPageImpl>& page);

}  // namespace QebPlatform
