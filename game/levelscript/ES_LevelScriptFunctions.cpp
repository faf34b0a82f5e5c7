/*
 * Gives the registry two function pointers, one run before the control flow and one after it, so
 * actors and querists share a single wrapper.
 */
#include "game/levelscript/ES_LevelScriptFunctions.h"

#include "common/eventsystem/ES_AvatarRegistrySystem.h"
#include "game/levelscript/ES_AvatarsActors.h"
#include "game/levelscript/ES_AvatarsQuerists.h"
#include "game/levelscript/ES_AvatarsSpawners.h"

namespace ES_LevelScriptFunctions {

namespace {
void RegisterAfterFlow(ES_AvatarRegistrySystem& rRegistry) {
  ES_AvatarsActors::Register(rRegistry);
  ES_AvatarsQuerists::Register(rRegistry);
}
}  // namespace

void Install() { ES_AvatarRegistrySystem::SetGameFunctions(&ES_AvatarsSpawners::Register, &RegisterAfterFlow); }

}  // namespace ES_LevelScriptFunctions
