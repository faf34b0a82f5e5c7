/*
 * Keeps sessions, their members and voice routes, an advert flag and a queue of accepted
 * invitations in one process-wide record behind a single mutex. Each exported function takes that
 * mutex once, directly or through WithMember, finds its session by code and works on the entry in
 * place. The mutex is not recursive, so exported functions must not call each other while holding
 * it; FindSession, FindMember and EndSession expect it to be held already. Callers get copies,
 * never pointers into the record. A session that ends stays in the map, closed and empty, until
 * ResetMatchmaking, so its generation can still be read.
 */
#include "sys/matchmaking/SysMatchmaking.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>

namespace sys {

namespace {

constexpr size_t kMaxQueuedInvites = 16;
// Session codes look like the store's lobby ids.
constexpr uint64_t kFirstSessionCode = 0x0186000000000001ull;

struct Session {
  uint32_t uMaxMembers = 1;
  bool bOpen = true;
  bool bRoam = false;
  bool bLocked = false;
  // Starts at 1 because GetSessionGeneration answers 0 for an unknown code. Joins, leaves and an
  // ending that clears something raise it; voice settings, routes and the session flags do not.
  uint32_t uGeneration = 1;
  // Joining order matters: the front member is the host, which LeaveSession relies on.
  std::vector<SessionMember> members;
  // Each pair is one direction: {A, B} lets B hear A and says nothing about A hearing B.
  std::set<std::pair<uint64_t, uint64_t>> routes;  // {source, target}
};

// The lock guards every other field here.
struct Service {
  std::mutex lock;
  MatchmakingSettings settings;
  uint64_t uNextSession = kFirstSessionCode;
  bool bAdvertsAllowed = true;
  std::map<uint64_t, Session> sessions;
  std::deque<SessionInvite> invites;
};

// Built on the first call, which C++ makes thread-safe, so it does not depend on the order in
// which other statics are initialised.
Service& TheService() {
  static Service s_Service;
  return s_Service;
}

// The pointer is good only while the lock is held, since ResetMatchmaking erases the entries.
Session* FindSession(Service& service, uint64_t uSession) {
  const auto it = service.sessions.find(uSession);
  return it == service.sessions.end() ? nullptr : &it->second;
}

// Takes null so that the result of FindSession can be passed straight in. Adding or erasing a
// member can invalidate the returned pointer.
SessionMember* FindMember(Session* pSession, uint64_t uGamerCode) {
  if (pSession == nullptr) return nullptr;
  for (SessionMember& member : pSession->members)
    if (member.uGamerCode == uGamerCode) return &member;
  return nullptr;
}

// Raises the generation only when there is something to clear, so closing twice counts once.
// Example: a new session is at 1, two joins make it 3, the host leaving makes it 4, and ending it
// with the other member still inside makes it 5.
void EndSession(Session& session) {
  if (!session.members.empty() || !session.routes.empty()) ++session.uGeneration;
  session.bOpen = false;
  session.members.clear();
  session.routes.clear();
}

// Runs fn on the member under the lock; nothing when it is not one.
template <class Fn>
void WithMember(uint64_t uSession, uint64_t uGamerCode, Fn fn) {
  // fn runs with the lock held, so it must stay short and must not call an exported function of
  // this layer, which would deadlock.
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  if (SessionMember* pMember = FindMember(FindSession(service, uSession), uGamerCode)) fn(*pMember);
}

}  // namespace

void SetMatchmakingSettings(const MatchmakingSettings& settings) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  service.settings = settings;
}

MatchmakingSettings GetMatchmakingSettings() {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  return service.settings;
}

void ResetMatchmaking() {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  // uNextSession is left alone, so a code handed out before the reset never names a later session.
  service.sessions.clear();
  service.invites.clear();
  service.bAdvertsAllowed = true;
}

