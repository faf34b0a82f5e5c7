// The catalogue of event functions: for each function family (querists,
// actors, spawners, control flow) the list of functions it knows, each with
// its index within the family, its label in the editor's menu and a creator
// that makes a new function of its class with the class's defaults. World
// files name an event's function by (family type, index); so does the
// editor's "Add" menu.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "qeb/xbase/XString.h"
#include "qeb/xbase/XUID.h"

class ES_BaseFunction;

// Makes one function object of one class.
using CreateFunctionCallback = std::unique_ptr<ES_BaseFunction> (*)();

class ES_AvatarRegistrySystem;
// Registers a group of functions that live above the event system (the
// game's spawners, actors and querists call game services).
using RegisterFunctionsCallback = void (*)(ES_AvatarRegistrySystem& rRegistry);

struct ES_FunctionEntry {
  int32_t m_Index = 0;
  XString m_Name;
  CreateFunctionCallback m_Creator = nullptr;
};

class ES_AvatarRegistrySystem {
 public:
  static constexpr uint32_t kPoolCapacity = 500;

  // The game's families, installed once at start-up before the event system
  // is initialised: pfnBeforeFlow registers ahead of the control flow (the
  // spawners), pfnAfterFlow after it (the actors, then the querists). Null
  // leaves a group out.
  static void SetGameFunctions(RegisterFunctionsCallback pfnBeforeFlow, RegisterFunctionsCallback pfnAfterFlow);

  ES_AvatarRegistrySystem();
  ES_AvatarRegistrySystem(const ES_AvatarRegistrySystem&) = delete;
  ES_AvatarRegistrySystem& operator=(const ES_AvatarRegistrySystem&) = delete;
  virtual ~ES_AvatarRegistrySystem();

  // Registers every function known to this build (a second call registers
  // them again: the first entry of a pair still wins). False, with nothing
  // registered, when the id pool cannot be made.
  bool Initialise();
  // Appends an entry to the family's list; no check for a duplicate index.
  void RegisterFunction(uint16_t uFamilyType, int32_t iIndex, const char* pszName, CreateFunctionCallback pfnCreator);
  // A new function of the first entry of the family with that index, its id
  // set to (index, family); null when there is none. An unknown family is
  // entered with an empty list.
  std::unique_ptr<ES_BaseFunction> CreateFunction(uint16_t uFamilyType, uint16_t uIndex);

  bool IsRegistered() const { return m_bRegistered; }
  // The family's entries in registration order (empty for an unknown family).
  const std::vector<ES_FunctionEntry>& GetFunctions(uint16_t uFamilyType) const;
  const std::map<uint16_t, std::vector<ES_FunctionEntry>>& GetFamilies() const { return m_Avatars; }

 private:
  bool m_bRegistered = false;
  XUID m_UIDs;
  std::map<uint16_t, std::vector<ES_FunctionEntry>> m_Avatars;
};
