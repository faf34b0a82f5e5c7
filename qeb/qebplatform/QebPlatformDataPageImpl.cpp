#include "qeb/qebplatform/QebPlatformDataPageImpl.h"

#include <new>

#include "qeb/qebplatform/QebPlatformStreamImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace QebPlatform {

DataPageImpl::DataPageImpl(DataFormImpl* pForm) : m_Form(pForm) {
  QEB_ASSERT(m_Form != 0);
  if (!m_Form) return;
  // Pointer slots need pointer alignment: the buffer comes from the
  // allocator's default alignment.
  m_pBuffer = static_cast<uint8_t*>(::operator new(m_Form->GetSize() == 0 ? 1 : m_Form->GetSize()));
  for (uint32_t i = 0; i < m_Form->GetCount(); ++i) {
    const DataDescImpl* pDesc = m_Form->GetDesc(i);
    pDesc->InitValue(m_pBuffer + pDesc->GetOffs());
  }
}

DataPageImpl::~DataPageImpl() {
  if (!m_Form) return;
  for (uint32_t i = 0; i < m_Form->GetCount(); ++i) {
    const DataDescImpl* pDesc = m_Form->GetDesc(i);
    pDesc->FreeValue(m_pBuffer + pDesc->GetOffs());
  }
  ::operator delete(m_pBuffer);
}

bool DataPageImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_DataPage || ObjectImpl::IsKindOf(eClassId);
}

bool FileDataImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_FileData || ObjectImpl::IsKindOf(eClassId);
}

uint32_t DataPageImpl::GetCode() const { return m_Form ? m_Form->GetCode() : 0; }

bool DataPageImpl::IsForm(uint32_t uCode) const { return m_Form && m_Form->Inherits(uCode); }

const DataDescImpl* DataPageImpl::Find(uint32_t uCode, ClassIdEnum eType, Result& res) const {
  const DataDescImpl* pDesc = m_Form ? m_Form->Search(uCode) : nullptr;
  if (pDesc == nullptr)
    res = kResult_DataPage_InvalidName;
  else if (pDesc->GetSize() != GetValueSlotSize(eType))
    res = kResult_DataPage_InvalidSize;
  else if (pDesc->GetType() != eType)
    res = kResult_DataPage_InvalidType;
  else
    res = kResult_Success;
  return res == kResult_Success ? pDesc : nullptr;
}

Result DataPageImpl::GetValue(uint32_t uCode, ClassIdEnum eType, void* pValue) const {
  Result res = kResult_Success;
  if (const DataDescImpl* pDesc = Find(uCode, eType, res)) pDesc->CopyValue(pValue, m_pBuffer + pDesc->GetOffs());
  return res;
}

Result DataPageImpl::SetValue(uint32_t uCode, ClassIdEnum eType, const void* pValue) {
  Result res = kResult_Success;
  if (const DataDescImpl* pDesc = Find(uCode, eType, res)) {
    pDesc->CopyValue(m_pBuffer + pDesc->GetOffs(), pValue);
    ++m_Revision;
  }
  return res;
}

Result DataPageImpl::GetPage(uint32_t uCode, ImplPtr<DataPageImpl>& page) const {
  ObjectImpl* pObject = nullptr;
  const Result res = GetValue(uCode, kClassId_DataPage, &pObject);
  if (res != kResult_Success) return res;
  // A DataPage field only ever holds pages: its setter takes pages and the
  // stream reader makes nothing else.
  page = static_cast<DataPageImpl*>(pObject);
  if (pObject) pObject->Release();
  return res;
}

Result DataPageImpl::SetPage(uint32_t uCode, DataPageImpl* pPage) {
  ObjectImpl* pObject = pPage;
  return SetValue(uCode, kClassId_DataPage, &pObject);
}

void DataPageImpl::MustSetUint32(const char* pszName, uint32_t uValue) {
  const Result Res = Set(pszName, uValue);
  QEB_ASSERT(Res == kResult_Success);
}

void DataPageImpl::MustSetUint64(const char* pszName, uint64_t uValue) {
  const Result Res = Set(pszName, uValue);
  QEB_ASSERT(Res == kResult_Success);
}

void DataPageImpl::MustSetFloat32(const char* pszName, float fValue) {
  const Result Res = Set(pszName, fValue);
  QEB_ASSERT(Res == kResult_Success);
}

int32_t DataPageImpl::MustGetSint32(uint32_t uCode) const {
  int32_t iValue = 0;
  const Result Res = Get(uCode, iValue);
  QEB_ASSERT(Res == kResult_Success);
  return iValue;
}

bool DataPageImpl::Write(StreamImpl& stream) {
  if (!stream.WriteUint32(m_Revision)) return false;
  if (!m_Form) return true;
  for (uint32_t i = 0; i < m_Form->GetCount(); ++i) {
    const DataDescImpl* pDesc = m_Form->GetDesc(i);
    if (!pDesc->WriteValue(stream, m_pBuffer + pDesc->GetOffs())) return false;
  }
  return true;
}

bool DataPageImpl::Read(StreamImpl& stream) {
  if (!stream.ReadUint32(m_Revision)) return false;
  if (!m_Form) return true;
  for (uint32_t i = 0; i < m_Form->GetCount(); ++i) {
    const DataDescImpl* pDesc = m_Form->GetDesc(i);
    if (!pDesc->ReadValue(stream, m_pBuffer + pDesc->GetOffs())) return false;
  }
  return true;
}

void DataPageImpl::Dump(XString& out, uint32_t uDepth) const {
  XString tabs;
  for (uint32_t i = 0; i < uDepth; ++i) tabs += '\t';
  const char* t = tabs.c_str();
  out.AppendFormat("%s...%s =\n", t, GetDebugName());
  out.AppendFormat("%s...{\n", t);
  for (uint32_t i = 0; m_Form && i < m_Form->GetCount(); ++i) {
    const DataDescImpl* pDesc = m_Form->GetDesc(i);
    const uint8_t* pSlot = m_pBuffer + pDesc->GetOffs();
    pDesc->DumpValue(out, uDepth + 1, pSlot);
    if (pDesc->GetType() == kClassId_Vector) {
      out.AppendFormat("%s\t...{\n", t);
      for (const Object& element : *reinterpret_cast<const DataVector*>(pSlot)) {
        const ObjectImpl* pObject = element.GetImpl();
        if (pObject == nullptr)
          out.AppendFormat("%s\t\t...[null]\n", t);
        else if (pObject->GetClassId() == kClassId_DataPage)
          static_cast<const DataPageImpl*>(pObject)->Dump(out, uDepth + 2);
        else
          out.AppendFormat("%s\t\t...[%s]\n", t, GetClassIdName(pObject->GetClassId()));
      }
      out.AppendFormat("%s\t...}\n", t);
    } else if (pDesc->GetType() >= kClassId_Object) {
      const ObjectImpl* pObject = *reinterpret_cast<const ObjectImpl* const*>(pSlot);
      if (pObject != nullptr && pObject->GetClassId() == kClassId_DataPage)
        static_cast<const DataPageImpl*>(pObject)->Dump(out, uDepth + 1);
    }
  }
  out.AppendFormat("%s...}\n", t);
}

}  // namespace QebPlatform
