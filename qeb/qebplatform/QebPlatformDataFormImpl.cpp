#include "qeb/qebplatform/QebPlatformDataFormImpl.h"

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformDataFormRealm, "QebPlatform::DataForm", 13);

namespace QebPlatform {

DataFormImpl::DataFormImpl(uint32_t uCode, const XtsString& group) : m_Code(uCode), m_Group(group) {}

bool DataFormImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_DataForm || ObjectImpl::IsKindOf(eClassId);
}

DataDescImpl* DataFormImpl::GetDesc(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < GetCount());
  return uIndex < GetCount() ? m_Descs[uIndex].Get() : nullptr;
}

DataDescImpl* DataFormImpl::Search(uint32_t uCode) const {
  for (const ImplPtr<DataDescImpl>& pDesc : m_Descs)
    if (pDesc->GetCode() == uCode) return pDesc.Get();
  return nullptr;
}

void DataFormImpl::AddDesc(DataDescImpl* DataDesc) {
  if (DataDesc == nullptr) {
    QEB_ASSERT(DataDesc != nullptr);
    return;
  }
  QEB_ASSERT(Search(DataDesc->GetCode()) == 0);
  QEB_ASSERT(DataDesc->GetOffs() >= m_Size);
  m_Descs.emplace_back(DataDesc);
  m_Size = DataDesc->GetOffs() + DataDesc->GetSize();
}

void DataFormImpl::AddField(const char* pszName, ClassIdEnum eType) { AddDesc(new DataDescImpl(pszName, eType, m_Size)); }

bool DataFormImpl::Inherits(uint32_t uCode) const {
  for (const DataFormImpl* pForm = this; pForm != nullptr; pForm = pForm->m_Inherit.Get())
    if (pForm->m_Code == uCode) return true;
  return false;
}

DataFormImpl* DataFormImpl::CreateForm(const char* pszGroup, const QebScript::Datum& declaration, DataFormImpl* pBase) {
  DataFormImpl* TempForm = new DataFormImpl(FieldKey(declaration.GetNameText()), XtsString(pszGroup));
  if (pBase != nullptr) {
    TempForm->m_Inherit = pBase;
    for (const ImplPtr<DataDescImpl>& pDesc : pBase->m_Descs) TempForm->AddDesc(pDesc.Get());
  }
  for (uint32_t i = 0; i < declaration.GetChildCount(); ++i) {
    const QebScript::Datum* pField = declaration.GetChild(i);
    const ClassIdEnum ClassId = ParseClassId(pField->GetValueText());
    QEB_ASSERT(ClassId != kClassId_Limit);
    ImplPtr<DataDescImpl> TempDesc = new DataDescImpl(pField->GetNameText(), ClassId, TempForm->m_Size);
    QEB_ASSERT(TempForm->Search(TempDesc->GetCode()) == 0);
    TempForm->AddDesc(TempDesc.Get());
  }
  return TempForm;
}

}  // namespace QebPlatform
