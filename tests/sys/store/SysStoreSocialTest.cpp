// The social roles of the store service (rich presence, invitations, lobby
// chat, avatars) between clients of one service process, and the client's
// decoder of their messages against bad input.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreSocial.h"
#include "sys/store/SysStoreSocialWire.h"
#include "tests/support/StoreServiceProcess.h"
#include "tools/storeservice/StoreAvatarRole.h"

namespace {

// The clients of a test and every event each of them made.
struct SocialClients {
  // The pointers are not owned, so the clients must outlive this object. The two vectors run in
  // step: events[i] holds what clients[i] reported.
  std::vector<sys::StoreClient*> clients;
  std::vector<std::vector<sys::StoreEvent>> events;
  // The size comes from the member clients, not from the parameter, which has been moved from by
  // then. This works because clients is declared first and so is initialised first.
  explicit SocialClients(std::vector<sys::StoreClient*> all) : clients(std::move(all)), events(clients.size()) {}
  void Poll() {
    for (size_t i = 0; i < clients.size(); ++i) clients[i]->Poll(events[i]);
  }
  // Polls until the condition holds (at most 5 s).
  bool Until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the first poll, so one that already holds returns at once and
    // takes in no new events. A timeout only gives false, and it is up to the caller to assert on
    // it.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Gives copies in order of arrival. Where the result is a temporary, an event needed past that
  // expression has to be copied out of it.
  std::vector<sys::StoreEvent> Of(size_t uClient, int32_t iId) const {
    std::vector<sys::StoreEvent> found;
    for (const sys::StoreEvent& event : events[uClient])
      if (event.iId == iId) found.push_back(event);
    return found;
  }
};

// gtest builds a new fixture for each test, so every test has its own service object and two
// clients, and no lobby or presence carries over.
class SysStoreSocialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on both
    // connections.
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    ASSERT_TRUE(m_Ann.Connect(m_Service.GetSocket(), 0, "Ann", 5000));
    ASSERT_TRUE(m_Bob.Connect(m_Service.GetSocket(), 0, "Bob", 5000));
  }
  // A lobby Ann made, with Bob in it when bBobJoins.
  uint64_t AnnsLobby(SocialClients& all, bool bBobJoins) {
    // Ann has to be at index 0 of the passed set, since the event that answers uCall is looked for
    // in that list.
    const uint64_t uCall = m_Ann.CreateLobby(2, 4);
    uint64_t uLobby = 0;
    // The result of the wait is not looked at. If no matching event comes in time, uLobby stays 0,
    // which is what the callers check for.
    all.Until([&] {
      for (const sys::StoreEvent& e : all.Of(0, sys::kStoreCallback_LobbyCreated))
        if (e.uCall == uCall) uLobby = e.uLobby;
      return uLobby != 0 && m_Ann.FindLobby(uLobby) != nullptr;
    });
    if (bBobJoins) {
      m_Bob.JoinLobby(uLobby);
      // Waits for both views: Ann's record must show two members and Bob's client must know the
      // lobby, as the one does not imply the other.
      all.Until([&] {
        const sys::StoreLobbyRecord* pLobby = m_Ann.FindLobby(uLobby);
        return pLobby != nullptr && pLobby->members.size() == 2 && m_Bob.FindLobby(uLobby) != nullptr;
      });
    }
    return uLobby;
  }
  bool Send(sys::StoreClient& client, const sys::StoreWireWriter& message) { return client.SendMessage(message); }

  // Declared before the clients, so it is destroyed after both of them.
  test_support::StoreServiceProcess m_Service;
  sys::StoreClient m_Ann;
  sys::StoreClient m_Bob;
};

