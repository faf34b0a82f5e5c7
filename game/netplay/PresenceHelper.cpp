/*
 * Keeps one process-wide record of the presence mode, the count of texts passed on and the last
 * named values sent. Setting a mode only stores it; the text reaches a gamer when UpdatePresence
 * is next called. Named values go out at once through the platform layer.
 */
#include "game/netplay/PresenceHelper.h"

#include <cstdio>
#include <map>

#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssert.h"

namespace PresenceHelper {
namespace {

// Indexed by mode, so the order must match the numbering in the header.
constexpr const char* kPresenceModeTexts[kPresenceModeMax] = {
    "Idle",         "FrontendMenu",         "FrontendVersus",        "LocalDeathmatch",      "OnlineMatch",
    "OnlineRankedMatch", "SinglePlayerCampaign", "SinglePlayerChallenge", "SinglePlayerTraining", "SinglePlayerBonus"};
constexpr const char* kGameStateTexts[] = {"Winning", "Losing", "Drawing"};

struct PresenceHelperState {
  uint32_t uMode = kPresenceModeMax;
  uint32_t uUpdates = 0;
  std::map<std::string, std::string> sent;
};
PresenceHelperState& PresenceHelperGlobal() {
  static PresenceHelperState s_State;
  return s_State;
}

// The value is recorded whether or not the platform takes it, so GetSentValue tells what was sent,
// not what was accepted.
void PresenceSendValue(const char* pszName, const std::string& strValue) {
  PresenceHelperGlobal().sent[pszName] = strValue;
  Platform::SetNamedValue(pszName, strValue.c_str());
}

}  // namespace

const char* GetPresenceModeText(uint32_t uMode) { return uMode < kPresenceModeMax ? kPresenceModeTexts[uMode] : nullptr; }

void SetPresenceMode(uint32_t Mode) {
  QEB_ASSERT(Mode < kPresenceModeMax);
  PresenceHelperGlobal().uMode = Mode;
}

uint32_t GetPresenceMode() { return PresenceHelperGlobal().uMode; }

void UpdatePresence(const QebPlatform::Gamer& Gamer) {
  QEB_ASSERT(Gamer.IsValid());
  PresenceHelperState& state = PresenceHelperGlobal();
  if (state.uMode >= kPresenceModeMax) return;
  // The parameter is const, so the presence is set through a copy of the handle.
  QebPlatform::Gamer gamer = Gamer;
  gamer.SetPresence(kPresenceModeTexts[state.uMode]);
  ++state.uUpdates;
}

uint32_t GetUpdateCount() { return PresenceHelperGlobal().uUpdates; }

void SetGameState(uint32_t uIndex) {
  if (uIndex < 3) PresenceSendValue("GameState", kGameStateTexts[uIndex]);
}

void SetLevelNumber(int32_t iLevel) {
  // The longest value, "-2147483648", needs 12 bytes with its terminator.
  char szLevel[16];
  std::snprintf(szLevel, sizeof szLevel, "%d", iLevel);
  PresenceSendValue("SinglePlayerLevelNumber", szLevel);
}

std::string GetSentValue(const char* pszName) {
  if (pszName == nullptr) return {};
  // Looked up with find, since operator[] would add an empty entry for an unknown name.
  const auto& sent = PresenceHelperGlobal().sent;
  const auto it = sent.find(pszName);
  return it != sent.end() ? it->second : std::string();
}

// Also zeroes the update count; nothing is sent to the platform.
void Reset() { PresenceHelperGlobal() = PresenceHelperState{}; }

}  // namespace PresenceHelper
