#include "game/app/GameClassRegistry.h"

#include "game/app/BaseEntity.h"
#include "game/app/BaseManager.h"
#include "game/app/TaskMan.h"
#include "game/app/TaskObject.h"
#include "qeb/xbase/QebClassManager.h"

void GameRegisterClasses() {
  // In the game's registration order; the classes of the later game
  // subsystems join this list where they belong as they are built.
  QebClass* const kClasses[] = {
      &TaskObject::c_class,
      &TaskMan::c_class,
      &BaseManager::c_class,
      &BaseEntity::c_class,
  };
  for (QebClass* pClass : kClasses) QebClassManager::RegisterClass(pClass);
}
