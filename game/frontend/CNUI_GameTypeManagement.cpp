#include "game/frontend/CNUI_GameTypeManagement.h"

#include "common/eventsystem/ES_System.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// A creature: the match's creature whose index is the id's index - 1, else
// the object the event system keeps for the id.
void* ResolveZarn(XID id) {
  if (id.GetType() != ES_Types::GAME_ZARN || id.GetIndex() == 0) return nullptr;
  if (const ZarnMan* pZarns = ZarnMan::GetInstance())
    if (Zarn* pZarn = pZarns->GetZarnEntityOfIdIndex(id.GetIndex())) return pZarn;
  return ES_System::GetInstance()->GetEntityManager().GetEntity(id);
}

// The fields of these types work from the id's index alone.
void* ResolveNothing(XID) { return nullptr; }

}  // namespace

CNUI_GameTypeManagement* CNUI_GameTypeManagement::GetInstance() {
  if (!c_pTheInstance) {
    c_pTheInstance = new CNUI_GameTypeManagement;
    QEB_ASSERT(c_pTheInstance);
    if (!c_pTheInstance->Initialise()) {
      QEB_ASSERT(0 && "NUI_GameTypeManager --> Cannot Initialise the Game New UI Type Management System");
      delete c_pTheInstance;
      c_pTheInstance = nullptr;
    }
  }
  return c_pTheInstance;
}

void CNUI_GameTypeManagement::Destroy() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

void CNUI_GameTypeManagement::SetResolvers(uint16_t uType, Resolver pfnFirst, Resolver pfnSecond) {
  m_Resolvers[uType] = {pfnFirst, pfnSecond};
}

bool CNUI_GameTypeManagement::Initialise() {
  if (m_bInitialised) return true;
  ES_System* pIDSystem = ES_System::GetInstance();
  QEB_ASSERT(pIDSystem);
  if (!pIDSystem) return false;
  SetResolvers(ES_Types::GAME_ZARN, &ResolveZarn, &ResolveZarn);
  SetResolvers(ES_Types::GAME_TEAM, &ResolveNothing, &ResolveNothing);
  // The user's own team and creature ids stand for no object of their own.
  SetResolvers(kGameUserTeamType, &ResolveNothing, &ResolveNothing);
  SetResolvers(kGameUserZarnType, &ResolveNothing, &ResolveNothing);
  m_bInitialised = true;
  return true;
}

void* CNUI_GameTypeManagement::Resolve(XID id) const {
  const auto it = m_Resolvers.find(id.GetType());
  return it == m_Resolvers.end() ? nullptr : it->second.first(id);
}

void* CNUI_GameTypeManagement::ResolveSecondary(XID id) const {
  const auto it = m_Resolvers.find(id.GetType());
  return it == m_Resolvers.end() ? nullptr : it->second.second(id);
}
