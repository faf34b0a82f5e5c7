// Library units and their start-up modules.
//
// The engine is a set of libraries (units), each contributing start-up and
// shut-down work (modules). Unit and module records are static objects that
// join their lists during static initialisation, before the program's entry
// runs; QebInitialise then starts every unit in list order (its hook first,
// then its modules) and QebShutdown stops them in reverse.
//
// Units are ordered by a signed priority byte, highest first; equal
// priorities follow the program's fixed unit order, and units outside it
// registration order (the order of static initialisation across object files
// differs between linkers, so nothing may depend on it). Modules inside a
// unit are ordered by their 32-bit priority, equal ones in registration order.
//
// Defining a unit (in one source file of the library):
//   QEB_DEFINE_AUTOINIT_UNIT(g_XBaseUnit, "XBase", UNITID_XBase, 1)
// and a module:
//   static XAutoInitModule s_Module("InvSqrt", 32, &Init, &Shutdown, &g_XMathUnit);
//
// Everything here runs on the main thread; the lists have no locks.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

struct XAutoInitUnit;
class XAutoInitModule;

// Start and stop callbacks of a module: negative = failure.
using XAutoInitFunc = HRESULT (*)();

// The hook of a unit, told when the unit starts and stops (results ignored).
class IXUnitHook {
 public:
  virtual ~IXUnitHook() = default;
  virtual HRESULT OnInit(XAutoInitUnit* pUnit) = 0;
  virtual HRESULT OnShutdown(XAutoInitUnit* pUnit) = 0;
};

// One library unit. Constant-initialised, so modules of other source files
// may join it before its own registration has run.
struct XAutoInitUnit {
  const char* m_pszName;
  uint32_t m_uReserved;  // set to 0 at registration, not read
  XAutoInitModule* m_pFirstModule;
  XAutoInitUnit* m_pNext;
  const GUID* m_pUnitId;
  int8_t m_nPriority;         // compared as a signed byte
  IXUnitHook* m_pHook;        // or null
  bool m_bInitialised;        // all modules of the unit have started
  uint8_t m_uRegisteredFlag;  // cleared at registration, not read
  uint8_t m_uChannelSet;      // 1: the unit logs to set B, 0: to set A
};

// One start-up task of a unit. Joins its unit's list on construction and
// leaves it on destruction.
class XAutoInitModule {
 public:
  XAutoInitModule(const char* pszName, int32_t nPriority, XAutoInitFunc pfnInit, XAutoInitFunc pfnShutdown,
                  XAutoInitUnit* pUnit);
  ~XAutoInitModule();
  XAutoInitModule(const XAutoInitModule&) = delete;
  XAutoInitModule& operator=(const XAutoInitModule&) = delete;

  XAutoInitModule* m_pNext = nullptr;
  const char* m_pszName;
  XAutoInitFunc m_pfnInit;
  XAutoInitFunc m_pfnShutdown;
  int32_t m_nPriority;
  XAutoInitUnit* m_pUnit;
};

// A list of units. The engine has one (XAutoInit); tests may build their own.
class XAutoInitList {
 public:
  constexpr XAutoInitList() = default;

  // Inserts the unit after the last unit whose priority is greater than its
  // own, or equal to it and not later in the program's unit order (see
  // XAutoInit::GetProgramUnitRank); so units of equal priority keep the
  // program's order whatever the order of static initialisation. A unit already in the list ("pIt != pUnit")
  // or a list element that points to itself ("pIt != pIt->m_pNext") is reported.
  void RegisterUnit(XAutoInitUnit* pUnit);
  // Starts every unit not yet initialised, in list order: its hook, then its
  // modules in order. A negative module result stops everything and is
  // returned (that unit stays not initialised; a later call resumes there).
  HRESULT InitialiseUnits();
  // Stops the given unit (null: the head) and every unit after it, last
  // first: modules in reverse order, then the hook; the initialised flags are
  // cleared. The result is the first module's negative stop result, if any.
  HRESULT ShutdownUnits(XAutoInitUnit* pUnit);

  XAutoInitUnit* GetFirstUnit() const { return m_pFirstUnit; }
  XAutoInitUnit* FindUnit(const char* pszName) const;

 private:
  XAutoInitUnit* m_pFirstUnit = nullptr;
};

class XAutoInit {
 public:
  // The engine's list of units.
  static XAutoInitList& GetUnitList();

  static void RegisterUnit(XAutoInitUnit* pUnit) { GetUnitList().RegisterUnit(pUnit); }
  // The place of a unit name in the program's unit order ("Game", "XBase",
  // "XApp", ... "XWad"); names outside it share the rank after the last.
  static uint32_t GetProgramUnitRank(const char* pszName);
  // Inserts the module into its unit's list after the last module whose
  // priority is greater than or equal to its own. Reports "pModule" for a
  // null module and "pModule->m_pUnit" for one without a unit.
  static void AddModule(XAutoInitModule* pModule);
  // Unlinks the module from its unit when present ("pModule" for null).
  static void RemoveModule(XAutoInitModule* pModule);
  static HRESULT InitialiseUnits() { return GetUnitList().InitialiseUnits(); }
  static HRESULT ShutdownUnits(XAutoInitUnit* pUnit) { return GetUnitList().ShutdownUnits(pUnit); }
};

// Registers a unit with the engine's list when constructed.
class XAutoInitUnitRegistrar {
 public:
  explicit XAutoInitUnitRegistrar(XAutoInitUnit* pUnit);
};

// Defines a unit record named var with its unit context (its hook);
// include qeb/xbase/XUnitContext.h where it is used.
#define QEB_DEFINE_AUTOINIT_UNIT(var, name, unitId, channelSet)     \
  XUnitContext var##_Context;                                       \
  constinit XAutoInitUnit var = {(name),                            \
                                 0,                                 \
                                 nullptr,                           \
                                 nullptr,                           \
                                 &(unitId),                         \
                                 0,                                 \
                                 &var##_Context,                    \
                                 false,                             \
                                 0,                                 \
                                 static_cast<uint8_t>(channelSet)}; \
  static XAutoInitUnitRegistrar var##_Registrar(&var)

// The unit of this library.
extern XAutoInitUnit g_XBaseUnit;
inline constexpr GUID UNITID_XBase = {
    0x6D2FCEBC, 0x312D, 0x4333, {0xA9, 0x61, 0x85, 0xC0, 0x4A, 0xE3, 0x8A, 0xB0}};