TEST_F(SysStoreSocialTest, RichPresenceIsSeenByFriendsAndByUsersWhoComeLater) {
  SocialClients all({&m_Ann, &m_Bob});
  ASSERT_TRUE(Send(m_Ann, sys::StoreWireWriter(sys::kStoreMsg_SetRichPresence).Text("status").Text("FrontendMenu")));
  ASSERT_TRUE(all.Until([&] { return m_Bob.GetSocial().GetFriendPresence(m_Ann.GetUserId(), "status") == "FrontendMenu"; }));
  ASSERT_EQ(all.Of(1, sys::kStoreCallback_FriendRichPresenceUpdate).size(), 1u);
  EXPECT_EQ(all.Of(1, sys::kStoreCallback_FriendRichPresenceUpdate)[0].uUser, m_Ann.GetUserId());
  EXPECT_TRUE(all.Of(0, sys::kStoreCallback_FriendRichPresenceUpdate).empty());  // not sent to its own user

  // This client connects after the status was set, so it can learn the value only from what the
  // service kept.
  sys::StoreClient cy;
  ASSERT_TRUE(cy.Connect(m_Service.GetSocket(), 0, "Cy", 5000));
  SocialClients later({&m_Ann, &m_Bob, &cy});
  ASSERT_TRUE(later.Until([&] { return cy.GetSocial().GetFriendPresence(m_Ann.GetUserId(), "status") == "FrontendMenu"; }));

  // An empty value takes the key away; a user who leaves takes all of it.
  ASSERT_TRUE(Send(m_Ann, sys::StoreWireWriter(sys::kStoreMsg_SetRichPresence).Text("level").Text("7")));
  ASSERT_TRUE(Send(m_Ann, sys::StoreWireWriter(sys::kStoreMsg_SetRichPresence).Text("status").Text("")));
  // Seeing "level" here first gives the last check its meaning: the key was there, so finding it
  // empty later shows that it was removed.
  ASSERT_TRUE(later.Until([&] { return m_Bob.GetSocial().GetFriendPresence(m_Ann.GetUserId(), "level") == "7"; }));
  ASSERT_TRUE(later.Until([&] { return cy.GetSocial().GetFriendPresence(m_Ann.GetUserId(), "status").empty(); }));
  // Read before Close, so the lookup afterwards does not depend on what a closed client reports.
  // The wait below still polls m_Ann, so Poll has to cope with a closed connection.
  const uint64_t uAnn = m_Ann.GetUserId();
  m_Ann.Close();
  EXPECT_TRUE(later.Until([&] { return m_Bob.GetSocial().GetFriendPresence(uAnn, "level").empty(); }));
}

TEST_F(SysStoreSocialTest, AnInvitationReachesTheInviteeAndItsAcceptanceComesBackAsAJoinRequest) {
  SocialClients all({&m_Ann, &m_Bob});
  const uint64_t uLobby = AnnsLobby(all, false);
  ASSERT_NE(uLobby, 0u);
  // Bob is no member: his invitation of Ann is dropped, his data request answered.
  ASSERT_TRUE(Send(m_Bob, sys::StoreWireWriter(sys::kStoreMsg_InviteToLobby).U64(uLobby).U64(m_Ann.GetUserId())));
  ASSERT_TRUE(Send(m_Bob, sys::StoreWireWriter(sys::kStoreMsg_RequestLobbyData).U64(uLobby)));
  ASSERT_TRUE(all.Until([&] { return !all.Of(1, sys::kStoreCallback_LobbyDataUpdate).empty(); }));
  ASSERT_NE(m_Bob.FindLobby(uLobby), nullptr);
  EXPECT_EQ(m_Bob.FindLobby(uLobby)->uOwner, m_Ann.GetUserId());
  // The log shows that the invitation did arrive and was refused, which a missing event alone
  // could not tell from one still on its way.
  EXPECT_TRUE(m_Service.WaitForLog("an invitation to lobby"));
  EXPECT_TRUE(all.Of(0, sys::kStoreCallback_LobbyInvite).empty());

  // An acceptance before any invitation changes nothing.
  ASSERT_TRUE(Send(m_Bob, sys::StoreWireWriter(sys::kStoreMsg_AcceptInvite).U64(0)));
  // This wait also fixes the order. Ann and Bob send on separate connections, so without it the
  // early acceptance could be handled after Ann's invitation and succeed.
  EXPECT_TRUE(m_Service.WaitForLog("an acceptance of no invitation"));

  ASSERT_TRUE(Send(m_Ann, sys::StoreWireWriter(sys::kStoreMsg_InviteToLobby).U64(uLobby).U64(m_Bob.GetUserId())));
  ASSERT_TRUE(all.Until([&] { return !all.Of(1, sys::kStoreCallback_LobbyInvite).empty(); }));
  EXPECT_EQ(all.Of(1, sys::kStoreCallback_LobbyInvite)[0].uUser, m_Ann.GetUserId());
  EXPECT_EQ(all.Of(1, sys::kStoreCallback_LobbyInvite)[0].uLobby, uLobby);
  // The message carries neither lobby nor inviter, only 0, so the ids in the join request must
  // come from the invitation before it.
  ASSERT_TRUE(Send(m_Bob, sys::StoreWireWriter(sys::kStoreMsg_AcceptInvite).U64(0)));
  ASSERT_TRUE(all.Until([&] { return !all.Of(1, sys::kStoreCallback_GameLobbyJoinRequested).empty(); }));
  const sys::StoreEvent join = all.Of(1, sys::kStoreCallback_GameLobbyJoinRequested)[0];
  EXPECT_EQ(join.uLobby, uLobby);
  EXPECT_EQ(join.uUser, m_Ann.GetUserId());
  // The request goes to the one who accepted, not to the inviter.
  EXPECT_EQ(all.Of(0, sys::kStoreCallback_GameLobbyJoinRequested).size(), 0u);
}

