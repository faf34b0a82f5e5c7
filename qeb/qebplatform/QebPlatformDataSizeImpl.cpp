#include "qeb/qebplatform/QebPlatformDataSizeImpl.h"

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"

namespace QebPlatform {

namespace {

// Counts the pages being written or read, so a page nested too deep fails
// the stream instead of the call stack.
class DataSizeNesting {
 public:
  explicit DataSizeNesting(uint32_t& uNesting) : m_uNesting(++uNesting) {}
  ~DataSizeNesting() { --m_uNesting; }
  DataSizeNesting(const DataSizeNesting&) = delete;
  DataSizeNesting& operator=(const DataSizeNesting&) = delete;
  bool TooDeep() const { return m_uNesting > StreamImpl::kMaxPageNesting; }

 private:
  uint32_t& m_uNesting;
};

}  // namespace

DataSizeImpl::DataSizeImpl(DataDictImpl* pDict) : m_pDict(pDict) {
  if (m_pDict) m_pDict->AddRef();
}

DataSizeImpl::~DataSizeImpl() {
  if (m_pDict) m_pDict->Release();
}

bool DataSizeImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_DataSize || StreamImpl::IsKindOf(eClassId);
}

bool DataSizeImpl::Write(const void*, uint32_t uLength) {
  m_Size += uLength;
  return true;
}

bool DataSizeImpl::Read(void*, uint32_t uLength) {
  m_Size += uLength;
  return true;
}

bool DataSizeImpl::WriteObject(ObjectImpl* pObject) {
  const ClassIdEnum eKind = pObject ? pObject->GetClassId() : kClassId_Limit;
  if (!WriteUint8(static_cast<uint8_t>(eKind))) return false;
  if (eKind == kClassId_Limit) return true;
  // Only data pages travel (a file record, kind 46, is refused).
  if (eKind != kClassId_DataPage) return false;
  const DataSizeNesting nesting(m_uNesting);
  if (nesting.TooDeep()) return false;  // no reader would take it
  DataPageImpl* pPage = static_cast<DataPageImpl*>(pObject);
  return WriteUint32(pPage->GetCode()) && pPage->Write(*this);
}

bool DataSizeImpl::ReadObject(ObjectImpl*& pObject) {
  pObject = nullptr;
  uint8_t uKind = 0;
  if (!ReadUint8(uKind)) return false;
  if (uKind == kClassId_Limit) return true;
  if (uKind != kClassId_DataPage) return false;
  const DataSizeNesting nesting(m_uNesting);
  if (nesting.TooDeep()) return false;
  uint32_t uCode = 0;
  if (!ReadUint32(uCode) || m_pDict == nullptr) return false;
  const ImplPtr<DataFormImpl> pForm = m_pDict->SearchForm(uCode);
  if (!pForm) return false;
  // The new page has no references until the caller takes one; a page
  // whose bytes fail is not used.
  DataPageImpl* pPage = new DataPageImpl(pForm.Get());
  if (!pPage->Read(*this)) {
    pPage->Destroy();
    return false;
  }
  pObject = pPage;
  return true;
}

bool ReadPage(StreamImpl& stream, ImplPtr<DataPageImpl>& page) {
  ObjectImpl* pObject = nullptr;
  if (!stream.ReadObject(pObject)) return false;
  const ImplPtr<ObjectImpl> hold(pObject);
  if (pObject != nullptr && !pObject->IsKindOf(kClassId_DataPage)) return false;
  page = static_cast<DataPageImpl*>(pObject);
  return true;
}

}  // namespace QebPlatform
