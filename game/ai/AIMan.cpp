/*
 * Runs the computer player's service: creation and removal, the guarded logic tick, and the
 * questions about teams that the AI asks. Create makes the object through the class registry,
 * keeps a reference in Held and hands it to the engine's task manager if one is running; Destroy
 * undoes this in reverse. In between, LogicalUpdate drives the turn processor with the property
 * mode switched to simulation. The character ids are looked up once per team and stay cached until
 * ResetCharacterIds.
 */
#include "game/ai/AIMan.h"

#include <cstring>

#include "game/ai/AINodeMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AIZarnMan.h"
#include "game/app/GameOptions.h"
#include "game/app/InGameTime.h"
#include "game/equipment/ExplosionMan.h"
#include "game/tasktree/Property.h"
#include "game/world/DestructibleEntity.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XString.h"

static const QebClassInfo s_AIManInfo = {"AIMan", 0, sizeof(AIMan), &CLSID_AIMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass AIMan::c_class(&s_AIManInfo, &Service::c_class, &QebCreateTracked<AIMan>, kCategoryService, nullptr);

namespace AIManLocal {

bool g_bDebugVerbose = false;

// The position in this table is the character id, so the order matters; FindCharacterId walks
// exactly these five entries.
const char* const kCharacterNames[] = {"Dadedize", "Flatzarn", "Earthzarn", "Tapezarn", "Zizodar"};

// The range test comes before the cast, so a negative index is refused instead of turning into a
// huge unsigned one.
bool IsTeam(int32_t iTeam) {
  return iTeam >= 0 && iTeam < AIMan::kMaxTeams && MatchSpec::IsAlive() &&
         static_cast<uint32_t>(iTeam) < MatchSpec::GetNumTeams();
}

// In gang-up mode two computer teams never count as enemies, even when their alliances differ.
bool BothAIUnderGangUp(int32_t iTeamA, int32_t iTeamB) {
  return MatchSpec::GetAIGangUpMode() && MatchSpec::IsAITeam(static_cast<uint32_t>(iTeamA)) &&
         MatchSpec::IsAITeam(static_cast<uint32_t>(iTeamB));
}

// The service task the manager holds while it is an engine task, or the
// reference that keeps it alive when there is no engine task manager.
QebPtr<AIMan>& Held() {
  static QebPtr<AIMan> s;
  return s;
}

}  // namespace AIManLocal

AIMan::AIMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("AIMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  ResetCharacterIds();
  bool bVerbose = false;
  if (GameOptions::GetBool("AIDebugVerbose", bVerbose) == S_OK) AIManLocal::g_bDebugVerbose = bVerbose;
}

AIMan::~AIMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

AIMan* AIMan::Create() {
  if (c_pTheInstance != nullptr) return c_pTheInstance;
  IXUnknown* pUnknown = QebCreateObject(CLSID_AIMan);
  if (pUnknown == nullptr) return nullptr;
  // This reference keeps the new object alive through the query; it is dropped only after Held has
  // taken its own.
  pUnknown->AddRef();
  IXTypedObject* pTyped = nullptr;
  AIMan* pMan = nullptr;
  if (pUnknown->QueryInterface(IID_IXTypedObject, reinterpret_cast<void**>(&pTyped)) >= 0 && pTyped != nullptr &&
      pTyped->GetClass() != nullptr && pTyped->GetClass()->IsKindOf(&AIMan::c_class))
    pMan = static_cast<AIMan*>(static_cast<IXSerializable*>(pTyped));
  if (pMan != nullptr) AIManLocal::Held() = pMan;
  if (pTyped != nullptr) pTyped->Release();
  pUnknown->Release();
  if (pMan == nullptr) return nullptr;
  // The engine task manager keeps the service in its tree when it has one
  // running (a headless test harness may have none).
  if (TaskManager* pEngine = TaskManager::GetInstance(); pEngine != nullptr && pEngine->GetCapacity() != 0)
    pEngine->AddTask(pMan, kRootTaskId);
  pMan->ResetCharacterIds();
  return pMan;
}

void AIMan::Destroy() {
  // The local copy keeps the object alive to the end of this function, past the removal from the
  // task manager and the clearing of Held.
  QebPtr<AIMan> pMan = AIManLocal::Held();
  if (!pMan) return;
  pMan->TurnEnded(true);
  pMan->Shutdown();
  // Without an engine task manager the object never got a task id, and there is nothing to remove.
  if (TaskManager* pEngine = TaskManager::GetInstance();
      pEngine != nullptr && pMan->GetTaskId() != kTaskIdInvalid)
    pEngine->RemoveTask(pMan->GetTaskId());
  AIManLocal::Held() = nullptr;
}

uint32_t AIMan::GetUpdateFlags() { return kWantsLogicalUpdates; }

float AIMan::LogicalUpdate(float) {
  if (InGameTime::IsPaused()) return kLogicUpdateDelay;
  // TakeWorkUnit lets only the first caller after a reset go on, so clearing the count here gives
  // each tick one unit; clearing it again below keeps this tick's use from counting against later
  // callers.
  m_WorkCount = 0;
  // The thinking code writes logical data only inside the simulation mode.
  const Property::ModeEnum previous = Property::GetMode();
  Property::SetMode(Property::kMode_Simulation);
  const float fDelay = m_Processor.Update();
  // The earlier mode is put back rather than a fixed one, because the caller may already have been
  // in another mode.
  Property::SetMode(previous);
  m_WorkCount = 0;
  return fDelay;
}

void AIMan::ResetCharacterIds() {
  for (int32_t& id : m_CPUCharacterIds) id = kUnknownCharacter;
}

void AIMan::Shutdown() {
  if (AISimulationManager* pSims = m_Processor.GetSimulationManager(); pSims != nullptr) pSims->OnRemoved();
}

void AIMan::StartTurn() {
  MatchFlowLog("AIMan: turn started");
  m_Processor.StartTurn();
}

bool AIMan::IsDebugVerbose() { return AIManLocal::g_bDebugVerbose; }

void AIMan::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  // Explosions of the shot simulations' payloads reach their simulation's
  // physics (phantoms pushed and hurt), never the match's.
  ExplosionMan::SetSimulationHook(&AISimulationManager::ApplyExplosionToSimulation);
  AIShotMan::InstallStartUpHooks(pfnLog);
  if (const std::string strLine = AIPayloadMan::LeastFormLine(); !strLine.empty()) pfnLog(strLine.c_str());
}

