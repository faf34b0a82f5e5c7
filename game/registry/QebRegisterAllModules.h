// The program's class registration: hands the class records of every library
// unit and of the game to the engine's class manager, in the program's unit
// order. The shell's engine support calls it once, just before it starts the
// engine.
#pragma once

#include <cstdint>
#include <span>

// One step of the registration: a unit and its class-registration routine
// (null while the unit's library is not part of the program).
struct QebModuleRegistration {
  const char* pszUnit;
  void (*pfnRegisterClasses)();
};

// Calls every unit's class-registration routine in the program's order. Only
// the first call registers anything; later calls return at once.
void QebRegisterAllModules();

// The steps of QebRegisterAllModules, in order.
std::span<const QebModuleRegistration> QebGetModuleRegistrations();
