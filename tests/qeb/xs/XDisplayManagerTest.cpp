/*
 * Drives the display manager through fake displays that render nothing and write what happens to
 * them into two global lists, one for assertion reports and one for events. The fixture routes
 * assertions into the report list and empties both lists before a test, so a test can compare
 * whole event sequences and look for exact report texts. Most tests work on the singleton, which
 * the fixture shuts down afterwards. A display is created by the test and handed to the manager,
 * but after a refused creation the test still has to delete it.
 */
#include "qeb/xs/XDisplayManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayBase.h"

namespace {

std::vector<std::string> g_XDisplayReports;
std::vector<std::string> g_XDisplayEvents;
// Keeps just the expression text and drops the other arguments, so Reported can compare a complete
// message and nothing else.
void XDisplayTestHook(const char*, const char*, int32_t, const char* pszExpression) {
  g_XDisplayReports.emplace_back(pszExpression);
}

struct XDisplayTestContext : XDisplayContext {
  explicit XDisplayTestContext(std::string strName) : strName(std::move(strName)) {}
  HRESULT Begin() override {
    g_XDisplayEvents.push_back("begin " + strName);
    return 0;
  }
  HRESULT End() override {
    g_XDisplayEvents.push_back("end " + strName);
    return 0;
  }
  HRESULT Reset() override { return 0; }
  void* GetHandle() override { return this; }
  // Keeps the handle it is given, which lets a test check whose context was passed. GetHandle
  // returns the context's own address, so the two can be compared directly.
  HRESULT ShareWith(void* h) override {
    pShared = h;
    return 0;
  }
  bool SharesAnother() override { return pShared != nullptr; }
  std::string strName;
  void* pShared = nullptr;
};

// Each constructor argument switches one behaviour: the result of Initialise, whether a context is
// offered, and a flag that outlives the object to show that it was deleted.
struct XDisplayTestDisplay : XDisplayBase {
  explicit XDisplayTestDisplay(HRESULT hrInit = 0, bool bContext = false, bool* pbDestroyed = nullptr)
      : hrInit(hrInit), context("ctx"), bContext(bContext), pbDestroyed(pbDestroyed) {
    Reset();
  }
  // The flag is written through a pointer, so the bool must live longer than the display. GetName
  // still works here because the base part is destroyed after this body.
  ~XDisplayTestDisplay() override {
    if (pbDestroyed) *pbDestroyed = true;
    g_XDisplayEvents.push_back(std::string("destroy ") + GetName());
  }
  HRESULT Initialise(uint32_t, void*, void*) override {
    // The context takes the display's name at this point, so that begin and end events read "begin
    // Main" and not "begin ctx". This needs the manager to set the name before it calls
    // Initialise.
    context.strName = GetName();
    return hrInit;
  }
  HRESULT Reinitialise(uint32_t, void*, void*) override { return 0; }
  void ReleaseResources() override {}
  XDisplayContext* GetContext() override { return bContext ? &context : nullptr; }
  void Present() override {}
  HRESULT hrInit;
  XDisplayTestContext context;
  bool bContext;
  bool* pbDestroyed;
};

struct XDisplayTestLogical : XDisplayLogical {
  void Update(float fTime) override {
    // The base runs first and the event follows, so the normal time keeping still happens and
    // GetLastUpdateTime can be checked.
    XDisplayLogical::Update(fTime);
    g_XDisplayEvents.push_back(std::string("update ") + GetName());
  }
};

// Reports and events are collected while a test runs; the singleton is
// taken down at its end.
class XDisplayManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lists are globals and would otherwise carry entries over from the test before.
    g_XDisplayReports.clear();
    g_XDisplayEvents.clear();
    m_pfnPrevious = QebSetAssertHook(&XDisplayTestHook);
  }
  void TearDown() override {
    // Shutdown comes before the hook is put back, so anything it reports still lands in this
    // fixture's list.
    XDisplayManager::Shutdown();
    QebSetAssertHook(m_pfnPrevious);
  }
  static bool Reported(const char* pszText) {
    for (const std::string& s : g_XDisplayReports)
      if (s == pszText) return true;
    return false;
  }
  QebAssertHook m_pfnPrevious = nullptr;
};

}  // namespace