// The match is exact and case-sensitive. "Tapezarn" gives 3, an empty or null name gives 5, and an
// unlisted name gives -1, which lets GetCPUCharacterId tell a human team from a bad name.
int32_t AIMan::FindCharacterId(const char* pszName) {
  if (pszName == nullptr || pszName[0] == '\0') return kUnknownCharacter;
  for (int32_t i = 0; i < 5; ++i)
    if (std::strcmp(pszName, AIManLocal::kCharacterNames[i]) == 0) return i;
  return -1;
}

int32_t AIMan::GetCPUCharacterId() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const uint32_t t = pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0;
  if (t >= static_cast<uint32_t>(kMaxTeams)) return kUnknownCharacter;
  if (m_CPUCharacterIds[t] == kUnknownCharacter) {
    const XString strName = MatchSpec::IsAlive() ? MatchSpec::GetTeamAICharacter(t) : XString();
    const int32_t id = FindCharacterId(strName.c_str());
    if (id == kUnknownCharacter) {
      // Nothing is cached in this case, so the next call for the same team looks the name up and
      // reports again.
      QebAssertFailed("AIMan", __LINE__, "GetCPUCharacterId called for non-AI team");
    } else if (id < 0) {
      QebAssertFailed("AIMan", __LINE__, "Unidentified AI character ID");
      // An unlisted name plays as character 2 from here on; since that is cached, the report comes
      // once per reset.
      m_CPUCharacterIds[t] = 2;
    } else {
      m_CPUCharacterIds[t] = id;
    }
  }
  return m_CPUCharacterIds[t];
}

// False also when either index is no team of the match, so "not enemies" doesn't prove that two
// teams are allied.
bool AIMan::AreEnemies(int32_t iTeamA, int32_t iTeamB) {
  if (!AIManLocal::IsTeam(iTeamA) || !AIManLocal::IsTeam(iTeamB)) return false;
  if (AIManLocal::BothAIUnderGangUp(iTeamA, iTeamB)) return false;
  return MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeamA)) !=
         MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeamB));
}

bool AIMan::AreEntitiesEnemies(DestructibleEntity* pA, DestructibleEntity* pB) {
  return pA != nullptr && pB != nullptr && AreEnemies(pA->GetTeamIndex(), pB->GetTeamIndex());
}

// Sums over AreEnemies, so under gang-up mode a computer team counts only the health of human
// teams in other alliances. Without round statistics or for an invalid team the result is 0.
float AIMan::GetEnemyTeamsHealth(int32_t iTeam) {
  BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  if (pRound == nullptr || !AIManLocal::IsTeam(iTeam)) return 0.0f;
  float fTotal = 0.0f;
  const int32_t n = static_cast<int32_t>(MatchSpec::GetNumTeams());
  for (int32_t i = 0; i < n && i < kMaxTeams; ++i)
    if (i != iTeam && AreEnemies(iTeam, i)) fTotal += static_cast<float>(pRound->GetTeamHealth(i));
  return fTotal;
}
