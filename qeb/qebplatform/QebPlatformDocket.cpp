/*
 * Carries named-field access from a handle to the data page behind it and folds the page's result
 * codes into true or false. The scalar, string and buffer accessors all go through two templates,
 * which hold the null check and the success test; nested pages, vectors and the dump call the page
 * directly. The functions keep no state of their own, so two dockets on one page see each other's
 * writes.
 */
#include "qeb/qebplatform/QebPlatformDocket.h"

#include <utility>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

namespace {

// T comes from the caller's variable and with it the page's Get overload, so the variable's type
// decides which kind of field is asked for.
template <class T>
bool DocketGet(const DataPageImpl* pPage, const char* pszName, T& value) {
  if (pPage == nullptr) return false;
  // The page writes into a local, never into the caller's variable, so a default set before the
  // call survives a failed read. The braces make a number start at zero.
  T got{};
  if (pPage->Get(pszName, got) != kResult_Success) return false;
  value = std::move(got);
  return true;
}

// An empty handle stops at the first test, before the page is touched. The exact type of the value
// picks the page's Set overload: SetUint8 with 5 passes a uint8_t, not an int.
template <class T>
bool DocketSet(DataPageImpl* pPage, const char* pszName, const T& value) {
  return pPage != nullptr && pPage->Set(pszName, value) == kResult_Success;
}

}  // namespace

bool Docket::GetBool(const char* pszName, bool& bValue) const { return DocketGet(GetImpl(), pszName, bValue); }
bool Docket::GetSint8(const char* pszName, int8_t& iValue) const { return DocketGet(GetImpl(), pszName, iValue); }
bool Docket::GetUint8(const char* pszName, uint8_t& uValue) const { return DocketGet(GetImpl(), pszName, uValue); }
bool Docket::GetSint16(const char* pszName, int16_t& iValue) const { return DocketGet(GetImpl(), pszName, iValue); }
bool Docket::GetUint16(const char* pszName, uint16_t& uValue) const { return DocketGet(GetImpl(), pszName, uValue); }
bool Docket::GetSint32(const char* pszName, int32_t& iValue) const { return DocketGet(GetImpl(), pszName, iValue); }
bool Docket::GetUint32(const char* pszName, uint32_t& uValue) const { return DocketGet(GetImpl(), pszName, uValue); }
bool Docket::GetSint64(const char* pszName, int64_t& iValue) const { return DocketGet(GetImpl(), pszName, iValue); }
bool Docket::GetUint64(const char* pszName, uint64_t& uValue) const { return DocketGet(GetImpl(), pszName, uValue); }
bool Docket::GetFloat32(const char* pszName, float& fValue) const { return DocketGet(GetImpl(), pszName, fValue); }
bool Docket::GetFloat64(const char* pszName, double& dValue) const { return DocketGet(GetImpl(), pszName, dValue); }
bool Docket::GetString(const char* pszName, XtsString& text) const { return DocketGet(GetImpl(), pszName, text); }
bool Docket::GetBuffer(const char* pszName, DataBuffer& buffer) const { return DocketGet(GetImpl(), pszName, buffer); }

// True means that the field was read, not that the docket is valid: a null field also succeeds and
// gives an empty docket. On failure the caller's docket keeps its old page.
bool Docket::GetDocket(const char* pszName, Docket& docket) const {
  if (GetImpl() == nullptr) return false;
  ImplPtr<DataPageImpl> pPage;
  if (GetImpl()->GetPage(pszName, pPage) != kResult_Success) return false;
  docket = Docket(pPage.Get());
  return true;
}

// The list is cleared before the handle is checked, so a missing page or field leaves it empty.
// The answer after that is the one of the closing Set, not of the read.
bool Docket::GetVector(const char* pszName, std::vector<Docket>& list) const {
  list.clear();
  DataPageImpl* pPage = GetImpl();
  if (pPage == nullptr) return false;
  DataVector vector;
  if (pPage->Get(pszName, vector) != kResult_Success) return false;
  for (const Object& element : vector) {
    ObjectImpl* pObject = element.GetImpl();
    QEB_ASSERT((pObject == 0) || pObject->IsKindOf(kClassId_DataPage));
    Docket docket;
    docket = element;  // empty for a null element (or one that is not a page)
    // Null elements are kept, so positions match those of the page: page, null, page gives three
    // dockets with the middle one empty.
    list.push_back(std::move(docket));
  }
  // Storing the vector back makes this a write to the page although the method is const. Code that
  // watches the page's revision sees a change after each successful call.
  return pPage->Set(pszName, vector) == kResult_Success;
}

bool Docket::SetBool(const char* pszName, bool bValue) { return DocketSet(GetImpl(), pszName, bValue); }
bool Docket::SetSint8(const char* pszName, int8_t iValue) { return DocketSet(GetImpl(), pszName, iValue); }
bool Docket::SetUint8(const char* pszName, uint8_t uValue) { return DocketSet(GetImpl(), pszName, uValue); }
bool Docket::SetSint16(const char* pszName, int16_t iValue) { return DocketSet(GetImpl(), pszName, iValue); }
bool Docket::SetUint16(const char* pszName, uint16_t uValue) { return DocketSet(GetImpl(), pszName, uValue); }
bool Docket::SetSint32(const char* pszName, int32_t iValue) { return DocketSet(GetImpl(), pszName, iValue); }
bool Docket::SetUint32(const char* pszName, uint32_t uValue) { return DocketSet(GetImpl(), pszName, uValue); }
bool Docket::SetSint64(const char* pszName, int64_t iValue) { return DocketSet(GetImpl(), pszName, iValue); }
bool Docket::SetUint64(const char* pszName, uint64_t uValue) { return DocketSet(GetImpl(), pszName, uValue); }
bool Docket::SetFloat32(const char* pszName, float fValue) { return DocketSet(GetImpl(), pszName, fValue); }
bool Docket::SetFloat64(const char* pszName, double dValue) { return DocketSet(GetImpl(), pszName, dValue); }
bool Docket::SetString(const char* pszName, XtsString text) { return DocketSet(GetImpl(), pszName, text); }
bool Docket::SetBuffer(const char* pszName, DataBuffer buffer) { return DocketSet(GetImpl(), pszName, buffer); }

// The nested page is stored by reference, not cloned, so later changes through the caller's docket
// show in this page too.
bool Docket::SetDocket(const char* pszName, Docket docket) {
  return GetImpl() != nullptr && GetImpl()->SetPage(pszName, docket.GetImpl()) == kResult_Success;
}

bool Docket::SetVector(const char* pszName, std::vector<Docket> list) {
  if (GetImpl() == nullptr) return false;
  DataVector vector;
  // The count is set before the loop, so the vector has exactly as many elements as the list and
  // uIndex cannot run past its end. An empty list stores an empty vector.
  vector.SetCount(static_cast<uint32_t>(list.size()));
  uint32_t uIndex = 0;
  for (Object& element : vector) element = list[uIndex++];
  return GetImpl()->Set(pszName, vector) == kResult_Success;
}

XString Docket::Dump() const {
  XString out;
  if (GetImpl() != nullptr) GetImpl()->Dump(out, 1);
  return out;
}

const char* Docket::GetDebugName() const { return GetImpl() != nullptr ? GetImpl()->GetDebugName() : ""; }

// The arguments are ignored, but the caller still evaluates them, so a call with costly arguments
// is not free.
void Docket::Trace(const char*, ...) const {}

}  // namespace QebPlatform
