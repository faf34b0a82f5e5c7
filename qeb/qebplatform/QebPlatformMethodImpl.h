// Method objects: the long-lived conversations with the platform (matron,
// bridge, portal, on-screen keyboard, storage, confab, finder), opened by a
// request page, alive while answers and notices arrive, closed by a kill
// request.
//
// The base carries the life-cycle flags, a one-request ticker that expires
// 60 s after the request was sent, the result, and the child methods it
// updates (and stops, while it stops itself) and offers pages to. Methods
// live on the main thread only; no lock protects them.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"

namespace QebPlatform {

class DataPageImpl;

// Life-cycle bits; the low 10 bits form the state word.
enum MethodFlag : uint32_t {
  kMethodFlag_Busy = 0x001,            // a transition is in progress
  kMethodFlag_Idle = 0x002,            // created, never started
  kMethodFlag_StartRequested = 0x004,  // Start was called
  kMethodFlag_Opening = 0x008,         // the open request is under way
  kMethodFlag_Running = 0x010,         // open
  kMethodFlag_StopRequested = 0x020,   // Stop or Fail was called
  kMethodFlag_Stopping = 0x040,        // the kill request is under way
  kMethodFlag_Finished = 0x080,        // closed; the result is final
};

class MethodImpl : public ObjectImpl {
 public:
  // How long an awaited answer may take.
  static constexpr float kTickerSeconds = 60.0f;

  MethodImpl();
  // Reports children still attached.
  ~MethodImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Method; }
  // Offers the page to the children in order; true at the first that takes it.
  virtual bool HandlePage(DataPageImpl* pPage);
  // Runs the current state, then updates the children: each is stopped
  // first while this method is stopping, and a finished child is dropped
  // (the last child takes its place).
  virtual void Update();

  void Start();
  // Nothing once stop was requested, stopping or finished.
  void Stop();
  // Stops with a failure: the result becomes the larger of the two codes.
  // False, changing nothing, once stop was requested, stopping or finished.
  // Success, running and pending are not failures and are reported.
  bool Fail(Result Retval);
  void SetFlags(uint32_t uValue, uint32_t uMask);
  // True when any bit of the mask is set.
  bool HasFlags(uint32_t uMask) const { return (m_uFlags & uMask) != 0; }
  uint32_t GetFlags() const { return m_uFlags; }
  // The result once finished; kResult_Running while open, else kResult_Pending.
  Result GetResult() const;

  // Awaits the answer identified by the code, for kTickerSeconds from now
  // (seconds on the engine clock).
  void Expect(uint32_t Code);
  void Expect(uint32_t Code, float fNow);
  // The awaited answer came with this result.
  void Answer(Result result);
  // True while nothing is awaited or the deadline has not passed; an expired
  // wait ends with kResult_Expired and gives false once.
  bool CheckTicker();
  bool CheckTicker(float fNow);
  uint32_t GetTickerExpect() const { return m_TickerExpect; }
  Result GetTickerResult() const { return m_TickerResult; }

  void AddChild(MethodImpl* pMethod);
  uint32_t GetChildCount() const { return static_cast<uint32_t>(m_Methods.size()); }
  MethodImpl* GetChild(uint32_t uIndex) const;

 protected:
  // A state of the concrete class, run once per Update.
  using State = void (MethodImpl::*)();
  template <class TMethod>
  void SetState(void (TMethod::*pfnState)()) {
    m_pfnState = static_cast<State>(pfnState);
  }
  void ClearState() { m_pfnState = nullptr; }
  // The stop handling every concrete method shares: an idle method finishes
  // at once (false); one already stopping or finished is left alone (false);
  // otherwise it stops, becomes Stopping and Busy, and the caller enters its
  // stopping state (true).
  bool BeginStop();
  // Fails the method and marks it Stopping and Busy; false (nothing
  // changed) when Fail refused. The caller then enters its stopping state.
  bool FailToStopping(Result result);
  // The wait for the open request's answer, shared by the methods that open
  // with one: kOpenWait_Running sets Running; kOpenWait_Failed means the
  // answer (or its expiry) failed the method through FailToStopping.
  enum OpenWait { kOpenWait_Pending, kOpenWait_Running, kOpenWait_Failed };
  OpenWait WaitOpen();
  // An answer page ends the wait with its "Result" (kResult_Failure
  // without one) when the method awaits uExpect.
  void AnswerFrom(const DataPageImpl& page, uint32_t uExpect);
  // A stop notice from the target: its "Result" (kResult_Failure without
  // one), after a success asked for the stop. The caller fails with any
  // other end code, then ends the wait with EndWaitWith.
  Result TakeStopNotice(const DataPageImpl& page);
  void EndWaitWith(Result result) {
    if (m_TickerExpect != 0) Answer(result);
  }

 private:
  uint32_t m_uFlags = kMethodFlag_Idle;
  Result m_Result;
  std::vector<ImplPtr<MethodImpl>> m_Methods;
  uint32_t m_TickerExpect = 0;
  float m_TickerDeadline = -1.0f;
  Result m_TickerResult;
  State m_pfnState = nullptr;
};

}  // namespace QebPlatform
