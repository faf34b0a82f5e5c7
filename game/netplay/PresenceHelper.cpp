#include "game/netplay/PresenceHelper.h"

#include <cstdio>
#include <map>

namespace PresenceHelper {
namespace {
struct PresenceHelperState {
  std::map<std::string, std::string> keys;
  uint32_t uMode = 0;
  std::string strModeName = "Idle";
  uint32_t uLevel = 0;
  uint32_t uUpdates = 0;
  bool bAnnounced = false;
};
PresenceHelperState& PresenceHelperGlobal() {
  static PresenceHelperState s_State;
  return s_State;
}
}  // namespace

void SetPresenceKey(const char* pszKey, const char* pszValue) {
  if (pszKey == nullptr) return;
  PresenceHelperGlobal().keys[pszKey] = pszValue != nullptr ? pszValue : "";
}

std::string GetPresenceKey(const char* pszKey) {
  if (pszKey == nullptr) return {};
  const auto& keys = PresenceHelperGlobal().keys;
  const auto it = keys.find(pszKey);
  return it != keys.end() ? it->second : std::string();
}

void SetPresenceMode(uint32_t uMode, const char* pszModeName) {
  PresenceHelperGlobal().uMode = uMode;
  PresenceHelperGlobal().strModeName = pszModeName != nullptr ? pszModeName : "";
}

uint32_t GetPresenceMode() { return PresenceHelperGlobal().uMode; }
const std::string& GetPresenceModeName() { return PresenceHelperGlobal().strModeName; }
void SetLevelNumber(uint32_t uLevel) { PresenceHelperGlobal().uLevel = uLevel; }
uint32_t GetLevelNumber() { return PresenceHelperGlobal().uLevel; }

void UpdatePresence(const QebPlatform::Gamer&) {
  PresenceHelperState& state = PresenceHelperGlobal();
  ++state.uUpdates;
  if (!state.bAnnounced) {
    state.bAnnounced = true;
    std::fprintf(stderr, "PresenceHelper: least form, presence is kept locally and published nowhere\n");
  }
}

uint32_t GetUpdateCount() { return PresenceHelperGlobal().uUpdates; }

void Reset() {
  const bool bAnnounced = PresenceHelperGlobal().bAnnounced;
  PresenceHelperGlobal() = PresenceHelperState{};
  PresenceHelperGlobal().bAnnounced = bAnnounced;
}

}  // namespace PresenceHelper
