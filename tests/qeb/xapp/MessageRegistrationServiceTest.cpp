/*
 * Registers message names with a live MessageRegistrationService, sends messages through it and
 * checks which probe tasks receive them. The fixture adds the service to a TaskManager under the
 * root, and the tests then reach it through its static functions. A name has to be registered
 * before its id can be looked up, and the id is what interests, sends and relays use. Delivery is
 * read back from each probe's m_Messages. The relay test drives XMessageRelayService by hand with
 * chosen times instead of running frames.
 */
#include "qeb/xapp/MessageRegistrationService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskTestSupport.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XMessageRelayService.h"
#include "qeb/xbase/QebAssertCapture.h"

using namespace tasktest;

namespace {

// m_NoTable is a member, so it is in force before SetUp runs and Initialise sees it. SetUp has to
// create the service and add it as a task before a test body uses the static calls.
struct RegistrationFixture : ::testing::Test {
  void SetUp() override {
    RegisterClassesOnce();
    EventLog().clear();
    m_pManager = new TaskManager;
    m_pManager->Initialise();
    m_pService = new MessageRegistrationService;
    m_pManager->AddTask(m_pService, kRootTaskId);
  }
  // The manager shuts down while both pointers still hold their objects. The service reference
  // goes next and the manager's own last.
  void TearDown() override {
    m_pManager->Shutdown();
    m_pService.Release();
    m_pManager.Release();
  }
  ScopedConfigTable m_NoTable{nullptr};  // the built-in sizes: 500 names, 4096 interests
  QebPtr<TaskManager> m_pManager;
  QebPtr<MessageRegistrationService> m_pService;
};

}  // namespace

TEST_F(RegistrationFixture, NamesGetHashedIdsAndStayUnique) {
  EXPECT_EQ(MessageRegistrationService::GetMaxMessages(), 500u);
  EXPECT_EQ(MessageRegistrationService::RegisterMessage("A"), 0);
  uint16_t uId = 0;
  EXPECT_EQ(MessageRegistrationService::GetMessageId("A", &uId), 0);
  // An id is the entry's index with 0x8000 set: 65 % 500 = 65 = 0x41, which gives 0x8041.
  EXPECT_EQ(uId, 0x8041);  // 'A' = 65, modulo 500

  QebAssertCapture capture;
  // A duplicate is refused with one report, and the lookups below show that the first registration
  // keeps its id.
  EXPECT_EQ(MessageRegistrationService::RegisterMessage("A"), E_FAIL);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(MessageRegistrationService::GetMessageId("A", &uId), 0);
  EXPECT_EQ(uId, 0x8041);

  const char* pszName = nullptr;
  EXPECT_EQ(MessageRegistrationService::GetMessageName(0x8041, &pszName), 0);
  EXPECT_STREQ(pszName, "A");
  // Entry 66 is empty, so 0x8042 has no name. A failed lookup by name also overwrites the output
  // with 0xFFFF, so uId no longer holds the earlier id.
  EXPECT_EQ(MessageRegistrationService::GetMessageName(0x8042, &pszName), E_FAIL);
  EXPECT_EQ(MessageRegistrationService::GetMessageId("nope", &uId), E_FAIL);
  EXPECT_EQ(uId, 0xFFFF);

  // Two names with the same hash take neighbouring entries.
  std::string strFirst, strSecond;
  // One slot per hash value remembers the first name that produced it, and the next name to land
  // there completes the pair. Hash 65 is passed over because "A" already holds that entry, and
  // hashes from 498 up are passed over so that the neighbouring entry stays clear of the table's
  // end.
  std::vector<std::string> byHash(500);
  for (int i = 0; i < 10000 && strSecond.empty(); ++i) {
    const std::string s = "msg" + std::to_string(i);
    std::string& rSlot = byHash[MessageRegistrationService::HashName(s.c_str())];
    if (rSlot.empty()) {
      rSlot = s;
    } else if (MessageRegistrationService::HashName(s.c_str()) != 65 &&
               MessageRegistrationService::HashName(s.c_str()) < 498) {
      strFirst = rSlot;
      strSecond = s;
    }
  }
  ASSERT_FALSE(strSecond.empty());
  const char* names[] = {strFirst.c_str(), strSecond.c_str(), nullptr};
  EXPECT_EQ(MessageRegistrationService::RegisterMessages(names), 0);
  uint16_t uFirst = 0, uSecond = 0;
  MessageRegistrationService::GetMessageId(strFirst.c_str(), &uFirst);
  MessageRegistrationService::GetMessageId(strSecond.c_str(), &uSecond);
  // The first name sits at its own hash and the second moves one entry on, so the ids differ by
  // one although the hashes are equal.
  EXPECT_EQ(uSecond, uFirst + 1);

  // The ELF hash takes bytes as signed characters.
  // h = 0xFFFFFFFF, then the top nibble folds down and is cleared.
  EXPECT_EQ(MessageRegistrationService::HashName("\xff"), 0x0FFFFF0Fu % 500u);
  // The duplicate "A" left a report in the capture. The name below has 34 characters, over the
  // limit of 31.
  capture.Clear();
  MessageRegistrationService::HashName("0123456789012345678901234567890123");
  EXPECT_TRUE(capture.HasExpression("QebStrlen( pString ) < 32"));
}

