// What a level script's object id names: the event system's object registry
// holds the live objects by id, each as its own kind (a creature, a crate, a
// payload, a vehicle, a team's index, a world node), and the level-script
// functions read them back by the id's type. Creatures are the match's own:
// the id's index is the creature's index + 1.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"

class BaseCrate;
class BasePayload;
class BaseVehicle;
class DestructibleEntity;
class WS_RSGNodeTrigger;
class Zarn;

namespace ES_GameEntities {

// The object registered under the id, or null. An id the registry has not
// seen is entered with no object (the registry's own lookup).
void* Find(XID id);

// The object of the id as its type's kind; null when none is registered or
// the id names another type.
Zarn* FindZarn(XID id);
BaseCrate* FindCrate(XID id);
// Mines, barrels and targets.
BasePayload* FindPayload(XID id);
BaseVehicle* FindVehicle(XID id);
// A team object holds the team's index; -1 when there is none.
int32_t FindTeamIndex(XID id);
// The runtime world node (a trigger, particle, engine-object, sound or text
// node).
WS_RSGNodeTrigger* FindNode(XID id);
// The creature, crate, mine, barrel, vehicle or target behind the id, as the
// destructible entity they all are; null for other types.
DestructibleEntity* FindDestructible(XID id);

// Registers the object under the id when the registry is enabled.
void Register(XID id, void* pObject);

}  // namespace ES_GameEntities
