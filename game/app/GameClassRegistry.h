// Registration of the game's class records with the engine's class manager,
// so that game objects can be created by class id once the engine has
// started, and the game's library unit ("Game", the first unit to start).
//
// The game registers its classes in one fixed order (GameClassOrder), which
// decides the order in which the class manager takes them. A record's place
// comes from its class name, so a new game class only needs its record added
// to the list in GameClassRegistry.cpp (classes of this library) or handed
// to GameRegisterClasses by the program's registration (classes of the other
// game libraries); where it sits in those lists does not matter.
#pragma once

#include <cstdint>
#include <span>

#include "game/tasktree/GameUnit.h"

class QebClass;

// The names of every class of the game unit, in registration order.
std::span<const char* const> GameClassOrder();

// The place of a class name in GameClassOrder, or its size when the name is
// not a game class.
uint32_t GameClassOrderIndex(const char* pszName);

// Registers the game's class records in the game's order: the records of
// this library and pOtherRecords (the records of the other game libraries,
// in any order). A null record or one passed twice is reported and skipped;
// a record whose name is not a game class is reported and registered after
// the game's own. Called once, before the engine starts.
void GameRegisterClasses(std::span<QebClass* const> pOtherRecords = {});

// The records that GameRegisterClasses registers from this library.
std::span<QebClass* const> GameAppClassRecords();
