// The creature placer: places the creatures at the start of a round.
//
// Static placement advances the logical random numbers by the round's
// placement seed modulo 1000, then places the creatures. This build has no
// landscape to place them on: placement completes at once with the
// creatures where the MatchSpec put them, so the random sequence
// and the flow stay as they will be once the landscape joins.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class BaseZarnPlacerLogic : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseZarnPlacerLogic, XEntityClass)

 public:
  BaseZarnPlacerLogic();
  ~BaseZarnPlacerLogic() override;
  static BaseZarnPlacerLogic* GetInstance() { return c_pTheInstance; }

  void StartStaticPlacement();
  bool IsStaticPlacementComplete() const { return m_bStaticDone; }
  void StartTeleportPlacement();
  bool IsTeleportPlacementComplete() const { return m_bTeleportDone; }
  uint32_t GetDrawsMade() const { return m_uDraws; }


 private:
  bool m_bStaticDone = false;
  bool m_bTeleportDone = false;
  uint32_t m_uDraws = 0;
  static inline BaseZarnPlacerLogic* c_pTheInstance = nullptr;
};
