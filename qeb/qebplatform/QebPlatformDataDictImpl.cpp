#include "qeb/qebplatform/QebPlatformDataDictImpl.h"

#include <mutex>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformDataDictRealm, "QebPlatform::DataDict", 28);

namespace QebPlatform {

bool DataDictImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_DataDict || ObjectImpl::IsKindOf(eClassId);
}

DataFormImpl* DataDictImpl::SearchLocked(uint32_t uCode) const {
  for (const ImplPtr<DataFormImpl>& pForm : m_Forms)
    if (pForm->GetCode() == uCode) return pForm.Get();
  return nullptr;
}

ImplPtr<DataFormImpl> DataDictImpl::SearchForm(uint32_t uCode) const {
  std::shared_lock lock(m_Lock);
  return SearchLocked(uCode);
}

uint32_t DataDictImpl::FindFormCode(const char* pszName) const {
  const uint32_t uCode = FieldKey(pszName);
  std::shared_lock lock(m_Lock);
  return SearchLocked(uCode) ? uCode : 0;
}

uint32_t DataDictImpl::GetFormCode(const char* pszName) const {
  const uint32_t Code = FindFormCode(pszName);
  QEB_ASSERT(Code != 0);
  return Code;
}

ImplPtr<DataFormImpl> DataDictImpl::GetForm(uint32_t uCode) const {
  ImplPtr<DataFormImpl> Form = SearchForm(uCode);
  QEB_ASSERT(Form != 0);
  return Form;
}

void DataDictImpl::InsertLocked(DataFormImpl* DataForm) {
  QEB_ASSERT(SearchLocked(DataForm->GetCode()) == 0 && "SearchForm(DataForm->GetCode()) == 0");
  m_Forms.emplace_back(DataForm);
}

void DataDictImpl::InsertForm(DataFormImpl* DataForm) {
  if (DataForm == nullptr) {
    QEB_ASSERT(DataForm != nullptr);
    return;
  }
  std::unique_lock lock(m_Lock);
  InsertLocked(DataForm);
}

void DataDictImpl::ImportLocked(const char* pszGroup, const QebScript::Datum& declaration) {
  DataFormImpl* Inherit = nullptr;
  if (declaration.GetValueLength() != 0) {
    Inherit = SearchLocked(FieldKey(declaration.GetValueText()));
    QEB_ASSERT(Inherit != 0);
  }
  InsertLocked(DataFormImpl::CreateForm(pszGroup, declaration, Inherit));
}

void DataDictImpl::ImportForm(const char* pszGroup, const QebScript::Datum& declaration) {
  std::unique_lock lock(m_Lock);
  ImportLocked(pszGroup, declaration);
}

void DataDictImpl::ImportForms(const char* pszGroup, const QebScript::Datum& block) {
  std::unique_lock lock(m_Lock);
  for (uint32_t i = 0; i < block.GetChildCount(); ++i) ImportLocked(pszGroup, *block.GetChild(i));
}

void DataDictImpl::RemoveAtLocked(size_t uIndex) {
  if (uIndex + 1 != m_Forms.size()) m_Forms[uIndex] = std::move(m_Forms.back());
  m_Forms.pop_back();
}

void DataDictImpl::RemoveForm(const char* pszName) {
  const uint32_t uCode = FieldKey(pszName);
  std::unique_lock lock(m_Lock);
  for (size_t i = 0; i < m_Forms.size(); ++i)
    if (m_Forms[i]->GetCode() == uCode) {
      RemoveAtLocked(i);
      return;
    }
}

void DataDictImpl::RemoveForms(const char* pszGroup) {
  if (pszGroup == nullptr) {
    QEB_ASSERT(pszGroup != nullptr);
    return;
  }
  std::unique_lock lock(m_Lock);
  for (size_t i = 0; i < m_Forms.size();) {
    if (QebStrcmp(m_Forms[i]->GetGroup().GetText(), pszGroup) == 0)
      RemoveAtLocked(i);  // the same place again: it now holds the former last form
    else
      ++i;
  }
}

uint32_t DataDictImpl::GetCount() const {
  std::shared_lock lock(m_Lock);
  return static_cast<uint32_t>(m_Forms.size());
}

}  // namespace QebPlatform
