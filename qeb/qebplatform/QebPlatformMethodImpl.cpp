/*
 * Drives a tree of methods: Update runs the current state, then each child, and drops the finished
 * ones. Start, Stop and Fail only change flag bits, which the states read later. One ticker at a
 * time tracks an awaited answer, from Expect to Answer or to expiry in CheckTicker.
 */
#include "qeb/qebplatform/QebPlatformMethodImpl.h"

#include <utility>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformMethodRealm, "QebPlatform::Method", 15);

namespace QebPlatform {

MethodImpl::MethodImpl() : m_Result(kResult_Success), m_TickerResult(kResult_Success) {}

// Children leave the list in Update, so a method must be updated until they have finished.
MethodImpl::~MethodImpl() { QEB_ASSERT(m_Methods.empty() && "m_Methods.GetHead() == m_Methods.GetTail()"); }

bool MethodImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Method || ObjectImpl::IsKindOf(eClassId);
}

bool MethodImpl::HandlePage(DataPageImpl* pPage) {
  for (size_t i = 0; i < m_Methods.size(); ++i)
    if (m_Methods[i]->HandlePage(pPage)) return true;
  return false;
}

void MethodImpl::Update() {
  if (m_pfnState) (this->*m_pfnState)();
  for (size_t i = 0; i < m_Methods.size();) {
    const ImplPtr<MethodImpl> pChild = m_Methods[i];  // alive through its own update
    if (HasFlags(kMethodFlag_Stopping)) pChild->Stop();
    pChild->Update();
    if (pChild->HasFlags(kMethodFlag_Finished)) {
      // The last child takes the free place and i stays, so it is still updated in this pass: with
      // A finished, A B C becomes C B and C is next.
      if (i + 1 != m_Methods.size()) m_Methods[i] = std::move(m_Methods.back());
      m_Methods.pop_back();
    } else {
      ++i;
    }
  }
}

// Keeps the bits above the low ten and drops a stop request: 0x1021 becomes 0x1005.
void MethodImpl::Start() { m_uFlags = (m_uFlags & 0xFFFFFC05u) | 0x005u; }

void MethodImpl::Stop() {
  if (HasFlags(0x0E0u)) return;
  m_uFlags = (m_uFlags & 0xFFFFFC21u) | 0x021u;
}

bool MethodImpl::Fail(Result Retval) {
  QEB_ASSERT((Retval != kResult_Success) && (Retval != kResult_Running) && (Retval != kResult_Pending));
  // Once a stop is under way the result stands, and false tells the caller so.
  if (HasFlags(0x0E0u)) return false;
  if (Retval > m_Result) m_Result = Retval;
  m_uFlags = (m_uFlags & 0xFFFFFC21u) | 0x021u;
  return true;
}

void MethodImpl::SetFlags(uint32_t uValue, uint32_t uMask) { m_uFlags = uValue | (m_uFlags & ~uMask); }

Result MethodImpl::GetResult() const {
  // The stored result shows only when finished; a method still stopping after a failure reads as
  // pending.
  if (HasFlags(kMethodFlag_Finished)) return m_Result;
  if (HasFlags(kMethodFlag_Running)) return kResult_Running;
  return kResult_Pending;
}

void MethodImpl::Expect(uint32_t Code) { Expect(Code, QebGetTimeSeconds()); }

void MethodImpl::Expect(uint32_t Code, float fNow) {
  QEB_ASSERT((Code != 0));
  QEB_ASSERT((m_TickerExpect == 0));
  m_TickerExpect = Code;
  m_TickerResult = kResult_Pending;
  m_TickerDeadline = fNow + kTickerSeconds;
}

void MethodImpl::Answer(Result result) {
  QEB_ASSERT(m_TickerExpect != 0);
  m_TickerExpect = 0;
  m_TickerDeadline = -1.0f;
  m_TickerResult = result;
}

bool MethodImpl::CheckTicker() { return CheckTicker(QebGetTimeSeconds()); }

bool MethodImpl::CheckTicker(float fNow) {
  // The deadline itself is still in time, and a negative one means no ticker runs. Expiry disarms
  // the ticker, so false comes once for each Expect.
  if (m_TickerDeadline < 0.0f || fNow <= m_TickerDeadline) return true;
  QEB_ASSERT(m_TickerExpect != 0);
  m_TickerResult = kResult_Expired;
  m_TickerExpect = 0;
  m_TickerDeadline = -1.0f;
  return false;
}

void MethodImpl::AddChild(MethodImpl* pMethod) {
  QEB_ASSERT(pMethod != nullptr);
  if (pMethod) m_Methods.emplace_back(pMethod);
}

MethodImpl* MethodImpl::GetChild(uint32_t uIndex) const {
  QEB_ASSERT(uIndex < GetChildCount());
  return uIndex < GetChildCount() ? m_Methods[uIndex].Get() : nullptr;
}

bool MethodImpl::BeginStop() {
  // An idle method has nothing to wind down and finishes at once; true tells the caller to enter
  // its stopping state.
  if (HasFlags(kMethodFlag_Idle)) {
    SetFlags(kMethodFlag_Finished, 0x3FF);
    ClearState();
    return false;
  }
  if (HasFlags(kMethodFlag_Stopping | kMethodFlag_Finished)) return false;
  Stop();
  SetFlags(kMethodFlag_Stopping | kMethodFlag_Busy, 0x3FF);
  return true;
}

bool MethodImpl::FailToStopping(Result result) {
  if (!Fail(result)) return false;
  SetFlags(kMethodFlag_Stopping | kMethodFlag_Busy, 0x3FF);
  return true;
}

MethodImpl::OpenWait MethodImpl::WaitOpen() {
  const bool bInTime = CheckTicker();
  if (bInTime && GetTickerResult() == kResult_Pending) return kOpenWait_Pending;
  // Running is the answer that opens the method; other results, expiry included, lead to stopping.
  if (GetTickerResult() == kResult_Running) {
    SetFlags(kMethodFlag_Running, 0x3FF);
    return kOpenWait_Running;
  }
  return FailToStopping(GetTickerResult()) ? kOpenWait_Failed : kOpenWait_Pending;
}

void MethodImpl::AnswerFrom(const DataPageImpl& page, uint32_t uExpect) {
  // An answer that comes after expiry finds no expected code and is ignored.
  if (uExpect == 0 || m_TickerExpect != uExpect) return;
  Result result = kResult_Failure;
  page.Get("Result", result);
  Answer(result);
}

Result MethodImpl::TakeStopNotice(const DataPageImpl& page) {
  Result result = kResult_Failure;
  page.Get("Result", result);
  // Other results are only returned, so failing is left to the caller.
  if (result == kResult_Success) Stop();
  return result;
}

}  // namespace QebPlatform