TEST_F(RegistrationFixture, RegisteredMessagesReachTheirInterestsInListOrder) {
  MessageRegistrationService::RegisterMessage("Boom");
  uint16_t uBoom = 0;
  MessageRegistrationService::GetMessageId("Boom", &uBoom);

  QebPtr<ProbeEntity> pEntity = new ProbeEntity("entity");
  QebPtr<ProbeService> pService = new ProbeService("service");
  QebPtr<ProbeLogicEntity> pLogic = new ProbeLogicEntity("logic");
  QebPtr<ProbeEntity> pIdle = new ProbeEntity("idle");
  for (BaseTask* p : std::vector<BaseTask*>{pEntity, pService, pLogic, pIdle}) m_pManager->AddTask(p, kRootTaskId);

  QebPtr<MessageInterest> interests[4];
  BaseTask* tasks[4] = {pEntity, pService, pLogic, pIdle};
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(MessageRegistrationService::RegisterInterest(tasks[i], uBoom, interests[i]), 0);
  EXPECT_EQ(MessageRegistrationService::GetInterestsInUse(), 4u);
  interests[3]->SetActive(false);

  EventLog().clear();
  auto Received = [](ProbeTask<Entity>* p) { return p->m_Messages.back(); };
  EXPECT_EQ(MessageRegistrationService::SendToRegistrationService(new Message(uBoom)), 0);
  EXPECT_EQ(Received(pEntity), uBoom);
  EXPECT_EQ(pLogic->m_Messages.back(), uBoom);
  EXPECT_EQ(pService->m_Messages.back(), uBoom);
  EXPECT_NE(Received(pIdle), uBoom);  // inactive

  // Releasing an interest returns it to the pool.
  interests[0] = nullptr;
  EXPECT_EQ(MessageRegistrationService::GetInterestsInUse(), 3u);
  // The size is compared this time because back() would still show uBoom from the first send.
  const size_t uBefore = pEntity->m_Messages.size();
  MessageRegistrationService::SendToRegistrationService(new Message(uBoom));
  EXPECT_EQ(pEntity->m_Messages.size(), uBefore);

  // Interests need a registered id.
  QebAssertCapture capture;
  QebPtr<MessageInterest> pBad;
  // kMsgAppWindowed is a built-in id without the user bits that registered ids such as 0x8041
  // carry. The refusal leaves pBad empty.
  EXPECT_EQ(MessageRegistrationService::RegisterInterest(pEntity, kMsgAppWindowed, pBad), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("(MsgId & kMsgBaseUser) == kMsgBaseUser"));
  EXPECT_FALSE(pBad);
  for (auto& p : interests) p = nullptr;
  EXPECT_EQ(MessageRegistrationService::GetInterestsInUse(), 0u);
}

TEST_F(RegistrationFixture, RelayedMessagesWaitUntilStrictlyLater) {
  MessageRegistrationService::RegisterMessage("Later");
  uint16_t uLater = 0;
  MessageRegistrationService::GetMessageId("Later", &uLater);
  QebPtr<ProbeService> pReceiver = new ProbeService;
  m_pManager->AddTask(pReceiver, kRootTaskId);
  QebPtr<MessageInterest> pInterest;
  MessageRegistrationService::RegisterInterest(pReceiver, uLater, pInterest);

  QebPtr<XMessageRelayService> pRelay = new XMessageRelayService;
  // Handles: slot 255 first, generation 1.
  const uint32_t uHandle = pRelay->RelayMessage(new Message(uLater), 2.0f);
  // The handle is generation * 256 + slot: 1 * 256 + 255 = 511. Cancelling frees slot 255, and its
  // next use gives 2 * 256 + 255 = 767, so the old handle no longer matches.
  EXPECT_EQ(uHandle, 511u);
  EXPECT_EQ(pRelay->CancelRelay(uHandle), 0);
  EXPECT_EQ(pRelay->CancelRelay(uHandle), E_FAIL);
  EXPECT_EQ(pRelay->RelayMessage(new Message(uLater), 2.0f), 767u);

  // The message is due at 2.0, and an update at exactly 2.0 leaves it queued. The update at 2.01
  // delivers it.
  EXPECT_EQ(pRelay->Update(2.0f), 1.0f / 60.0f);
  EXPECT_NE(pReceiver->m_Messages.back(), uLater);
  pRelay->LogicalUpdate(2.01f);
  EXPECT_EQ(pReceiver->m_Messages.back(), uLater);
  EXPECT_EQ(pRelay->GetStatistics().uDelivered, 1u);
  EXPECT_EQ(pRelay->GetStatistics().uCancelled, 1u);
  EXPECT_EQ(pRelay->GetQueueLength(), 0u);

  // Every slot in use: refused with an invalid handle.
  QebAssertCapture capture;
  // These due times start at 100, so nothing leaves the queue while it fills. All 256 slots can be
  // taken only because the cancelled and the delivered message gave theirs back.
  for (uint32_t i = 0; i < XMessageRelayService::kMaxRelayMessages; ++i)
    ASSERT_NE(pRelay->RelayMessage(new Message(uLater), 100.0f + static_cast<float>(i)),
              XMessageRelayService::kInvalidRelayHandle);
  EXPECT_EQ(pRelay->RelayMessage(new Message(uLater), 5.0f), XMessageRelayService::kInvalidRelayHandle);
  EXPECT_TRUE(capture.HasExpression("uMessageIndex<kMaxRelayMessages"));
  EXPECT_EQ(pRelay->GetStatistics().uLongestQueue, 256u);
  pInterest = nullptr;
}