uint64_t CreateSession(uint32_t uMaxMembers) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  if (!service.settings.bRunning) return 0;
  const uint64_t uCode = service.uNextSession++;
  Session& session = service.sessions[uCode];
  // A request for 0 gives room for 1 member, and one for 20 gives room for 8.
  session.uMaxMembers = std::clamp<uint32_t>(uMaxMembers, 1, kMaxSessionMembers);
  return uCode;
}

bool IsSessionOpen(uint64_t uSession) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  const Session* pSession = FindSession(service, uSession);
  return pSession != nullptr && pSession->bOpen;
}

JoinResult JoinSession(uint64_t uSession, uint64_t uGamerCode, const std::string& strName, bool bLocal) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  Session* pSession = FindSession(service, uSession);
  if (!service.settings.bRunning || pSession == nullptr || !pSession->bOpen) return kJoin_NoSession;
  // Tested before the lock and the size, so a member joining again succeeds even when the session
  // is locked or full. Its stored name and bLocal stay as they were.
  if (FindMember(pSession, uGamerCode) != nullptr) return kJoin_Joined;
  if (pSession->bLocked) return kJoin_Locked;
  if (pSession->members.size() >= pSession->uMaxMembers) return kJoin_Full;
  SessionMember member;
  member.uGamerCode = uGamerCode;
  member.strName = strName;
  member.bLocal = bLocal;
  pSession->members.push_back(member);
  ++pSession->uGeneration;
  return kJoin_Joined;
}

void LeaveSession(uint64_t uSession, uint64_t uGamerCode) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  Session* pSession = FindSession(service, uSession);
  if (pSession == nullptr) return;
  std::vector<SessionMember>& members = pSession->members;
  const auto it = std::find_if(members.begin(), members.end(),
                               [uGamerCode](const SessionMember& m) { return m.uGamerCode == uGamerCode; });
  if (it == members.end()) return;
  // Must be read before the erase, which invalidates the iterator and moves the next member to the
  // front. In a roaming session that member is the host from then on.
  const bool bHost = it == members.begin();
  members.erase(it);
  // Drops routes in both directions, so a gamer who comes back starts with none.
  std::erase_if(pSession->routes, [uGamerCode](const std::pair<uint64_t, uint64_t>& route) {
    return route.first == uGamerCode || route.second == uGamerCode;
  });
  ++pSession->uGeneration;
  // An empty session ends even when it roams; roaming only covers the host leaving others behind.
  if (members.empty() || (bHost && !pSession->bRoam)) EndSession(*pSession);
}

void CloseSession(uint64_t uSession) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  if (Session* pSession = FindSession(service, uSession)) EndSession(*pSession);
}

uint32_t GetSessionGeneration(uint64_t uSession) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  const Session* pSession = FindSession(service, uSession);
  return pSession ? pSession->uGeneration : 0;
}

std::vector<SessionMember> GetSessionMembers(uint64_t uSession) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  const Session* pSession = FindSession(service, uSession);
  return pSession ? pSession->members : std::vector<SessionMember>();
}

// The output is written only when the gamer is found; otherwise it keeps what the caller had in
// it.
bool FindSessionMember(uint64_t uSession, uint64_t uGamerCode, SessionMember& member) {
  bool bFound = false;
  WithMember(uSession, uGamerCode, [&](SessionMember& m) {
    member = m;
    bFound = true;
  });
  return bFound;
}

// Generates a setter and getter pair for one flag. The setter does nothing on an unknown or closed
// session, while the getter still reads the last value of a closed one, since EndSession leaves
// the flags alone.
#define SYS_SESSION_FLAG(SETTER, GETTER, FIELD)                           \
  void SETTER(uint64_t uSession, bool bValue) {                           \
    Service& service = TheService();                                      \
    const std::lock_guard<std::mutex> guard(service.lock);                \
    Session* pSession = FindSession(service, uSession);                   \
    if (pSession != nullptr && pSession->bOpen) pSession->FIELD = bValue; \
  }                                                                       \
  bool GETTER(uint64_t uSession) {                                        \
    Service& service = TheService();                                      \
    const std::lock_guard<std::mutex> guard(service.lock);                \
    const Session* pSession = FindSession(service, uSession);             \
    return pSession != nullptr && pSession->FIELD;                        \
  }