TEST_F(XDisplayManagerTest, InitialiseTakesOneToNineHundredNinetyNineDisplays) {
  XDisplayManager manager;
  EXPECT_EQ(manager.Initialise(0), 3);
  EXPECT_EQ(manager.Initialise(1000), 3);
  EXPECT_TRUE(Reported("XDisplayManager --> Cannot Create the UID System"));
  EXPECT_EQ(manager.Initialise(999), 0);
  // The capacity is one more than the number asked for, 999 giving 1000, since id 0 means failure
  // and is not handed out. The singleton follows the same rule: 100 displays, capacity 101.
  EXPECT_EQ(manager.GetCapacity(), 1000u);
  ASSERT_NE(XDisplayManager::GetInstance(), nullptr);
  EXPECT_EQ(XDisplayManager::GetInstance()->GetCapacity(), 101u);
}

TEST_F(XDisplayManagerTest, IdsStartAtOneAndTheTableHoldsAHundred) {
  XDisplayManager* pManager = XDisplayManager::GetInstance();
  auto* pFirst = new XDisplayTestDisplay;
  EXPECT_EQ(pManager->Create(pFirst, "Main", nullptr, nullptr), 1u);
  // With one display registered, an empty or null name finds it, while a real name must match in
  // case too.
  EXPECT_EQ(pManager->FindByName(""), pFirst);
  EXPECT_EQ(pManager->FindByName(nullptr), pFirst);
  EXPECT_EQ(pManager->FindByName("Main"), pFirst);
  EXPECT_EQ(pManager->FindByName("main"), nullptr);
  // Ids 2 to 100 fill the table. All of these displays are called "More", so a name need not be
  // unique.
  for (uint32_t i = 2; i <= 100; ++i)
    ASSERT_EQ(pManager->Create(new XDisplayTestDisplay, "More", nullptr, nullptr), i);
  auto* pExtra = new XDisplayTestDisplay;
  EXPECT_EQ(pManager->Create(pExtra, "Extra", nullptr, nullptr), 0u);
  EXPECT_TRUE(Reported("XDisplayManager --> Display Cannot Initialise --> ID List is Full"));
  delete pExtra;  // refused: still the caller's
  // A freed id is the first handed out again.
  EXPECT_TRUE(pManager->Destroy(7));
  EXPECT_EQ(pManager->Create(new XDisplayTestDisplay, "Again", nullptr, nullptr), 7u);
}

TEST_F(XDisplayManagerTest, ADisplayThatFailsToInitialiseStaysTheCallers) {
  XDisplayManager* pManager = XDisplayManager::GetInstance();
  bool bDestroyed = false;
  auto* pBad = new XDisplayTestDisplay(E_FAIL, false, &bDestroyed);
  EXPECT_EQ(pManager->Create(pBad, "Bad", nullptr, nullptr), 0u);
  EXPECT_TRUE(Reported("XDisplayManager::Create --> Problem Initialise Display [Bad]"));
  EXPECT_EQ(pManager->FindByName("Bad"), nullptr);
  // Getting id 1 shows that the failed creation gave its id back.
  EXPECT_EQ(pManager->Create(new XDisplayTestDisplay, "Good", nullptr, nullptr), 1u);  // the id was freed
  pManager->DestroyAll();
  EXPECT_FALSE(bDestroyed);  // the table never deletes it
  delete pBad;
}

TEST_F(XDisplayManagerTest, OneDisplayIsCurrentBetweenBeginAndEnd) {
  XDisplayManager* pManager = XDisplayManager::GetInstance();
  auto* pMain = new XDisplayTestDisplay(0, true);
  auto* pSecond = new XDisplayTestDisplay(0, true);
  ASSERT_EQ(pManager->Create(pMain, "Main", nullptr, nullptr), 1u);
  ASSERT_EQ(pManager->Create(pSecond, "Second", nullptr, nullptr), 2u);
  EXPECT_EQ(pSecond->context.pShared, &pMain->context);  // shares the master's objects
  EXPECT_EQ(pManager->BeginDisplay(0), 3);
  EXPECT_EQ(pManager->BeginDisplay(9), 3);
  EXPECT_TRUE(Reported("XDisplayManager::Get --> Cannot GET display using ID [9]"));
  EXPECT_EQ(pManager->EndDisplay(), 0);  // nothing current
  EXPECT_EQ(pManager->BeginDisplay(1), 0);
  // Beginning the current display again succeeds but does not reach its context: the event list
  // below holds a single "begin Main". Nor are begins counted, as one EndDisplay is enough to let
  // display 2 begin.
  EXPECT_EQ(pManager->BeginDisplay(1), 0);
  // Another display is refused with 10 while Main is current, and Main stays current.
  EXPECT_EQ(pManager->BeginDisplay(2), 10);
  EXPECT_EQ(pManager->GetCurrent(), pMain);
  EXPECT_EQ(pManager->EndDisplay(), 0);
  EXPECT_EQ(pManager->BeginDisplay(2), 0);
  EXPECT_EQ(pManager->EndDisplay(), 0);
  EXPECT_EQ(g_XDisplayEvents, (std::vector<std::string>{"begin Main", "end Main", "begin Second", "end Second"}));
  // The display that shares another's objects goes first.
  g_XDisplayEvents.clear();
  pManager->DestroyAll();
  EXPECT_EQ(g_XDisplayEvents, (std::vector<std::string>{"destroy Second", "destroy Main"}));
}

