/*
 * Keeps a current and a requested state: RequestState only records the wish, and
 * ApplyRequestedState later makes it current and calls the observers. The observers are packed at
 * the front of a fixed array, so the first m_ObserverCount entries are the live ones and the loops
 * stop there. The script hook turns a name into a state number and goes through the same
 * RequestState.
 */
#include "game/app/GameState.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

// The one instance and the pointer that GetInstance answers; both are set
// by constant initialisation, whatever the order of the other units.
constinit GameState s_TheGameState;
constinit GameState* g_pGameState = &s_TheGameState;

// Indexed by the state's number, so the order must follow eGameState.
const char* const kStateNames[kGameState_Count] = {
    "kGameState_Boot",     "kGameState_Attract", "kGameState_TrcCheck", "kGameState_FrontEnd",
    "kGameState_InMatch",  "kGameState_Restart", "kGameState_Exit",
};

}  // namespace

GameState::~GameState() {
  // Another GameState object can go without disturbing the pointer to the one instance.
  if (g_pGameState == this) g_pGameState = nullptr;
}

GameState* GameState::GetInstance() { return g_pGameState; }

void GameState::RequestState(int32_t iState) {
  if (iState == m_RequestedState) return;
  // A request after exit keeps exit but still raises the pending flag.
  if (m_RequestedState != kGameState_Exit) m_RequestedState = iState;
  m_bChangePending = true;
}

void GameState::ApplyRequestedState() {
  QEB_ASSERT(m_StateLocks == 0);
  // Cleared before the callbacks run, so a request made by an observer stays pending for the next
  // application.
  m_bChangePending = false;
  // Front end current, match requested, then front end requested again: the two are equal here, so
  // no observer is told.
  if (m_RequestedState == m_CurrentState) return;
  m_CurrentState = m_RequestedState;
  // A callback may remove observers: walk a copy of the array as it stood.
  Observer aObservers[kMaxObservers];
  // An observer added by a callback first hears of the next change; one removed by an earlier
  // callback is still called this time.
  const int32_t iCount = m_ObserverCount;
  for (int32_t i = 0; i < iCount; ++i) aObservers[i] = m_ObserverArray[i];
  for (int32_t i = 0; i < iCount; ++i) aObservers[i].m_pfnCallback(aObservers[i].m_uContext);
}

const char* GameState::GetStateName(int32_t iState) {
  if (iState >= 0 && iState < kGameState_Count) return kStateNames[iState];
  QEB_ASSERT(false);
  return "[INVALID GAMESTATE]";
}

int32_t GameState::FindStateByName(const char* pszName) {
  if (pszName == nullptr) return -1;
  for (int32_t i = 0; i < kGameState_Count; ++i) {
    if (QebStricmp(pszName, kStateNames[i]) == 0) return i;
  }
  return -1;
}

void GameState::LockState() {
  ++m_StateLocks;
  QEB_ASSERT(m_StateLocks >= 0);
}

void GameState::UnlockState() {
  --m_StateLocks;
  QEB_ASSERT(m_StateLocks >= 0);
}

int32_t GameState::AddObserver(ObserverCallback pfnCallback, uint32_t uContext) {
  for (int32_t i = 0; i < m_ObserverCount; ++i) {
    // The same callback with a different context is a separate entry.
    if (m_ObserverArray[i].m_pfnCallback == pfnCallback && m_ObserverArray[i].m_uContext == uContext) return i;
  }
  QEB_ASSERT(m_ObserverCount != sizeof(m_ObserverArray) / sizeof(m_ObserverArray[0]));
  if (m_ObserverCount >= kMaxObservers || pfnCallback == nullptr) return -1;
  m_ObserverArray[m_ObserverCount] = {pfnCallback, uContext};
  return m_ObserverCount++;
}

void GameState::RemoveObserver(ObserverCallback pfnCallback) {
  for (int32_t i = m_ObserverCount - 1; i >= 0; --i) {
    if (m_ObserverArray[i].m_pfnCallback == pfnCallback) {
      // The last entry fills the gap, so the order is not kept and an index from AddObserver may
      // go stale: removing entry 1 of 4 moves entry 3 to 1. One call removes one entry, the last
      // match, whatever its context.
      m_ObserverArray[i] = m_ObserverArray[m_ObserverCount - 1];
      --m_ObserverCount;
      m_ObserverArray[m_ObserverCount] = {};
      return;
    }
  }
}

bool GameState::FindObserver(ObserverCallback pfnCallback) const {
  for (int32_t i = m_ObserverCount - 1; i >= 0; --i) {
    if (m_ObserverArray[i].m_pfnCallback == pfnCallback) return true;
  }
  return false;
}

void GameState::Reset() {
  // Written directly rather than through RequestState, so even a requested exit is dropped.
  m_bChangePending = true;
  m_CurrentState = kGameState_Boot;
  m_RequestedState = kGameState_Attract;
  m_StateLocks = 0;
  m_ObserverCount = 0;
  for (Observer& rObserver : m_ObserverArray) rObserver = {};
}

HRESULT GameState::ScriptGameStateHook(QebScript::Datum* pArguments) {
  GameState* pState = GetInstance();
  if (pState == nullptr) {
    QebScript::Spool::Report(QebScript::kSpool_Failure,
                             "ScriptGameStateHook : *** FAILURE ***\n\t...there is no game state instance\n");
    return E_FAIL;
  }
  const QebScript::Datum* pName = pArguments != nullptr ? pArguments->FindChild("GameState") : nullptr;
  const char* pszName = pName != nullptr ? pName->GetValueText() : "";
  const int32_t iState = FindStateByName(pszName);
  if (iState < 0) {
    QebScript::Spool::Report(QebScript::kSpool_Failure,
                             "ScriptGameStateHook : *** FAILURE ***\n\t...'%s' is not a valid game state\n", pszName);
    return E_FAIL;
  }
  pState->RequestState(iState);
  return S_OK;
}
