/*
 * Calls the analytics manager through its interface and checks that each request comes back as
 * E_NOTIMPL, that the trees handed over are still released, and that unbalanced pauses are caught.
 */
#include "qeb/xnet/XAnalyticsManager.h"

#include <gtest/gtest.h>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

TEST(XAnalyticsManagerTest, TheNullManagerAnswersNotImplementedToEveryCall) {
  QebScript::Datum::InitSystem();
  QebPtr<XAnalyticsManager> pManager = new XAnalyticsManager;
  IXAnalyticsManager* p = pManager.Get();
  // The trees handed over are released by the manager.
  QebPtr<QebScript::Datum> pConfig(new QebScript::Datum());
  QebPtr<QebScript::Datum> pHit(new QebScript::Datum());
  // The extra references are the ones the manager consumes, so each count goes from 2 back to 1
  // and the local pointers stay valid.
  pConfig->AddRef();
  pHit->AddRef();
  const HRESULT kResults[] = {
      p->Initialise(pConfig.Get()), p->SetDisabled(1), p->UseDevAnalytics(), p->Update(0.5f),
      p->SendGameBooted(7), p->SetViewport(1920, 1080), p->Reserved(), p->SendScreenView(7, "Home"),
      p->SendEvent(7, "Start", "Match", nullptr, -1), p->SendAchievement(7, "Win"), p->SendException("boom"),
      p->Flush(), p->SendHit(7, pHit.Get()), p->SetAppName("Zarns"), p->SetAppId("1"), p->Shutdown(),
  };
  for (HRESULT hr : kResults) EXPECT_EQ(hr, E_NOTIMPL);
  EXPECT_EQ(pConfig->GetRefCount(), 1);
  EXPECT_EQ(pHit->GetRefCount(), 1);
  EXPECT_FALSE(p->IsBusy());

  // Pauses are counted: a Resume without its Pause is reported.
  QebAssertCapture asserts;
  p->Pause();
  p->Pause();
  p->Resume();
  p->Resume();
  EXPECT_EQ(asserts.Count(), 0u);
  p->Resume();
  EXPECT_TRUE(asserts.HasExpression("m_PauseRefCount>0"));
  // Both trees go while the Datum system is still up; the pointers' own destructors would run
  // after ShutdownSystem.
  pConfig.Release();
  pHit.Release();
  QebScript::Datum::ShutdownSystem();
}