TEST_F(XDisplayManagerTest, LogicalDisplaysBeginInsideTheirRealDisplayAndFollowTheTicks) {
  XDisplayManager* pManager = XDisplayManager::GetInstance();
  ASSERT_EQ(pManager->Create(new XDisplayTestDisplay, "Game", nullptr, nullptr), 1u);
  auto* pLogicA = new XDisplayTestLogical;
  auto* pLogicB = new XDisplayTestLogical;
  // Logical and real displays draw their ids from one sequence, here 1 and 3 for the real ones, 2
  // and 4 for the logical ones.
  ASSERT_EQ(pManager->CreateLogical(pLogicA, "Destruction", "Game"), 2u);
  ASSERT_EQ(pManager->Create(new XDisplayTestDisplay, "Other", nullptr, nullptr), 3u);
  ASSERT_EQ(pManager->CreateLogical(pLogicB, "Late", "Game"), 4u);
  EXPECT_EQ(pLogicA->GetRealDisplay(), pManager->Get(1));
  EXPECT_FALSE(pManager->BeginLogicalDisplay(2));  // its real display is not current
  ASSERT_EQ(pManager->BeginDisplay(1), 0);
  EXPECT_TRUE(pManager->BeginLogicalDisplay(2));
  EXPECT_EQ(pManager->GetCurrent(), pLogicA);
  // Ending a logical display makes its real display current again rather than leaving none.
  pManager->EndLogicalDisplay();
  EXPECT_EQ(pManager->GetCurrent(), pManager->Get(1));
  pManager->EndLogicalDisplay();  // not a logical display: reported, nothing changes
  EXPECT_TRUE(Reported("pLogicalDisplay != NULL"));
  EXPECT_EQ(pManager->GetCurrent(), pManager->Get(1));
  pManager->EndDisplay();
  g_XDisplayEvents.clear();
  EXPECT_EQ(pManager->UpdateLogicalDisplays(0.5f), 0);
  // Both logical displays are updated in the order of their creation, although a real display was
  // created between them.
  EXPECT_EQ(g_XDisplayEvents, (std::vector<std::string>{"update Destruction", "update Late"}));
  EXPECT_EQ(pLogicB->GetLastUpdateTime(), 0.5f);
}

TEST_F(XDisplayManagerTest, ResetAndSetSizeBuildTheProjection) {
  XDisplayTestDisplay display;
  EXPECT_STREQ(display.GetName(), "Default Display");
  EXPECT_EQ(display.GetWidth(), 100.0f);
  EXPECT_EQ(display.GetHeight(), 100.0f);
  // Before SetSize the projection is not yet derived from the size: a width of 100 would give 2 /
  // 100 = 0.02, not 1.
  EXPECT_EQ(display.GetProjection().m11, 1.0f);
  EXPECT_EQ(display.SetSize(640.0f, 480.0f), 0);
  // The scales are 2 / width and -2 / height: 2 / 640 = 0.003125 and -2 / 480 = -0.0041667. The
  // minus sign turns y over.
  EXPECT_FLOAT_EQ(display.GetProjection().m11, 0.003125f);
  EXPECT_FLOAT_EQ(display.GetProjection().m22, -0.0041666669f);
  EXPECT_EQ(display.GetProjection().m33, 1.0f);
  EXPECT_TRUE(display.GetFlags() & XDisplayBase::kFlag_ProjectionBuilt);
}
