// The matchmaking layer under the platform's confabs and rivals: a session
// is a joinable match (a lobby): its members, in joining order, with their
// voice routing; whether it roams (lives on when its host leaves) and is
// locked against joiners. Invitations name a session and the local gamer
// who accepted them. (Finding and announcing matches goes through the
// store service's lobbies instead.)
//
// Sessions live in this process: the ones a confab joins are those a test
// or this program made, and an invitation is one this program (or a test
// standing in for a friend) posted. With MatchmakingSettings::bRunning
// false every operation fails as it would without a service. Every
// function is thread-safe; none blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sys {

constexpr uint32_t kMaxSessionMembers = 8;

struct MatchmakingSettings {
  bool bRunning = true;  // false: no session opens, no search runs, no invitation comes
};
void SetMatchmakingSettings(const MatchmakingSettings& settings);
MatchmakingSettings GetMatchmakingSettings();
// Forgets every session, search and invitation; the settings stay.
void ResetMatchmaking();

// One member of a session and its voice routing.
struct SessionMember {
  uint64_t uGamerCode = 0;
  std::string strName;
  bool bLocal = true;          // plays on this machine
  bool bVoiceEnabled = false;  // its voice was wired in
  uint32_t auVoiceSlots[2] = {0, 0};
  uint32_t uMicMode = 0;
  float afVoiceLevels[2] = {0.0f, 0.0f};
  bool bSpeakers = false;       // its voice is played on the speakers
  bool bTalking = false;        // its microphone is open
  bool bPlatformMuted = false;  // the platform's own mute list holds it
};

// -- Sessions --------------------------------------------------------------------
// A new open session with room for uMaxMembers (1 to kMaxSessionMembers,
// clamped); 0 when the service is not running.
uint64_t CreateSession(uint32_t uMaxMembers);
bool IsSessionOpen(uint64_t uSession);
// What a join answers.
enum JoinResult : int32_t {
  kJoin_Joined = 0,
  kJoin_NoSession,  // no such session, or it closed, or no service
  kJoin_Locked,     // locked against new members
  kJoin_Full,
};
// Adds the gamer as the session's newest member (a member joining again is
// kept where it is and answers kJoin_Joined). The membership's generation
// grows with every change.
JoinResult JoinSession(uint64_t uSession, uint64_t uGamerCode, const std::string& strName, bool bLocal);
// Removes the member; a session whose last member left closes, and so does
// one whose first member (its host) left unless it roams. Its headset
// routes go with it.
void LeaveSession(uint64_t uSession, uint64_t uGamerCode);
// Ends the session: every member leaves, it is advertised no more.
void CloseSession(uint64_t uSession);
// 0 for a session that does not exist.
uint32_t GetSessionGeneration(uint64_t uSession);
std::vector<SessionMember> GetSessionMembers(uint64_t uSession);
bool FindSessionMember(uint64_t uSession, uint64_t uGamerCode, SessionMember& member);
void SetSessionRoam(uint64_t uSession, bool bRoam);
bool IsSessionRoaming(uint64_t uSession);
void SetSessionLocked(uint64_t uSession, bool bLocked);
bool IsSessionLocked(uint64_t uSession);

// -- Voice (nothing for a gamer who is not a member) ----------------------------------
void EnableMemberVoice(uint64_t uSession, uint64_t uGamerCode, uint32_t uSlotA, uint32_t uSlotB);
void SetMemberMicMode(uint64_t uSession, uint64_t uGamerCode, uint32_t uMode);
void SetMemberVoiceLevels(uint64_t uSession, uint64_t uGamerCode, float fFirst, float fSecond);
void SetMemberSpeakers(uint64_t uSession, uint64_t uGamerCode, bool bOn);
// Opens or closes the member's microphone; true when that changed it.
bool SetMemberTalking(uint64_t uSession, uint64_t uGamerCode, bool bTalking);
// The platform's own mute list (set by the platform's overlay; tests).
void SetMemberPlatformMuted(uint64_t uSession, uint64_t uGamerCode, bool bMuted);
// Whether the target hears the source through its headset.
void SetHeadsetRoute(uint64_t uSession, uint64_t uSourceCode, uint64_t uTargetCode, bool bOn);
bool IsHeadsetRouted(uint64_t uSession, uint64_t uSourceCode, uint64_t uTargetCode);

// -- Adverts ------------------------------------------------------------------------------
// Whether this device's lobby may be advertised (the game stops advertising
// while its match runs); true at start.
void SetAdvertsAllowed(bool bAllowed);
bool AreAdvertsAllowed();

// -- Invitations ----------------------------------------------------------------------
struct SessionInvite {
  uint64_t uGamerCode = 0;    // the local gamer who accepted it
  uint64_t uSessionCode = 0;  // the session to join
};
// An accepted invitation, kept (at most 16, the newest dropped beyond) until
// the platform hands it to the game; ignored when not running.
void PostInvite(const SessionInvite& invite);
bool TakeInvite(SessionInvite& invite);
uint32_t GetQueuedInviteCount();

}  // namespace sys
