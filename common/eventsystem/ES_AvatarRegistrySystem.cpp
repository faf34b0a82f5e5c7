/*
 * Builds per-family lists of event functions and makes new function objects from them on request.
 * Initialise sets up the id pool, then runs the two installed game callbacks around the built-in
 * Jump and Restart entries, and each of these calls ends in RegisterFunction. CreateFunction and
 * GetFunctions read the same map. The callbacks are process-wide, so SetGameFunctions must run
 * before Initialise for them to take part.
 */
#include "common/eventsystem/ES_AvatarRegistrySystem.h"

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_ControlFlowJump.h"
#include "common/eventsystem/ES_ControlFlowRestart.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/worldsystem/WS_System.h"

namespace ES_AvatarRegistryCreators {

// Each instantiation has the plain signature of CreateFunctionCallback, so its address can be
// stored in an entry. T needs a default constructor and must derive from ES_BaseFunction.
template <class T>
std::unique_ptr<ES_BaseFunction> Create() {
  return std::make_unique<T>();
}

}  // namespace ES_AvatarRegistryCreators

namespace ES_AvatarRegistryGame {
RegisterFunctionsCallback g_pfnBeforeFlow = nullptr;
RegisterFunctionsCallback g_pfnAfterFlow = nullptr;
}  // namespace ES_AvatarRegistryGame

void ES_AvatarRegistrySystem::SetGameFunctions(RegisterFunctionsCallback pfnBeforeFlow,
                                               RegisterFunctionsCallback pfnAfterFlow) {
  ES_AvatarRegistryGame::g_pfnBeforeFlow = pfnBeforeFlow;
  ES_AvatarRegistryGame::g_pfnAfterFlow = pfnAfterFlow;
}

ES_AvatarRegistrySystem::ES_AvatarRegistrySystem() = default;
ES_AvatarRegistrySystem::~ES_AvatarRegistrySystem() = default;

bool ES_AvatarRegistrySystem::Initialise() {
  using ES_AvatarRegistryCreators::Create;
  m_UIDs.Free();
  m_bRegistered = false;
  if (!m_UIDs.Initialise(kPoolCapacity, false)) {
    WSRML_InternalError("Cannot initialise the World System --> SceneGraph Issue");
    return false;
  }
  // Set before the callbacks run, so IsRegistered() is already true while the lists are still
  // filling.
  m_bRegistered = true;
  // The spawners, the control flow, the actors and the querists, in that
  // order: the editor's menus list each family in registration order.
  if (ES_AvatarRegistryGame::g_pfnBeforeFlow) ES_AvatarRegistryGame::g_pfnBeforeFlow(*this);
  RegisterFunction(ES_Types::ES_TYPE_FUNC_FLOW, ES_ControlFlowJump::kRegistryIndex, "Jump",
                   &Create<ES_ControlFlowJump>);
  RegisterFunction(ES_Types::ES_TYPE_FUNC_FLOW, ES_ControlFlowRestart::kRegistryIndex, "Restart",
                   &Create<ES_ControlFlowRestart>);
  if (ES_AvatarRegistryGame::g_pfnAfterFlow) ES_AvatarRegistryGame::g_pfnAfterFlow(*this);
  return true;
}

void ES_AvatarRegistrySystem::RegisterFunction(uint16_t uFamilyType, int32_t iIndex, const char* pszName,
                                               CreateFunctionCallback pfnCreator) {
  ES_FunctionEntry entry;
  entry.m_Index = iIndex;
  entry.m_Name = pszName;
  entry.m_Creator = pfnCreator;
  // The first entry of a family creates its list here. Growing a list can move its entries, so
  // don't hold pointers to them across registrations.
  m_Avatars[uFamilyType].push_back(entry);
}

std::unique_ptr<ES_BaseFunction> ES_AvatarRegistrySystem::CreateFunction(uint16_t uFamilyType, uint16_t uIndex) {
  const std::vector<ES_FunctionEntry>& rEntries = m_Avatars[uFamilyType];
  for (const ES_FunctionEntry& rEntry : rEntries) {
    // The index is widened, not narrowed: 65535 stays 65535 and never matches an entry registered
    // with -1.
    if (rEntry.m_Index != static_cast<int32_t>(uIndex)) continue;
    // A null creator ends the search, so a later entry with the same index is not tried.
    if (!rEntry.m_Creator) return nullptr;
    std::unique_ptr<ES_BaseFunction> pFunction = rEntry.m_Creator();
    if (pFunction) pFunction->SetID(XID(uFamilyType, uIndex));
    return pFunction;
  }
  return nullptr;
}

const std::vector<ES_FunctionEntry>& ES_AvatarRegistrySystem::GetFunctions(uint16_t uFamilyType) const {
  // Static, so the returned reference outlives the call without adding the family to the map.
  static const std::vector<ES_FunctionEntry> s_None;
  const auto it = m_Avatars.find(uFamilyType);
  return it == m_Avatars.end() ? s_None : it->second;
}
