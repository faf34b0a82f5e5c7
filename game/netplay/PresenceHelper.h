// Rich presence: the presence mode shown to the platform's friends (its
// text goes to the primary gamer's platform presence), and the named values
// "GameState" and "SinglePlayerLevelNumber" sent through the platform
// layer. The mode starts as kPresenceModeMax (none): no text is sent until
// a mode is set. Main game thread only.
#pragma once

#include <cstdint>
#include <string>

namespace QebPlatform {
class Gamer;
}

namespace PresenceHelper {

// 0 "Idle", 1 "FrontendMenu", 2 "FrontendVersus", 3 "LocalDeathmatch", 4
// "OnlineMatch", 5 "OnlineRankedMatch", 6 "SinglePlayerCampaign", 7
// "SinglePlayerChallenge", 8 "SinglePlayerTraining", 9 "SinglePlayerBonus".
inline constexpr uint32_t kPresenceModeMax = 10;
// The text of a mode; null from kPresenceModeMax on.
const char* GetPresenceModeText(uint32_t uMode);

// Stores the mode; one above 9 is reported ("Mode < kPresenceModeMax") and
// stored all the same, and then nothing is sent.
void SetPresenceMode(uint32_t uMode);
uint32_t GetPresenceMode();
// Passes the stored mode's text to the gamer (a fault for an invalid one);
// nothing while the mode is kPresenceModeMax or above.
void UpdatePresence(const QebPlatform::Gamer& gamer);
// Presence texts passed so far.
uint32_t GetUpdateCount();
// "GameState": 0 "Winning", 1 "Losing", 2 "Drawing" (the caller keeps to
// the range).
void SetGameState(uint32_t uIndex);
// "SinglePlayerLevelNumber", in decimal.
void SetLevelNumber(int32_t iLevel);
// The value last sent for a named value ("" when none was).
std::string GetSentValue(const char* pszName);
// Back to no mode and no values (a new session, tests).
void Reset();

}  // namespace PresenceHelper