SYS_SESSION_FLAG(SetSessionRoam, IsSessionRoaming, bRoam)
SYS_SESSION_FLAG(SetSessionLocked, IsSessionLocked, bLocked)
#undef SYS_SESSION_FLAG

void EnableMemberVoice(uint64_t uSession, uint64_t uGamerCode, uint32_t uSlotA, uint32_t uSlotB) {
  // A second call just replaces the slots. The enabled flag goes back to false only by leaving and
  // joining again, which stores a fresh member.
  WithMember(uSession, uGamerCode, [&](SessionMember& m) {
    m.bVoiceEnabled = true;
    m.auVoiceSlots[0] = uSlotA;
    m.auVoiceSlots[1] = uSlotB;
  });
}

void SetMemberMicMode(uint64_t uSession, uint64_t uGamerCode, uint32_t uMode) {
  WithMember(uSession, uGamerCode, [&](SessionMember& m) { m.uMicMode = uMode; });
}

void SetMemberVoiceLevels(uint64_t uSession, uint64_t uGamerCode, float fFirst, float fSecond) {
  WithMember(uSession, uGamerCode, [&](SessionMember& m) {
    m.afVoiceLevels[0] = fFirst;
    m.afVoiceLevels[1] = fSecond;
  });
}

void SetMemberSpeakers(uint64_t uSession, uint64_t uGamerCode, bool bOn) {
  WithMember(uSession, uGamerCode, [&](SessionMember& m) { m.bSpeakers = bOn; });
}

bool SetMemberTalking(uint64_t uSession, uint64_t uGamerCode, bool bTalking) {
  // Stays false when the gamer is not a member, the same answer as for no change.
  bool bChanged = false;
  WithMember(uSession, uGamerCode, [&](SessionMember& m) {
    bChanged = m.bTalking != bTalking;
    m.bTalking = bTalking;
  });
  return bChanged;
}

void SetMemberPlatformMuted(uint64_t uSession, uint64_t uGamerCode, bool bMuted) {
  WithMember(uSession, uGamerCode, [&](SessionMember& m) { m.bPlatformMuted = bMuted; });
}

void SetHeadsetRoute(uint64_t uSession, uint64_t uSourceCode, uint64_t uTargetCode, bool bOn) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  Session* pSession = FindSession(service, uSession);
  // Both ends must be members, for switching off as well. Passing this test also proves pSession
  // is not null for the lines below.
  if (FindMember(pSession, uSourceCode) == nullptr || FindMember(pSession, uTargetCode) == nullptr) return;
  if (bOn)
    pSession->routes.insert({uSourceCode, uTargetCode});
  else
    pSession->routes.erase({uSourceCode, uTargetCode});
}

bool IsHeadsetRouted(uint64_t uSession, uint64_t uSourceCode, uint64_t uTargetCode) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  const Session* pSession = FindSession(service, uSession);
  return pSession != nullptr && pSession->routes.count({uSourceCode, uTargetCode}) != 0;
}

void SetAdvertsAllowed(bool bAllowed) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  service.bAdvertsAllowed = bAllowed;
}

bool AreAdvertsAllowed() {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  return service.bAdvertsAllowed;
}

void PostInvite(const SessionInvite& invite) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  // A full queue keeps its older entries, so with 16 waiting the 17th is lost without notice to
  // the caller.
  if (!service.settings.bRunning || service.invites.size() >= kMaxQueuedInvites) return;
  service.invites.push_back(invite);
}

bool TakeInvite(SessionInvite& invite) {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  // Invitations come out oldest first, and the output is left untouched when there is none.
  if (service.invites.empty()) return false;
  invite = service.invites.front();
  service.invites.pop_front();
  return true;
}

uint32_t GetQueuedInviteCount() {
  Service& service = TheService();
  const std::lock_guard<std::mutex> guard(service.lock);
  return static_cast<uint32_t>(service.invites.size());
}

}  // namespace sys