TEST_F(SysStoreSocialTest, ChatEntriesAreNumberedAndReachEveryMemberWithTheSendersId) {
  SocialClients all({&m_Ann, &m_Bob});
  const uint64_t uLobby = AnnsLobby(all, true);
  ASSERT_NE(uLobby, 0u);
  // The bound is inclusive: an entry of exactly this length is delivered, and one byte more is
  // refused.
  const std::string longest(sys::kStoreChatEntryMax, 'x');
  ASSERT_TRUE(Send(m_Ann, sys::StoreWireWriter(sys::kStoreMsg_SendLobbyChat).U64(uLobby).Text(longest)));
  // The explicit length keeps the zero byte, giving 3 bytes instead of 2, so an entry cut at its
  // terminator would fail the comparison below.
  ASSERT_TRUE(Send(m_Bob, sys::StoreWireWriter(sys::kStoreMsg_SendLobbyChat).U64(uLobby).Text(std::string("hi\0", 3))));
  // Past the bound the entry is dropped whole.
  ASSERT_TRUE(Send(m_Bob, sys::StoreWireWriter(sys::kStoreMsg_SendLobbyChat).U64(uLobby).Text(longest + "y")));
  ASSERT_TRUE(all.Until([&] {
    return all.Of(0, sys::kStoreCallback_LobbyChatMsg).size() == 2 && all.Of(1, sys::kStoreCallback_LobbyChatMsg).size() == 2;
  }));
  for (size_t uClient = 0; uClient < 2; ++uClient) {
    const std::vector<sys::StoreEvent> chat = all.Of(uClient, sys::kStoreCallback_LobbyChatMsg);
    EXPECT_EQ(chat[0].uValue, 0u);
    EXPECT_EQ(chat[0].uUser, m_Ann.GetUserId());
    EXPECT_EQ(chat[1].uValue, 1u);
    EXPECT_EQ(chat[1].uUser, m_Bob.GetUserId());
    EXPECT_EQ(chat[1].uLobby, uLobby);
  }
  std::string strEntry;
  uint64_t uSender = 0;
  // Each entry is read at the client that did not send it, so the text has been through the
  // service.
  ASSERT_TRUE(m_Bob.GetSocial().GetChatEntry(uLobby, 0, strEntry, uSender));
  EXPECT_EQ(strEntry, longest);
  EXPECT_EQ(uSender, m_Ann.GetUserId());
  ASSERT_TRUE(m_Ann.GetSocial().GetChatEntry(uLobby, 1, strEntry, uSender));
  EXPECT_EQ(strEntry, std::string("hi\0", 3));
  // Number 2 would be the next one, so its absence shows that the refused entry was not stored.
  EXPECT_FALSE(m_Ann.GetSocial().GetChatEntry(uLobby, 2, strEntry, uSender));
  EXPECT_TRUE(m_Service.WaitForLog("a malformed lobby chat entry"));
}

