// The game's platform stack on a test's store service, with friends on
// devices of their own (test_support::StoreFriendProcess): hosting a store
// lobby through the game's finder, watching its advert from another store
// user, and waiting on the other programs by the clock while the platform
// and the lobby service run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformFinder.h"
#include "sys/store/SysStoreClient.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/support/PlatformPump.h"

namespace store_lobby {

// Pumps as the logic tick does (the lobby service, then the platform) until
// the condition holds, for at most that many seconds of the clock (stretched
// by the machine's load: the other devices are other programs, which a
// loaded machine runs slower; the ceiling only stops a wait that hung).
// Without bLobbyService only the platform is pumped (a test that runs the
// lobby service on a clock of its own).
inline bool TickFor(const std::function<bool()>& condition, double fSeconds, bool bLobbyService = true) {
  const double dCeiling = fSeconds * shelltest::CurrentLoadFactor();
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(dCeiling * 1000));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return condition();
    NetSetup* pSetup = bLobbyService ? NetSetup::GetInstance() : nullptr;
    if (pSetup != nullptr) pSetup->LogicalUpdate(1.0f / 60.0f);
    Platform::Pump(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Pumps as TickFor does for that many logic ticks, the platform's pump
// thread making a whole pass after each, and calls watch before every tick
// and after the last: a hold that shows nothing more happens on this
// device, where what must not happen is decided by a tick of the flow or a
// pass of the platform (the flow's own deadlines run on the clock: a hold
// for those is TickFor's). Counted in ticks, a loaded machine holds as many
// as a quiet one, and a quiet one no longer than they take. False when the
// pump thread stopped making passes.
inline bool HoldForTicks(uint32_t uTicks, bool bLobbyService = true,
                         const std::function<void()>& watch = {}) {
  for (uint32_t i = 0; i < uTicks; ++i) {
    if (watch) watch();
    NetSetup* pSetup = bLobbyService ? NetSetup::GetInstance() : nullptr;
    if (pSetup != nullptr) pSetup->LogicalUpdate(1.0f / 60.0f);
    Platform::Pump(false);
    if (!test_support::AwaitPlatformPass()) return false;
  }
  if (watch) watch();
  return true;
}

// A public finder request for four players.
inline QebPlatform::Docket FinderRequest(const char* pszForm) {
  QebPlatform::Docket request = Platform::GetMatronRef().CreateDocket(pszForm);
  request.SetSint32("PubSlots", 4);
  request.SetSint32("PriSlots", 0);
  request.SetSint32("MinSlots", 2);
  request.SetSint32("MaxSlots", 6);
  request.SetString("Mode", "Public");
  return request;
}

// A store lobby this device hosts through the game's finder, joined by the
// gamers and running; its id (0 when it did not run). With bLobbyService
// false the lobby service does not run meanwhile (so it has not rewritten
// the finder's advert yet).
inline uint64_t HostLobby(const std::vector<QebPlatform::Gamer>& gamers, bool bLobbyService = true) {
  Platform::StartFinder(gamers, FinderRequest("FinderAnnounceReq"));
  const QebPlatform::Finder finder = Platform::GetFinder();
  if (!TickFor([&finder] { return !finder.GetMatches().empty(); }, 30.0, bLobbyService)) return 0;
  Platform::JoinMatch(finder.GetMatches()[0]);
  if (!TickFor([] { return Platform::GetConfab().GetResult() == QebPlatform::kResult_Running; }, 30.0, bLobbyService) ||
      !TickFor([] { return !Platform::GetConfab().GetRivals().empty(); }, 30.0, bLobbyService))
    return 0;
  return finder.GetMatches()[0].GetImpl()->GetCode();
}

// The one rival of the confab that plays elsewhere (0 when none or more).
inline uint64_t FriendOf(const QebPlatform::Confab& confab) {
  uint64_t uFriend = 0;
  for (const QebPlatform::Rival& rival : confab.GetRivals()) {
    if (!rival.IsLocal()) uFriend = uFriend == 0 ? rival.GetCode() : ~0ull;
  }
  return uFriend == ~0ull ? 0 : uFriend;
}

// Whether another store user's search finds a lobby (bFound) or none
// within 30 s, the platform (not the lobby service) running meanwhile.
inline bool AdvertSeen(sys::StoreClient& other, bool bFound) {
  std::vector<sys::StoreEvent> events;
  return TickFor(
      [&] {
        other.RequestLobbyList();
        for (int i = 0; i < 20; ++i) other.Poll(events);
        return !other.GetFoundLobbies().empty() == bFound;
      },
      30.0, false);
}

// A store lobby another store user made and is in, where no device runs a
// confab: a device joining it waits for a master that never answers. Its
// id (0 when it was not made within 10 s).
inline uint64_t BareLobby(sys::StoreClient& other) {
  const uint64_t uCall = other.CreateLobby(2, 4);
  uint64_t uLobby = 0;
  std::vector<sys::StoreEvent> events;
  TickFor(
      [&] {
        other.Poll(events);
        for (const sys::StoreEvent& event : events)
          if (event.iId == sys::kStoreCallback_LobbyCreated && event.uCall == uCall && event.uValue == 1)
            uLobby = event.uLobby;
        return uLobby != 0;
      },
      10.0, false);
  return uLobby;
}

}  // namespace store_lobby
