#include <gtest/gtest.h>

#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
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
