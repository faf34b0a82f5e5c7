// The game's handle of a joinable match (a lobby): the session it names and
// the local gamer an invitation to it was for. A match is found by a finder
// or built from an accepted invitation's lobby page, and handed to a new
// confab to be joined.
#pragma once

#include <cstdint>

namespace QebPlatform {

class Docket;

class Match {
 public:
  Match() = default;  // an empty match
  // The match of an open session (0: an empty match).
  static Match FromSession(uint64_t uConfabCode, uint64_t uInvitedGamerCode = 0);
  // From a lobby page: its Uint64 "ConfabCode" and the pages
  // "TargetMatchData" and "AppletMatchData", with the invited gamer's code.
  // A page without all three (or a code of 0) gives an empty match.
  static Match FromPage(const Docket& page, uint64_t uInvitedGamerCode);

  bool IsValid() const { return m_uConfabCode != 0; }
  uint64_t GetConfabCode() const { return m_uConfabCode; }
  uint64_t GetInvitedGamerCode() const { return m_uInvitedGamerCode; }
  bool operator==(const Match& other) const = default;

 private:
  uint64_t m_uConfabCode = 0;
  uint64_t m_uInvitedGamerCode = 0;
};

}  // namespace QebPlatform
