/*
 * Records each start and stop callback in one shared vector and compares that vector with the
 * sequence expected from the list. Units carry a hook that logs on their behalf, while modules
 * attach themselves to a unit on construction and log through generated functions, so a single
 * vector shows how both kinds of call interleave. A test clears the vector just before the step it
 * observes. The remaining tests bring the real engine up and down and check the log stream that a
 * unit gets from its context.
 */
#include "qeb/xbase/XAutoInit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XBaseUnit.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XUnitContext.h"
#include "sys/base/SysProcess.h"

namespace {

// Nothing empties this between tests, so clear it before any step whose order is to be compared.
std::vector<std::string> g_Order;
// What InitFailing returns. A test sets -1 to make the start fail and S_OK to let the retry
// through.
HRESULT g_hrFailing = -1;

class XRecordingHook : public IXUnitHook {
 public:
  HRESULT OnInit(XAutoInitUnit* pUnit) override {
    g_Order.push_back(std::string("hook+ ") + pUnit->m_pszName);
    return S_OK;
  }
  HRESULT OnShutdown(XAutoInitUnit* pUnit) override {
    g_Order.push_back(std::string("hook- ") + pUnit->m_pszName);
    return S_OK;
  }
};

XRecordingHook g_Hook;

// Generates a pair of callbacks that succeed and log their own name. For A, `#Name` becomes "A"
// and joins the literal before it, so InitA pushes "init A" and StopA pushes "stop A".
#define QEB_TEST_MODULE(Name)                          \
  HRESULT Init##Name() {                               \
    g_Order.push_back("init " #Name);                  \
    return S_OK;                                       \
  }                                                    \
  HRESULT Stop##Name() {                               \
    g_Order.push_back("stop " #Name);                  \
    return S_OK;                                       \
  }
QEB_TEST_MODULE(A)
QEB_TEST_MODULE(B)
QEB_TEST_MODULE(C)
QEB_TEST_MODULE(D)
HRESULT InitFailing() {
  g_Order.push_back("init Failing");
  return g_hrFailing;
}
// Logs before failing, so a test can tell a stop that ran and failed from one that was skipped.
HRESULT StopFailing() {
  g_Order.push_back("stop Failing");
  return E_FAIL;
}

// The initialiser is positional and must follow the member order of XAutoInitUnit. Every unit made
// here shares g_Hook; a test that wants module entries alone has to null m_pHook itself.
XAutoInitUnit MakeUnit(const char* pszName, int8_t nPriority) {
  return XAutoInitUnit{pszName, 7, nullptr, nullptr, nullptr, nPriority, &g_Hook, false, 1, 1};
}

}  // namespace

TEST(XAutoInitTest, UnitsStartInListOrderAndStopInReverse) {
  XAutoInitList list;
  XAutoInitUnit first = MakeUnit("First", 0);
  XAutoInitUnit second = MakeUnit("Second", 0);
  XAutoInitUnit urgent = MakeUnit("Urgent", 5);  // registered last, starts first
  list.RegisterUnit(&first);
  list.RegisterUnit(&second);
  list.RegisterUnit(&urgent);
  // The zero comes from RegisterUnit, because MakeUnit fills the unit's unsigned numbers with
  // nonzero values.
  EXPECT_EQ(first.m_uReserved, 0u);
  // Modules are declared after their units so that they are destroyed first: a dying module takes
  // itself out of its unit, which must still exist then.
  XAutoInitModule a("A", 0, &InitA, &StopA, &first);
  XAutoInitModule b("B", 0, &InitB, &StopB, &second);
  XAutoInitModule c("C", 0, &InitC, &StopC, &urgent);

  g_Order.clear();
  EXPECT_EQ(list.InitialiseUnits(), S_OK);
  // Priority 5 beats 0, and the two units at 0 keep their registration order. A unit's hook runs
  // before its modules start, and shutdown mirrors this by calling the hook after the modules have
  // stopped.
  EXPECT_EQ(g_Order, (std::vector<std::string>{"hook+ Urgent", "init C", "hook+ First", "init A", "hook+ Second",
                                               "init B"}));
  EXPECT_TRUE(first.m_bInitialised);
  g_Order.clear();
  // A null unit means the whole list.
  EXPECT_EQ(list.ShutdownUnits(nullptr), S_OK);
  EXPECT_EQ(g_Order, (std::vector<std::string>{"stop B", "hook- Second", "stop A", "hook- First", "stop C",
                                               "hook- Urgent"}));
  EXPECT_FALSE(first.m_bInitialised);
  EXPECT_EQ(list.FindUnit("Second"), &second);

  // A unit already listed is reported and not inserted twice.
  QebAssertCapture capture;
  // The units are linked through their own m_pNext, so inserting one twice would corrupt the
  // chain. The walk below still finds three.
  list.RegisterUnit(&first);
  EXPECT_TRUE(capture.HasExpression("pIt != pUnit"));
  int iUnits = 0;
  for (XAutoInitUnit* p = list.GetFirstUnit(); p != nullptr; p = p->m_pNext) ++iUnits;
  EXPECT_EQ(iUnits, 3);
}

