// The game's top-level state (booting, attract, front end, in a match,
// exiting...) and the state requested next.
//
// Anyone may request a state; the change itself is applied only by
// GameFlow at fixed points of its step chain, so a state never changes in
// the middle of other work. Once exit has been requested, no later request
// replaces it. There is one instance, a static object that is constant-
// initialised, so it holds its start-up values (boot current, attract
// requested, change pending) before any unit's static initialiser runs.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

enum eGameState : int32_t {
  kGameState_Boot = 0,
  kGameState_Attract = 1,
  kGameState_TrcCheck = 2,
  kGameState_FrontEnd = 3,
  kGameState_InMatch = 4,
  kGameState_Restart = 5,
  kGameState_Exit = 6,
  kGameState_Count = 7,
};

class GameState {
 public:
  // Told of every applied change, with the context word it was added with.
  using ObserverCallback = void (*)(uint32_t uContext);
  static constexpr int32_t kMaxObservers = 5;

  constexpr GameState() = default;
  // The instance clears the instance pointer when it goes (at exit).
  ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // The instance; null only after its destruction at exit.
  static GameState* GetInstance();

  bool IsCurrentState(int32_t iState) const { return m_CurrentState == iState; }
  bool IsRequestedState(int32_t iState) const { return m_RequestedState == iState; }
  bool IsChangePending() const { return m_bChangePending; }
  int32_t GetCurrentState() const { return m_CurrentState; }
  int32_t GetRequestedState() const { return m_RequestedState; }

  // Requests a state for the next application (exit, once requested, stays).
  void RequestState(int32_t iState);
  // Makes the requested state current and tells the observers. GameFlow
  // alone calls it.
  void ApplyRequestedState();

  // The state's name; "[INVALID GAMESTATE]" (after a report) for others.
  static const char* GetStateName(int32_t iState);
  // The state whose name matches the text, letter case folded by ASCII;
  // -1 when none does.
  static int32_t FindStateByName(const char* pszName);

  void LockState();
  void UnlockState();
  int32_t GetStateLocks() const { return m_StateLocks; }

  // The index of the pair (an identical pair answers its index). With every
  // entry taken it reports and answers -1, storing nothing.
  int32_t AddObserver(ObserverCallback pfnCallback, uint32_t uContext);
  void RemoveObserver(ObserverCallback pfnCallback);
  bool FindObserver(ObserverCallback pfnCallback) const;
  int32_t GetObserverCount() const { return m_ObserverCount; }

  // Back to the state of program start: boot current, attract requested,
  // change pending, no locks, no observers.
  void Reset();

  // Script hook: requests the state named by the argument "GameState".
  // E_FAIL (with a script error report) without an instance or for a name
  // that is no state.
  static HRESULT ScriptGameStateHook(QebScript::Datum* pArguments);

 private:
  struct Observer {
    ObserverCallback m_pfnCallback;
    uint32_t m_uContext;
  };

  bool m_bChangePending = true;
  int32_t m_CurrentState = kGameState_Boot;
  int32_t m_RequestedState = kGameState_Attract;
  int32_t m_StateLocks = 0;
  int32_t m_ObserverCount = 0;
  Observer m_ObserverArray[kMaxObservers] = {};
};