TEST_F(SysStoreSocialTest, AvatarsAreMadeFromTheUserIdInThreeSizes) {
  SocialClients all({&m_Ann, &m_Bob});
  for (const uint8_t uSize : {sys::kStoreAvatar_Small, sys::kStoreAvatar_Medium, sys::kStoreAvatar_Large}) {
    ASSERT_TRUE(Send(m_Ann, sys::StoreWireWriter(sys::kStoreMsg_RequestAvatar).U64(m_Bob.GetUserId()).U8(uSize)));
    // Marked before the next poll, so the answer cannot be taken in ahead of the mark.
    m_Ann.GetSocial().MarkAvatarAsked(m_Bob.GetUserId(), uSize);
    int32_t iHandle = 0;
    ASSERT_TRUE(all.Until([&] {
      bool bAsked = false;
      iHandle = m_Ann.GetSocial().GetAvatarHandle(m_Bob.GetUserId(), uSize, bAsked);
      return iHandle > 0;
    }));
    uint32_t uWidth = 0, uHeight = 0;
    ASSERT_TRUE(m_Ann.GetSocial().GetImageSize(iHandle, uWidth, uHeight));
    EXPECT_EQ(uWidth, sys::StoreAvatarEdge(uSize));
    EXPECT_EQ(uHeight, uWidth);
    // Four bytes per pixel: an edge of 32 gives 32 * 32 * 4 = 4096 bytes.
    std::vector<uint8_t> bytes(static_cast<size_t>(uWidth) * uHeight * 4);
    EXPECT_FALSE(m_Ann.GetSocial().GetImageRGBA(iHandle, bytes.data(), bytes.size() - 1));  // the size must agree
    ASSERT_TRUE(m_Ann.GetSocial().GetImageRGBA(iHandle, bytes.data(), bytes.size()));
    // The expected picture comes from the service's own generator, so this checks that the bytes
    // arrive unchanged and in order.
    EXPECT_EQ(bytes, tools::StoreAvatarRole::MakePicture(m_Bob.GetUserId(), uSize));
  }
  EXPECT_EQ(all.Of(0, sys::kStoreCallback_AvatarImageLoaded).size(), 3u);
  // Two users' pictures differ.
  EXPECT_NE(tools::StoreAvatarRole::MakePicture(m_Ann.GetUserId(), 1), tools::StoreAvatarRole::MakePicture(m_Bob.GetUserId(), 1));
}

// The decoder of the social messages, fed directly.
std::vector<uint8_t> AvatarPartBody(uint8_t uSize, uint16_t uEdge, uint32_t uOffset, size_t uCount) {
  // The user id is always 7, and one edge serves as both width and height. The size, edge, offset
  // and byte count are free, so a case can make them disagree.
  return sys::StoreWireWriter(sys::kStoreMsg_AvatarPart)
      .U64(7)
      .U8(uSize)
      .U16(uEdge)
      .U16(uEdge)
      .U32(uOffset)
      .Text(std::string(uCount, '\x11'))
      .Bytes();
}

TEST(SysStoreSocialDecoder, BadAvatarPartsAndChatEntriesLeaveNothingBehind) {
  // One decoder takes all the bodies in turn, so anything a bad part left behind would upset the
  // good picture for the same user and size at the end.
  sys::StoreSocial social;
  std::vector<sys::StoreEvent> events;
  const auto Feed = [&](const std::vector<uint8_t>& body) { return social.HandleMessage(body.data(), body.size(), events); };
  const size_t uSmall = 32 * 32 * 4;
  struct Case {
    const char* pszWhat;
    std::vector<uint8_t> body;
  };
  // The second case starts at offset 16 when 0 bytes have come, and the third brings 4097 bytes
  // for a picture of 4096.
  const Case cases[] = {
      {"an edge other than the size's", AvatarPartBody(0, 64, 0, 16)},
      {"a part that starts past what came", AvatarPartBody(0, 32, 16, 16)},
      {"more bytes than the picture has", AvatarPartBody(0, 32, 0, uSmall + 1)},
      {"a size past large", AvatarPartBody(3, 184, 0, 16)},
      {"an empty chat entry", sys::StoreWireWriter(sys::kStoreMsg_LobbyChatEntry).U64(1).U64(2).U32(0).Text("").Bytes()},
      {"a truncated invitation", sys::StoreWireWriter(sys::kStoreMsg_LobbyInvite).U64(1).Bytes()},
  };
  for (const Case& c : cases) EXPECT_FALSE(Feed(c.body)) << c.pszWhat;
  EXPECT_TRUE(events.empty());
  bool bAsked = false;
  EXPECT_EQ(social.GetAvatarHandle(7, 0, bAsked), 0);
  // A picture whose parts come in order is taken, in two parts as in one.
  ASSERT_TRUE(Feed(AvatarPartBody(0, 32, 0, uSmall / 2)));
  EXPECT_EQ(social.GetAvatarHandle(7, 0, bAsked), 0);
  // The offset equals what has already come, 2048 of 4096 bytes, so this part completes the
  // picture. Until then the handle stays 0.
  ASSERT_TRUE(Feed(AvatarPartBody(0, 32, static_cast<uint32_t>(uSmall / 2), uSmall / 2)));
  EXPECT_GT(social.GetAvatarHandle(7, 0, bAsked), 0);
  // One event for two parts: it is raised for the finished picture, not for each part.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].iId, sys::kStoreCallback_AvatarImageLoaded);
}

}  // namespace
