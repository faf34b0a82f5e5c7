// Online presence: what the platform shows others about the player (a game
// state key, a presence mode, the level being played).
//
// Least form: it keeps the values last set, for the game and its tests to
// read back, and publishes nothing: no platform presence service exists yet.
#pragma once

#include <cstdint>
#include <string>

namespace QebPlatform {
class Gamer;
}

namespace PresenceHelper {

void SetPresenceKey(const char* pszKey, const char* pszValue);
// The value last set for the key; empty when none was.
std::string GetPresenceKey(const char* pszKey);
void SetPresenceMode(uint32_t uMode, const char* pszModeName);
uint32_t GetPresenceMode();
const std::string& GetPresenceModeName();
void SetLevelNumber(uint32_t uLevel);
uint32_t GetLevelNumber();
// Publishes the values for the gamer; counts the requests.
void UpdatePresence(const QebPlatform::Gamer& gamer);
uint32_t GetUpdateCount();
// Forgets every value (a new session, tests).
void Reset();

}  // namespace PresenceHelper