TEST(XAutoInitTest, ModulesStartByPriorityAndStopInReverse) {
  XAutoInitList list;
  XAutoInitUnit unit = MakeUnit("Unit", 0);
  unit.m_pHook = nullptr;
  list.RegisterUnit(&unit);
  // Expected start order is C (120), then A and B (both 10, in construction order), then D (-100).
  XAutoInitModule a("A", 10, &InitA, &StopA, &unit);
  XAutoInitModule b("B", 10, &InitB, &StopB, &unit);
  XAutoInitModule c("C", 120, &InitC, &StopC, &unit);
  {
    // The inner scope ends D's life before the last shutdown. Having no start callback does not
    // exempt it from stopping: with the lowest priority it is stopped first.
    XAutoInitModule d("D", -100, nullptr, &StopD, &unit);  // no start callback
    g_Order.clear();
    list.InitialiseUnits();
    EXPECT_EQ(g_Order, (std::vector<std::string>{"init C", "init A", "init B"}));
    g_Order.clear();
    list.ShutdownUnits(nullptr);
    EXPECT_EQ(g_Order, (std::vector<std::string>{"stop D", "stop B", "stop A", "stop C"}));
  }
  // D left its unit when it was destroyed.
  g_Order.clear();
  // Naming a unit limits the shutdown to it. This unit was already shut down above, yet its stop
  // callbacks run again, so a stop callback must tolerate being repeated.
  list.ShutdownUnits(&unit);
  EXPECT_EQ(g_Order, (std::vector<std::string>{"stop B", "stop A", "stop C"}));

  QebAssertCapture capture;
  XAutoInit::AddModule(nullptr);
  EXPECT_TRUE(capture.HasExpression("pModule"));
  // Constructing a module is enough to attach it, so the null unit is reported here without a
  // further call.
  XAutoInitModule orphan("Orphan", 0, &InitA, &StopA, nullptr);
  EXPECT_TRUE(capture.HasExpression("pModule->m_pUnit"));
}

TEST(XAutoInitTest, AFailingModuleLeavesItsUnitForTheNextCall) {
  XAutoInitList list;
  XAutoInitUnit before = MakeUnit("Before", 0);
  XAutoInitUnit failing = MakeUnit("Failing", 0);
  XAutoInitUnit after = MakeUnit("After", 0);
  list.RegisterUnit(&before);
  list.RegisterUnit(&failing);
  list.RegisterUnit(&after);
  XAutoInitModule a("A", 0, &InitA, &StopA, &before);
  XAutoInitModule b("B", 10, &InitB, &StopB, &failing);
  XAutoInitModule f("Failing", 0, &InitFailing, &StopFailing, &failing);
  XAutoInitModule c("C", 0, &InitC, &StopC, &after);

  g_hrFailing = -1;
  g_Order.clear();
  // The callback's own code, -1, comes back unchanged. B has already started by then because its
  // priority of 10 puts it ahead of the failing module.
  EXPECT_EQ(list.InitialiseUnits(), -1);
  EXPECT_EQ(g_Order, (std::vector<std::string>{"hook+ Before", "init A", "hook+ Failing", "init B", "init Failing"}));
  EXPECT_TRUE(before.m_bInitialised);
  EXPECT_FALSE(failing.m_bInitialised);
  EXPECT_FALSE(after.m_bInitialised);

  // The next call skips the units before and begins again at the failed one.
  g_hrFailing = S_OK;
  g_Order.clear();
  EXPECT_EQ(list.InitialiseUnits(), S_OK);
  // The failed unit is restarted from its hook, so B starts a second time without having been
  // stopped. Start callbacks must cope with that.
  EXPECT_EQ(g_Order, (std::vector<std::string>{"hook+ Failing", "init B", "init Failing", "hook+ After", "init C"}));

  // Only the first module's failing stop result counts for its unit.
  EXPECT_EQ(list.ShutdownUnits(&failing), S_OK);  // "Failing" is the second module
  // Priority 200 places this module ahead of B (10) and makes it the unit's first. Modules stop in
  // reverse, so it is stopped last, and its E_FAIL becomes the result.
  XAutoInitModule first("First", 200, &InitD, &StopFailing, &failing);
  EXPECT_EQ(list.ShutdownUnits(&failing), E_FAIL);
}

