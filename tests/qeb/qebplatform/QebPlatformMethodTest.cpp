/*
 * Drives the base life cycle of MethodImpl through a small scripted method, then checks the Gopher
 * and Login handles over their implementation objects. The scripted method keeps one state
 * function at a time; Update runs it, and Start, Stop, Fail and Answer leave flags or results for
 * it to find on the next update. Time comes from a number the tests set by hand, so expiry needs
 * no waiting. Assertions raised on misuse are collected by QebAssertCapture and matched by their
 * exact text, so rewording an asserted expression means changing the string here too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace QebPlatform;

// A method with the shared life cycle: open, wait for the answer, run, stop.
class MethodTestMethod : public MethodImpl {
 public:
  MethodTestMethod() { SetState(&MethodTestMethod::StateInitial); }
  uint32_t m_uOpens = 0;
  // The method's clock in seconds, set by hand; Expect takes it as the start time and CheckTicker
  // compares against it.
  float m_fNow = 0.0f;

 private:
  void StateInitial() {
    // Stop is tested ahead of start, so a method that is asked to stop before its first update
    // never opens and m_uOpens stays 0.
    if (HasFlags(kMethodFlag_StopRequested)) return StateStop();
    if (!HasFlags(kMethodFlag_StartRequested)) return;
    // The mask clears the earlier flags as the new ones go in: 0x005 after Start becomes 0x009,
    // without the start request.
    SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
    ++m_uOpens;
    Expect(1234, m_fNow);
    SetState(&MethodTestMethod::StateWaitOpen);
  }
  void StateWaitOpen() {
    if (HasFlags(kMethodFlag_StopRequested)) return StateStop();
    // CheckTicker has to run before the result is read, because on a timeout it is what turns the
    // pending result into kResult_Expired.
    const bool bInTime = CheckTicker(m_fNow);
    if (bInTime && GetTickerResult() == kResult_Pending) return;
    if (GetTickerResult() == kResult_Running) {
      SetFlags(kMethodFlag_Running, 0x3FF);
      SetState(&MethodTestMethod::StateRunning);
      return;
    }
    // Fail returns true when it accepts the code, and the method then goes to stopping within this
    // same update. It also requests a stop, but the mask on the next line replaces that flag.
    if (Fail(GetTickerResult())) {
      SetFlags(kMethodFlag_Stopping | kMethodFlag_Busy, 0x3FF);
      SetState(&MethodTestMethod::StateStopping);
    }
  }
  void StateRunning() {
    if (HasFlags(kMethodFlag_StopRequested)) StateStop();
  }
  void StateStop() {
    // BeginStop decides whether there is a stopping phase. A running method gets one and finishes
    // an update later, while one that never opened is at 0x080 after this single update.
    if (BeginStop()) SetState(&MethodTestMethod::StateStopping);
  }
  void StateStopping() {
    SetFlags(kMethodFlag_Finished, 0x3FF);
    ClearState();
  }
};

TEST(QebPlatformMethodTest, FlagsThroughTheLifeCycle) {
  ImplPtr<MethodTestMethod> method = new MethodTestMethod;
  EXPECT_EQ(method->GetFlags(), 0x002u);
  EXPECT_EQ(method->GetResult(), kResult_Pending);
  method->Start();
  EXPECT_EQ(method->GetFlags(), 0x005u);
  method->Update();
  EXPECT_EQ(method->GetFlags(), 0x009u);
  EXPECT_EQ(method->GetTickerExpect(), 1234u);
  EXPECT_EQ(method->GetTickerResult(), kResult_Pending);
  // No answer has come, so this update only waits again; the open count shows that StateInitial
  // did not run twice.
  method->Update();
  EXPECT_EQ(method->m_uOpens, 1u);
  // Answer only stores the result. The flags and state change on the next update, when
  // StateWaitOpen reads it.
  method->Answer(kResult_Running);
  method->Update();
  EXPECT_EQ(method->GetResult(), kResult_Running);
  method->Stop();
  EXPECT_EQ(method->GetFlags(), 0x021u);
  method->Update();
  EXPECT_EQ(method->GetFlags(), 0x041u);
  method->Update();
  EXPECT_EQ(method->GetFlags(), 0x080u);
  EXPECT_EQ(method->GetResult(), kResult_Success);
  method->Stop();  // finished: nothing changes
  EXPECT_EQ(method->GetFlags(), 0x080u);
  EXPECT_FALSE(method->Fail(kResult_Failure));
  EXPECT_EQ(method->GetResult(), kResult_Success);
}

TEST(QebPlatformMethodTest, FailKeepsTheLargerCodeUntilStopping) {
  ImplPtr<MethodTestMethod> method = new MethodTestMethod;
  method->Start();
  EXPECT_TRUE(method->Fail(kResult_ConfabKicked));
  EXPECT_EQ(method->GetFlags(), 0x021u);
  // Stop is already requested, so a second failure is refused.
  EXPECT_FALSE(method->Fail(kResult_NoSwitchFound));
  method->Update();  // the stop handling
  method->Update();
  EXPECT_EQ(method->GetResult(), kResult_ConfabKicked);

  ImplPtr<MethodTestMethod> other = new MethodTestMethod;
  // Sets the flags directly without running any state function, so that Fail can be accepted twice
  // on one method.
  other->SetFlags(kMethodFlag_Running, 0x3FF);
  EXPECT_TRUE(other->Fail(kResult_Steam_Shutdown));
  other->SetFlags(kMethodFlag_Running, 0x3FF);  // as if the stop were handled and the method ran on
  EXPECT_TRUE(other->Fail(kResult_Expired));
  other->SetFlags(kMethodFlag_Finished, 0x3FF);
  // The second Fail was accepted, yet the first code is still the one reported: acceptance does
  // not mean that the new code replaces the kept one.
  EXPECT_EQ(other->GetResult(), kResult_Steam_Shutdown);
  QebAssertCapture capture;
  ImplPtr<MethodTestMethod> third = new MethodTestMethod;
  third->Fail(kResult_Running);
  EXPECT_TRUE(capture.HasExpression("(Retval != kResult_Success) && (Retval != kResult_Running)"));
}

TEST(QebPlatformMethodTest, AnUnansweredOpenExpiresAfterSixtySeconds) {
  ImplPtr<MethodTestMethod> method = new MethodTestMethod;
  method->m_fNow = 100.0f;
  method->Start();
  method->Update();
  // Opened at 100.0, the wait is exactly 60.0 seconds here and still pending; at 160.5 it is over
  // the limit and expires.
  method->m_fNow = 160.0f;
  method->Update();
  EXPECT_EQ(method->GetTickerResult(), kResult_Pending);
  method->m_fNow = 160.5f;
  method->Update();
  EXPECT_EQ(method->GetTickerResult(), kResult_Expired);
  EXPECT_EQ(method->GetTickerExpect(), 0u);
  // The update at 160.5 already passed the expiry to Fail; this one runs StateStopping and
  // finishes the method.
  method->Update();
  EXPECT_EQ(method->GetResult(), kResult_Expired);
  EXPECT_TRUE(method->CheckTicker(1000.0f));  // nothing awaited any more
}

TEST(QebPlatformMethodTest, TickerMisuseIsReported) {
  ImplPtr<MethodTestMethod> method = new MethodTestMethod;
  QebAssertCapture capture;
  method->Answer(kResult_Success);
  EXPECT_TRUE(capture.HasExpression("m_TickerExpect != 0"));
  method->Expect(5, 0.0f);
  method->Expect(6, 0.0f);
  EXPECT_TRUE(capture.HasExpression("(m_TickerExpect == 0)"));
  method->Answer(kResult_Running);
  method->Expect(0, 0.0f);
  EXPECT_TRUE(capture.HasExpression("(Code != 0)"));
}

TEST(QebPlatformMethodTest, AStoppingParentStopsAndDropsItsChildren) {
  ImplPtr<MethodTestMethod> parent = new MethodTestMethod;
  ImplPtr<MethodTestMethod> first = new MethodTestMethod;
  ImplPtr<MethodTestMethod> second = new MethodTestMethod;
  parent->AddChild(first.Get());
  parent->AddChild(second.Get());
  parent->Start();
  first->Start();
  second->Start();
  // Updating the parent also updates its children: neither child is updated directly in this test,
  // yet the first one expects an answer afterwards.
  parent->Update();
  // The second child gets no answer, so the stop has to reach one running child and one still
  // opening.
  first->Answer(kResult_Running);
  parent->Answer(kResult_Running);
  parent->Update();
  EXPECT_EQ(first->GetResult(), kResult_Running);
  EXPECT_EQ(parent->GetChildCount(), 2u);
  parent->Stop();
  parent->Update();  // parent now stopping: its children are stopped
  EXPECT_TRUE(first->HasFlags(kMethodFlag_Stopping | kMethodFlag_StopRequested));
  // The bound of three updates turns a child that is never dropped into a failed check instead of
  // an endless loop.
  for (int i = 0; i < 3 && parent->GetChildCount() != 0; ++i) parent->Update();
  EXPECT_EQ(parent->GetChildCount(), 0u);
  EXPECT_TRUE(first->HasFlags(kMethodFlag_Finished));
  EXPECT_TRUE(second->HasFlags(kMethodFlag_Finished));
  // Only the test's own handle is left, so the parent gave back the reference it held.
  EXPECT_EQ(first->GetRefs(), 1u);
}

TEST(QebPlatformMethodTest, AMethodStoppedBeforeItStartsFinishesAtOnce) {
  ImplPtr<MethodTestMethod> method = new MethodTestMethod;
  method->SetFlags(kMethodFlag_StopRequested | kMethodFlag_Idle, 0x3FF);
  method->Update();
  EXPECT_EQ(method->GetFlags(), 0x080u);
  EXPECT_EQ(method->m_uOpens, 0u);
}

TEST(QebPlatformGopherTest, PendingUntilAnsweredOnce) {
  ImplPtr<GopherImpl> impl = new GopherImpl(7);
  Gopher gopher(impl.Get());
  EXPECT_TRUE(gopher.IsPending());
  EXPECT_EQ(gopher.GetResult(), kResult_Pending);
  EXPECT_EQ(gopher.GetLength(), 0u);
  EXPECT_EQ(impl->GetGophid(), 7u);
  DataVector answers;
  answers.SetCount(2);
  answers.GetMutable(1) = Object(new LoginImpl(3, "x"));
  impl->Answer(kResult_Success, answers);
  EXPECT_FALSE(gopher.IsPending());
  ASSERT_EQ(gopher.GetLength(), 2u);
  EXPECT_FALSE(gopher.GetAnswer(0).IsValid());
  EXPECT_TRUE(gopher.GetAnswer(1).IsValid());
  QebAssertCapture capture;
  impl->Answer(kResult_Failure, DataVector());
  EXPECT_TRUE(capture.HasExpression("(m_Result == kResult_Pending) && (Result != kResult_Pending)"));
  EXPECT_EQ(gopher.GetResult(), kResult_Success);
  EXPECT_FALSE(gopher.GetAnswer(2).IsValid());
  // One assertion comes from the second answer and one from asking for answer 2 of a list whose
  // length is 2.
  EXPECT_EQ(capture.Count(), 2u);

  ImplPtr<GopherImpl> empty = new GopherImpl(8);
  empty->Answer(kResult_Failure, DataVector());
  EXPECT_EQ(Gopher(empty.Get()).GetLength(), 0u);
  EXPECT_EQ(Gopher(empty.Get()).GetResult(), kResult_Failure);
  const Gopher none;
  EXPECT_EQ(none.GetResult(), kResult_Failure);
  EXPECT_FALSE(none.IsPending());
}

TEST(QebPlatformLoginTest, LoginsCompareByCode) {
  const Login a(new LoginImpl(10, "Ann"));
  const Login b(new LoginImpl(10, "Other"));
  const Login c(new LoginImpl(11, "Ann"));
  const Login none;
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
  EXPECT_TRUE(a != none);
  // An empty login equals nothing, not even itself, so two failed lookups do not pass for the same
  // user.
  EXPECT_FALSE(none == none);
  EXPECT_STREQ(none.GetName().GetText(), "[Invalid Login]");
  EXPECT_EQ(none.GetCode(), 0u);
  EXPECT_STREQ(a.GetName().GetText(), "Ann");
  Login fromObject;
  // Assigning a general Object checks its kind: a login is shared, and a gopher leaves the handle
  // empty, dropping the login held before.
  fromObject = Object(a.GetImpl());
  EXPECT_EQ(fromObject, a);
  fromObject = Object(new GopherImpl(1));
  EXPECT_FALSE(fromObject.IsValid());
}

}  // namespace
