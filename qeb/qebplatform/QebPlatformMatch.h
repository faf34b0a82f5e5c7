// The game's handle of a match: one online game that can be joined. A
// finder lists the matches it found (or announced); an answer page the game
// received (an accepted invitation's lobby) gives one through Create. The
// game hands a match to a new confab to join it.
#pragma once

#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformMatchImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"

namespace QebPlatform {

class Match : public TypedHandle<MatchImpl, kClassId_Match> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Match() = default;

  // A new match from the page's Uint64 "ConfabCode", DataPage
  // "TargetMatchData", DataPage "AppletMatchData" and Uint64
  // "InvitedGamerCode" (each must be there; a missing one is reported and
  // left empty). An empty docket gives an empty match.
  static Match Create(const Docket& page);

  // The data the game attached to the match; an empty docket for an empty
  // handle.
  Docket GetAppletMatchData() const;
};

}  // namespace QebPlatform
