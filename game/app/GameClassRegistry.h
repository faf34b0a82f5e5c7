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

#include "qeb/xbase/XAutoInit.h"

class QebClass;

// The game's library unit (no modules; logs to channel set A). It is linked
// into every program that calls GameRegisterClasses.
extern XAutoInitUnit g_GameUnit;
inline constexpr GUID UNITID_Game = {
    0xA6D5FA1B, 0xAE15, 0x445D, {0xB2, 0x14, 0x7D, 0xDE, 0x2A, 0x31, 0x22, 0xFC}};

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
