// The payload manager: the payloads in play (shells, grenades, mines...)
// with their kind, team and position, and the tracked list of their
// handles.
//
// Spawn takes a free slot of the 64 and answers the payload's handle (0 when
// refused). A spawned payload is active (in flight) until it comes to rest;
// this build has no physics to fly it, so it comes to rest where it was
// spawned at the manager's next update, and stays in play until it is taken
// out (Remove). Payloads of the AI's simulations join with the AI
// simulations and are refused. The records are logical state.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class PayloadMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(PayloadMan, XEntityClass)

 public:
  static constexpr int32_t kPayload_None = 0;
  static constexpr int32_t kPayload_Max = 82;
  static constexpr uint32_t kMaxTracked = 64;
  static constexpr int32_t kNoTeam = 6;

  struct SpawnParams {
    SpawnParams(int32_t iKind, float fX, float fY, int32_t iOwner);
    int32_t m_Kind;
    float m_fX, m_fY;        // world position
    int32_t m_Owner;         // -1 none
    float m_fCreationTime;   // -1 default
    float m_fVelX, m_fVelY;  // launch velocity
    uint32_t m_Flags;
    int32_t m_SimID;         // -1 the real world
    int32_t m_OwnerTeam;     // kNoTeam none
  };

  struct PayloadRecord {
    uint32_t m_Handle;  // 0 for an empty slot
    int32_t m_Kind;
    int32_t m_Team;
    float m_X;
    float m_Y;
    uint8_t m_Active;
    uint8_t m_Pad[3];
  };
  static_assert(sizeof(PayloadRecord) == 24);
  struct PayloadData {
    uint32_t m_NextSerial;
    PayloadRecord m_Payloads[kMaxTracked];
  };
  static_assert(sizeof(PayloadData) == 4 + 64 * 24);
  static constexpr uint32_t kOwnDataSize = sizeof(PayloadData);

  PayloadMan();
  ~PayloadMan() override;
  static PayloadMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  float LogicUpdate(float fLogicalTime) override;

  // The new payload's handle, or 0 (bad kind, full list, simulation id).
  uint32_t Spawn(const SpawnParams& params);
  // Takes the payload out of play; false for a handle that names none.
  bool Remove(uint32_t uHandle);

  bool IsAnyPayloadActive() const;
  // The tracked list: handles by slot; the count stops at the first empty
  // slot (a payload taken out leaves a hole that the next spawn fills).
  uint32_t GetNumTrackedPayloads() const;
  uint32_t GetTrackedPayload(uint32_t uIndex) const;
  bool GetPayloadPosition(uint32_t uHandle, float& fX, float& fY) const;
  int32_t GetPayloadTeam(uint32_t uHandle) const;
  uint32_t GetPayloadPositions(int32_t iKind, float* pXY, uint32_t uMax) const;

  TASK_DECLARE_LOGICAL_DATA()

 private:
  const PayloadRecord* Find(uint32_t uHandle) const;

  PayloadData m_Ld;
  static inline PayloadMan* c_pTheInstance = nullptr;
};
