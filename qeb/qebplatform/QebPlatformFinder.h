// The game's handle of a finder: the method that announces the game's own
// match or discovers others through the target (see FinderImpl). The
// request is a page of a finder form ("FinderAnnounceReq" publishes a
// match; "FinderDiscoverReq" and "FinderTrueMatchReq" search); the target
// reads its fields, the finder itself only "AllowForeverSearching".
//
// Copies share the one finder. Main thread only.
#pragma once

#include <vector>

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFinderImpl.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformMatch.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformResult.h"

namespace QebPlatform {

class Portal;

class Finder : public TypedHandle<FinderImpl, kClassId_Finder> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Finder() = default;

  // Replaces this handle's finder by a new one on the portal, for the
  // gamers and the request, and starts it; the request docket is taken
  // (it is empty afterwards).
  void Create(const Portal& portal, const std::vector<Gamer>& gamers, Docket& request);
  // Asks the finder to stop; nothing for an empty handle.
  void Stop();
  // kResult_Success for an empty handle.
  Result GetResult() const;
  // The current matches in list order; none for an empty handle.
  std::vector<Match> GetMatches() const;
};

}  // namespace QebPlatform
