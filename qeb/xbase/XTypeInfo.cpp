/*
 * Numbers the type descriptions and supplies the fallback behaviour that concrete types override.
 * Ids come from one process-wide counter, drawn either in the constructor or, for a deferred
 * description, on its first AssignTypeInfoId. The reflection operations here answer E_NOTIMPL,
 * null or 0, while the accessors read the constant record through the virtual GetClassInfo and
 * fall back to null or 0 without one.
 */
#include "qeb/xbase/XTypeInfo.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace XBase {

namespace {

// The id counter of type descriptions. Descriptions are built during static
// initialisation, and class records are numbered when they are registered,
// both on the main thread; the counter is constant-initialised, so it is
// valid before the first description of any unit is built.
constinit uint16_t l_uNextId = 0;

// The next id; "l_uNextId != 0" is reported when the counter wraps.
uint16_t TakeNextTypeId() {
  // Incrementing before use makes 1 the first id and leaves 0 for a description that has none yet;
  // after 65535 the 16-bit value becomes 0, which the check below reports.
  ++l_uNextId;
  QEB_ASSERT(l_uNextId != 0);
  return l_uNextId;
}

}  // namespace

HRESULT MemberInfo::QueryInterface(const GUID& /*iid*/, void** ppOut) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_NOTIMPL;
}

TypeInfo::TypeInfo() : m_uTypeId(TakeNextTypeId()) {}

TypeInfo::TypeInfo(DeferredTypeId) : m_bIdDeferred(true) {}

uint16_t TypeInfo::AssignTypeInfoId() const {
  // Clearing the flag makes the id stick: with the counter at 41 the first call draws 42, and
  // later calls return 42 without moving the counter. Both members are mutable because the const
  // GetTypeInfoId comes here on demand.
  if (m_bIdDeferred) {
    m_uTypeId = TakeNextTypeId();
    m_bIdDeferred = false;
  }
  return m_uTypeId;
}

FieldInfo** TypeInfo::GetFields(uint32_t* pCount) const {
  // The count is optional; zeroing it keeps a caller's loop from touching the null array.
  if (pCount != nullptr) *pCount = 0;
  return nullptr;
}

uint32_t TypeInfo::GetFieldCount() const { return 0; }

MemberInfo** TypeInfo::GetMembersA(uint32_t* pCount) const {
  if (pCount != nullptr) *pCount = 0;
  return nullptr;
}
uint32_t TypeInfo::GetMemberCountA() const { return 0; }
MemberInfo** TypeInfo::GetMembersB(uint32_t* pCount) const {
  if (pCount != nullptr) *pCount = 0;
  return nullptr;
}
uint32_t TypeInfo::GetMemberCountB() const { return 0; }
MemberInfo** TypeInfo::GetMembersC(uint32_t* pCount) const {
  if (pCount != nullptr) *pCount = 0;
  return nullptr;
}
uint32_t TypeInfo::GetMemberCountC() const { return 0; }

HRESULT TypeInfo::SerialiseOut(IXObjectOutputStream*, const void*, const char*, uint32_t, uint32_t) const {
  return E_NOTIMPL;
}

HRESULT TypeInfo::SerialiseIn(IXObjectInputStream*, void*, const char*, uint32_t, uint32_t) const {
  return E_NOTIMPL;
}

HRESULT TypeInfo::ToString(XString&, const void*, const void*) const { return E_NOTIMPL; }

HRESULT TypeInfo::FromString(void*, const char*, const char* const*) const { return E_NOTIMPL; }

HRESULT TypeInfo::ReservedOperationA(void*, void*, void*, void*) const { return E_NOTIMPL; }

HRESULT TypeInfo::ReservedOperationB(void*, void*, void*) const { return E_NOTIMPL; }

const char* TypeInfo::GetName() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->pszName : nullptr;
}

const GUID* TypeInfo::GetTypeId() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->pClassId : nullptr;
}

uint32_t TypeInfo::GetSize() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->uSize : 0;
}

uint32_t TypeInfo::GetAlignment() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->uAlignment : 0;
}

uint32_t TypeInfo::GetRecordFieldCount() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->uFieldCount : 0;
}

XAutoInitUnit* TypeInfo::GetUnit() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->pUnit : nullptr;
}

uint32_t TypeInfo::GetStreamType() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->uStreamType : 0;
}

uint32_t TypeInfo::GetTypeFlags() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->uTypeFlags : 0;
}

// For flags 0xE153 (kind 2, number 5) the shift gives 0x385 and the mask keeps 5, dropping the
// fixed bits 13..15.
uint32_t TypeInfo::GetValueTypeNumber() const { return (GetTypeFlags() >> 6) & 0x1Fu; }

// 0xE153 shifted by 3 is 0x1C2A, whose low three bits are 2, a compound type. Without a record the
// flags are 0, which reads as kTypeKindClass.
uint32_t TypeInfo::GetTypeKind() const { return (GetTypeFlags() >> 3) & 0x7u; }

const QebNamedValue* TypeInfo::GetNamedValues() const {
  const QebClassInfo* pInfo = GetClassInfo();
  return pInfo != nullptr ? pInfo->pNamedValues : nullptr;
}

const QebNamedValue* TypeInfo::FindNamedValue(const char* pszName) const {
  const QebNamedValue* pIt = GetNamedValues();
  // The table is tested first because the loop dereferences its first entry at once.
  if (pIt == nullptr || pszName == nullptr) return nullptr;
  for (; pIt->pszName != nullptr; ++pIt)
    if (QebStrcmp(pIt->pszName, pszName) == 0) return pIt;
  return nullptr;
}

uint32_t TypeInfo::GetNamedValueCount() const {
  const QebNamedValue* pIt = GetNamedValues();
  uint32_t uCount = 0;
  if (pIt != nullptr)
    while (pIt[uCount].pszName != nullptr) ++uCount;
  return uCount;
}

}  // namespace XBase