TEST(QebInitialiseTest, TheEngineStartsAndStopsOnce) {
  QebBaseRegisterClasses();
  ASSERT_FALSE(QebIsInitialised());
  // Any nonnegative HRESULT counts as success, hence the comparison with 0 and not with S_OK.
  EXPECT_GE(QebInitialise(0), 0);
  EXPECT_TRUE(QebIsInitialised());
  EXPECT_TRUE(QebIsLogStarted());
  EXPECT_TRUE(g_XBaseUnit.m_bInitialised);

  // The user name of the process, as the password database (or USER) gives it.
  std::string strExpected;
  XString strUser;
  Qebmo::GetInstance()->GetUserName(strUser);
  // Skipped when the system gives no name or one longer than the engine's limit, since the two
  // could not match then.
  if (sys::GetUserName(strExpected) && strExpected.size() <= kQebMaxUserNameLength) {
    EXPECT_EQ(std::string(strUser), strExpected);
  }

  // The unit's lines carry its name padded to ten columns.
  XEventLogStream* pUnitStream = QebGetUnitLogStream(&g_XBaseUnit, XLogContext::kMessage);
  ASSERT_NE(pUnitStream, nullptr);
  // "XBase" takes five columns and five spaces fill it to ten; the separator " | " follows.
  EXPECT_STREQ(pUnitStream->GetPrefix(), "XBase      | ");
  EXPECT_NE(pUnitStream, QebLogMessageB());

  EXPECT_EQ(QebShutdown(), S_OK);
  EXPECT_FALSE(QebIsInitialised());
  EXPECT_FALSE(g_XBaseUnit.m_bInitialised);
  // A second shutdown finds nothing to stop and says so with 1, which is not a failure code.
  EXPECT_EQ(QebShutdown(), 1);
  // Without its context the unit falls back to the global stream (null while
  // logging is down).
  EXPECT_EQ(QebGetUnitLogStream(&g_XBaseUnit, XLogContext::kMessage), nullptr);
}

TEST(QebInitialiseTest, UserNamesFitInSixtyThreeCharacters) {
  char szBuffer[kQebMaxUserNameLength + 1];
  uint32_t uLength = 0;
  const std::string str63(63, 'u');
  EXPECT_TRUE(QebCopyUserName(str63.c_str(), szBuffer, sizeof(szBuffer), &uLength));
  EXPECT_EQ(uLength, 63u);
  EXPECT_EQ(std::string(szBuffer), str63);
  const std::string str64(64, 'v');
  // A marker to show that a refused name leaves the buffer alone. With its terminator, a
  // 64-character name needs 65 bytes and the buffer has 64; it is refused whole, not cut.
  szBuffer[0] = 'x';
  EXPECT_FALSE(QebCopyUserName(str64.c_str(), szBuffer, sizeof(szBuffer), &uLength));
  EXPECT_EQ(szBuffer[0], 'x');
}

TEST(XUnitContextTest, UnitStreamsWriteBeneathTheGlobalPrefix) {
  QebLogStartup();
  XAutoInitUnit unit = {"AVeryLongUnitName", 0, nullptr, nullptr, nullptr, 0, nullptr, false, 0, 0};
  XUnitContext context;
  // Called directly, without a list. The log must already be up, because the context wraps the
  // log's own streams; for the same reason the context is shut down before the log.
  context.OnInit(&unit);
  XEventLogStream* pStream = context.GetStream(XLogContext::kWarning);
  ASSERT_NE(pStream, nullptr);
  // A long name is not cut; set A's warning channel is beneath.
  EXPECT_STREQ(pStream->GetPrefix(), "AVeryLongUnitName | ");
  // At 17 characters the name is already past the ten-column padding, so only the separator was
  // added to it.
  EXPECT_EQ(pStream->GetWrappedStream(), QebGetLogStreamBeneath(0, XLogContext::kWarning));
  context.OnShutdown(&unit);
  EXPECT_EQ(context.GetStream(XLogContext::kWarning), nullptr);
  QebLogShutdown();
}
