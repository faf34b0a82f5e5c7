// The loopback matchmaking service: who may join a session, when a session
// ends, the voice routes of its members and the queue
// of accepted invitations.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sys/matchmaking/SysMatchmaking.h"

namespace {

struct SysMatchmakingFixture : ::testing::Test {
  void SetUp() override {
    sys::SetMatchmakingSettings({});
    sys::ResetMatchmaking();
  }
  void TearDown() override {
    sys::SetMatchmakingSettings({});
    sys::ResetMatchmaking();
  }
};

std::vector<uint64_t> MemberCodes(uint64_t uSession) {
  std::vector<uint64_t> codes;
  for (const sys::SessionMember& member : sys::GetSessionMembers(uSession))
    codes.push_back(member.uGamerCode);
  return codes;
}

TEST_F(SysMatchmakingFixture, AJoinIsRefusedByALockedFullClosedOrUnknownSession) {
  struct Row {
    const char* pszCase;
    uint32_t uRoom;
    bool bLock;
    bool bClose;
    bool bUnknown;
    sys::JoinResult eExpected;
  } const kRows[] = {
      {"room", 3, false, false, false, sys::kJoin_Joined},
      {"full", 2, false, false, false, sys::kJoin_Full},
      {"locked", 3, true, false, false, sys::kJoin_Locked},
      {"closed", 3, false, true, false, sys::kJoin_NoSession},
      {"unknown", 3, false, false, true, sys::kJoin_NoSession},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    const uint64_t uSession = sys::CreateSession(row.uRoom);
    ASSERT_NE(uSession, 0u);
    ASSERT_EQ(sys::JoinSession(uSession, 1, "Host", true), sys::kJoin_Joined);
    ASSERT_EQ(sys::JoinSession(uSession, 2, "Friend", false), sys::kJoin_Joined);
    if (row.bLock) sys::SetSessionLocked(uSession, true);
    if (row.bClose) sys::CloseSession(uSession);
    const uint32_t uGeneration = sys::GetSessionGeneration(uSession);
    EXPECT_EQ(sys::JoinSession(row.bUnknown ? uSession + 1000 : uSession, 3, "Late", false), row.eExpected);
    // Only a join changes the membership.
    EXPECT_EQ(sys::GetSessionGeneration(uSession) != uGeneration, row.eExpected == sys::kJoin_Joined);
    // A member joining again keeps its place, even in a locked session.
    if (!row.bClose) {
      EXPECT_EQ(sys::JoinSession(uSession, 2, "Friend", false), sys::kJoin_Joined);
    }
  }
}

TEST_F(SysMatchmakingFixture, TheHostLeavingEndsTheSessionUnlessItRoams) {
  for (const bool bRoam : {false, true}) {
    SCOPED_TRACE(bRoam);
    const uint64_t uSession = sys::CreateSession(4);
    for (uint64_t uCode : {11u, 12u, 13u}) sys::JoinSession(uSession, uCode, "", uCode == 11);
    sys::SetHeadsetRoute(uSession, 12, 13, true);
    sys::SetHeadsetRoute(uSession, 11, 12, true);
    sys::SetSessionRoam(uSession, bRoam);
    // A member who is not the host leaves alone, and its routes with it.
    sys::LeaveSession(uSession, 13);
    EXPECT_EQ(MemberCodes(uSession), (std::vector<uint64_t>{11, 12}));
    EXPECT_FALSE(sys::IsHeadsetRouted(uSession, 12, 13));
    EXPECT_TRUE(sys::IsHeadsetRouted(uSession, 11, 12));
    sys::LeaveSession(uSession, 11);
    EXPECT_EQ(sys::IsSessionOpen(uSession), bRoam);
    EXPECT_EQ(MemberCodes(uSession), bRoam ? std::vector<uint64_t>{12} : std::vector<uint64_t>{});
    // The last member leaving ends it in any case.
    sys::LeaveSession(uSession, 12);
    EXPECT_FALSE(sys::IsSessionOpen(uSession));
  }
}

TEST_F(SysMatchmakingFixture, VoiceSettingsReachOnlyMembersAndTalkingReportsChanges) {
  const uint64_t uSession = sys::CreateSession(4);
  sys::JoinSession(uSession, 1, "Me", true);
  sys::JoinSession(uSession, 2, "You", false);
  sys::EnableMemberVoice(uSession, 1, 0, 0);
  sys::SetMemberMicMode(uSession, 1, 2);
  sys::SetMemberVoiceLevels(uSession, 1, 0.8f, 500.0f);
  sys::SetMemberSpeakers(uSession, 2, true);
  sys::SetHeadsetRoute(uSession, 1, 2, true);
  sys::SetHeadsetRoute(uSession, 1, 99, true);  // not a member: no route
  EXPECT_TRUE(sys::SetMemberTalking(uSession, 1, true));
  EXPECT_FALSE(sys::SetMemberTalking(uSession, 1, true));
  EXPECT_FALSE(sys::SetMemberTalking(uSession, 99, true));
  sys::SessionMember me;
  ASSERT_TRUE(sys::FindSessionMember(uSession, 1, me));
  EXPECT_TRUE(me.bVoiceEnabled);
  EXPECT_EQ(me.uMicMode, 2u);
  EXPECT_EQ(me.afVoiceLevels[1], 500.0f);
  EXPECT_TRUE(me.bTalking);
  EXPECT_TRUE(sys::IsHeadsetRouted(uSession, 1, 2));
  EXPECT_FALSE(sys::IsHeadsetRouted(uSession, 1, 99));
  EXPECT_FALSE(sys::IsHeadsetRouted(uSession, 2, 1));
}

TEST_F(SysMatchmakingFixture, InvitationsQueueInOrderUpToSixteen) {
  for (uint64_t i = 1; i <= 20; ++i) sys::PostInvite({i, 100 + i});
  EXPECT_EQ(sys::GetQueuedInviteCount(), 16u);
  sys::SessionInvite invite;
  ASSERT_TRUE(sys::TakeInvite(invite));
  EXPECT_EQ(invite.uGamerCode, 1u);
  EXPECT_EQ(invite.uSessionCode, 101u);
  EXPECT_EQ(sys::GetQueuedInviteCount(), 15u);
}

TEST_F(SysMatchmakingFixture, WithoutAServiceNothingOpensOrArrives) {
  const uint64_t uEarlier = sys::CreateSession(4);
  sys::SetMatchmakingSettings({false});
  EXPECT_EQ(sys::CreateSession(4), 0u);
  EXPECT_EQ(sys::JoinSession(uEarlier, 1, "", true), sys::kJoin_NoSession);
  sys::PostInvite({1, uEarlier});
  EXPECT_EQ(sys::GetQueuedInviteCount(), 0u);
}

}  // namespace
