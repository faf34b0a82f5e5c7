// The pad interaction manager: the match's hook for controller-side effects.
//
// So far it carries what the game flow and the in-game clock need of it: it
// is one of the managers the game flow creates for the front end and for
// each match, a singleton, and its paused flag follows full pauses of the
// in-game clock (it installs itself as the clock's pad hook when it starts).
// Controller effects have no meaning on this platform.
#pragma once

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_PadInteractionMan = {
    0x3BC2E137, 0xE8AD, 0x4E3D, {0xAC, 0x52, 0x96, 0x01, 0xD6, 0xE8, 0x9F, 0x3A}};

class PadInteractionMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(PadInteractionMan, XEntityClass)

 public:
  // Reports "c_pTheInstance == 0" when one exists already.
  PadInteractionMan();
  ~PadInteractionMan() override;

  // The manager, or null; callers test for it.
  static PadInteractionMan* GetInstance() { return c_pTheInstance; }

  // Installs the in-game clock's pad hook.
  void Initialize() override;

  void SetPaused(bool bPaused) { m_bPaused = bPaused; }
  bool IsPaused() const { return m_bPaused; }
  bool IsInitialised() const { return m_bInitialised; }

 private:
  static void SetInstancePaused(bool bPaused);

  static inline PadInteractionMan* c_pTheInstance = nullptr;

  bool m_bPaused = false;
  bool m_bInitialised = false;
};
