#include <gtest/gtest.h>

#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"

namespace {

using namespace QebPlatform;

class UserManPadBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    UserMan::GetInstance()->ClearPadBindings();
    m_pStack = new QebPlatformTest::OfflineStack("store_user_id = 0x1234;\n");
  }
  void TearDown() override {
    delete m_pStack;
    UserMan::GetInstance()->ClearPadBindings();
    QebScript::Datum::ShutdownSystem();
  }
  // A "PadBinding" as the platform's target sends it.
  void Binding(const char* pszOperation, uint64_t uGamer, uint32_t uPad, uint32_t uSibling) {
    Docket docket = m_pStack->m_Matron.CreateDocket("PadBinding");
    docket.SetUint64("GamerCode", uGamer);
    docket.SetString("Operation", pszOperation);
    docket.SetUint32("PadIndex", uPad);
    docket.SetUint32("ArgUint", uSibling);
    ImplPtr<DataPageImpl> page = docket.GetImpl();
    docket = Docket();
    m_pStack->m_Matron.GetImpl()->GetSwitch()->PostMain(page);
    m_pStack->m_Matron.Update();
  }

  QebPlatformTest::OfflineStack* m_pStack = nullptr;
};

TEST_F(UserManPadBindingTest, ThePortalsBindingsReachTheUserManager) {
  ASSERT_TRUE(m_pStack->Open(false));
  UserMan* pUsers = UserMan::GetInstance();
  pUsers->ProcessPadBindings(m_pStack->m_Matron);
  // The signed-in user, with no pad.
  ASSERT_EQ(pUsers->GetPadBindings().size(), 1u);
  EXPECT_EQ(pUsers->GetPadBindings()[0].uGamerCode, 0x1234u);
  EXPECT_EQ(pUsers->GetPadBindings()[0].nPadIndex, -1);
  EXPECT_EQ(pUsers->GetPadBindings()[0].nSibling, -1);
  // A controller event moves the gamer to a pad; a second gamer comes and goes.
  Binding("Update", 0x1234, 2, 1);
  Binding("Insert", 0x5678, 0xFFFFFFFFu, 0);
  Binding("Remove", 0x1234, 0, 0);
  pUsers->ProcessPadBindings(m_pStack->m_Matron);
  ASSERT_EQ(pUsers->GetPadBindings().size(), 1u);
  EXPECT_EQ(pUsers->GetPadBindings()[0].uGamerCode, 0x5678u);
  // Bindings of gamers the map lacks, and unknown operations, are refused.
  QebAssertCapture asserts;
  Binding("Update", 0x9999, 1, 0);
  Binding("Swap", 0x5678, 1, 0);
  pUsers->ProcessPadBindings(m_pStack->m_Matron);
  EXPECT_EQ(asserts.Count(), 2u);
  ASSERT_EQ(pUsers->GetPadBindings().size(), 1u);
  EXPECT_EQ(pUsers->GetPadBindings()[0].nPadIndex, -1);
}

}  // namespace

#include <vector>

#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"

namespace {

// What the game's portal was sent, and the platform the user manager sees.
struct UserManPlatformSeen {
  std::vector<std::string> messages;
  bool bPortalUp = true;
  QebPlatform::Bridge bridge;
};
UserManPlatformSeen g_UserManPlatform;

class UserManPlatformTest : public UserManPadBindingTest {
 protected:
  void SetUp() override {
    UserManPadBindingTest::SetUp();
    g_UserManPlatform = UserManPlatformSeen();
    UserMan::Clear();
    UserMan::PlatformHooks hooks;
    hooks.pfnGetMatron = [] { return s_pMatron; };
    hooks.pfnSendToPortal = [](Docket& docket) {
      g_UserManPlatform.messages.push_back(InputTestSupport::ControllerConnectionText(docket));
    };
    hooks.pfnIsPortalUp = [] { return g_UserManPlatform.bPortalUp; };
    hooks.pfnGetBridge = [] { return g_UserManPlatform.bridge; };
    UserMan::SetPlatformHooks(hooks);
    s_pMatron = &m_pStack->m_Matron;
  }
  void TearDown() override {
    UserMan::SetPlatformHooks(UserMan::PlatformHooks());
    UserMan::Clear();
    g_UserManPlatform = UserManPlatformSeen();
    s_pMatron = nullptr;
    UserManPadBindingTest::TearDown();
  }
  static uint32_t Involved(const Gamer& gamer) { return gamer.GetImpl()->GetInvolvedMask(); }
  static inline Matron* s_pMatron = nullptr;
};

// A profile's gamer is marked active while a peep holds it; removing the peep
// tells the portal the controller is free and, while the portal is up,
// clears the mark. Guests and peeps without a profile send nothing.
TEST_F(UserManPlatformTest, APeepMarksItsGamerActiveAndItsRemovalFreesTheController) {
  ASSERT_TRUE(m_pStack->Open(false));
  const Gamer first = Gamer::CreateLocal(0x31), second = Gamer::CreateLocal(0x32);
  const PeepIndex uFirst = UserMan::AddPeepForSibling(Sibling(first, 0));
  const PeepIndex uSecond = UserMan::AddPadPeepForSibling(Sibling(second, 1));
  const PeepIndex uGuest = UserMan::AddGuestPeep(Sibling(first, 0));
  const PeepIndex uPlain = UserMan::AddPeep();
  EXPECT_EQ(Involved(first), 1u);
  EXPECT_EQ(Involved(second), 1u);
  for (const PeepIndex uPeep : {uGuest, uPlain}) UserMan::RemovePeep(uPeep);
  EXPECT_TRUE(g_UserManPlatform.messages.empty());
  UserMan::RemovePeep(uFirst);
  EXPECT_EQ(Involved(first), 0u);
  g_UserManPlatform.bPortalUp = false;
  UserMan::RemovePeep(uSecond);
  EXPECT_EQ(Involved(second), 1u);  // the portal is down: the mark stays
  EXPECT_EQ(g_UserManPlatform.messages, (std::vector<std::string>{"49 connected -1", "50 connected -1"}));
}

// The bridge's login of the peep's gamer; none for another gamer, a bad
// index or without a bridge.
TEST_F(UserManPlatformTest, APeepsLoginIsTheBridgesLoginOfItsGamer) {
  ASSERT_TRUE(m_pStack->Open(false));
  const PeepIndex uSignedIn = UserMan::AddPeepForSibling(Sibling(Gamer::CreateLocal(0x1234), 0));
  const PeepIndex uOther = UserMan::AddPeepForSibling(Sibling(Gamer::CreateLocal(0x4321), 0));
  EXPECT_FALSE(UserMan::GetPeepLogin(uSignedIn).IsValid());  // no bridge yet
  g_UserManPlatform.bridge = m_pStack->m_Bridge;
  const QebPlatform::Login login = UserMan::GetPeepLogin(uSignedIn);
  ASSERT_TRUE(login.IsValid());
  EXPECT_EQ(login.GetCode(), 0x1234u);
  EXPECT_TRUE(login == m_pStack->m_Bridge.GetLogins().at(0));
  EXPECT_FALSE(UserMan::GetPeepLogin(uOther).IsValid());
  QebAssertCapture asserts;
  EXPECT_FALSE(UserMan::GetPeepLogin(UserMan::kMaxPeeps).IsValid());
  EXPECT_TRUE(asserts.HasExpression("uPeepIndex < kMaxPeeps"));
  g_UserManPlatform.bridge = QebPlatform::Bridge();
}

}  // namespace
