#include "qeb/qebplatform/QebPlatformGopherImpl.h"

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssert.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformGopherRealm, "QebPlatform::Gopher", 19);

namespace QebPlatform {

GopherImpl::GopherImpl(uint32_t uGophid) : m_uGophid(uGophid), m_Result(kResult_Pending) {}

bool GopherImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Gopher || ObjectImpl::IsKindOf(eClassId);
}

void GopherImpl::Answer(Result Result, const DataVector& answers) {
  const bool bAnswerable = (m_Result == kResult_Pending) && (Result != kResult_Pending);
  QEB_ASSERT((m_Result == kResult_Pending) && (Result != kResult_Pending));
  // An answered gopher keeps its first answer: its holders may have read it.
  if (!bAnswerable) return;
  m_Result = Result;
  m_Answers = answers;
}

Result Gopher::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Failure; }

bool Gopher::IsPending() const {
  const Result result = GetResult();
  return IsValid() && (result == kResult_Pending || result == kResult_Running);
}

uint32_t Gopher::GetLength() const { return IsValid() ? GetImpl()->GetAnswers().GetCount() : 0; }

Object Gopher::GetAnswer(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < GetLength());
  if (uIndex >= GetLength()) return Object();
  return GetImpl()->GetAnswers()[uIndex];
}

}  // namespace QebPlatform
