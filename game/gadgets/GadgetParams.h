// The record between a gadget's owner (a creature, a vehicle, a static gun)
// and its gadget. The owner fills the input part before each
// GadgetMan::UpdateGadget; the gadget resets the output part (from the
// request flags on) at the start of every update and select, writes its
// requests there, and the owner applies the raised requests afterwards.
// Positions and velocities are in landscape (y-down) coordinates.
//
// It is an argument, not logical data: it is never snapshotted.
#pragma once

#include <cstdint>
#include <cstring>

// A 32-bit set of numbered flags.
struct GadgetBoolSet {
  uint32_t m_Bits;
  bool Get(int32_t i) const { return ((m_Bits >> i) & 1u) != 0; }
  void Set(int32_t i, bool b) {
    if (b)
      m_Bits |= 1u << i;
    else
      m_Bits &= ~(1u << i);
  }
};

struct GadgetParams {
  // Owner flag bits.
  static constexpr int32_t kOwner_OnGround = 0;
  static constexpr int32_t kOwner_Sliding = 1;
  static constexpr int32_t kOwner_Jumping = 3;
  static constexpr int32_t kOwner_Falling = 4;
  static constexpr int32_t kOwner_Walking = 7;
  static constexpr int32_t kOwner_FirePermitted = 8;
  static constexpr int32_t kOwner_InSea = 9;
  // Input flag bits.
  static constexpr int32_t kInput_MoveA = 1;
  static constexpr int32_t kInput_MoveB = 2;
  static constexpr int32_t kInput_MoveC = 3;
  static constexpr int32_t kInput_Payload = 14;
  static constexpr int32_t kInput_Aiming = 15;
  static constexpr int32_t kIsBatting = 21;
  static constexpr int32_t kIsKamikazing = 22;
  static constexpr int32_t kInput_PayloadA = 23;
  static constexpr int32_t kInput_PayloadB = 24;
  static constexpr int32_t kInput_PayloadC = 25;
  static constexpr int32_t kInput_HiddenTargets = 26;
  // State flag bits.
  static constexpr int32_t kState_Reequipped = 5;
  static constexpr int32_t kState_AimChanged = 12;
  // Request flag bits.
  static constexpr int32_t kRequest_AimPosition = 4;
  static constexpr int32_t kRequest_Value = 16;
  static constexpr int32_t kMaxFuseAnimName = 16;
  // The creature's analog movement controls in the four owner values.
  static constexpr int32_t kOwnerValue_Left = 0;
  static constexpr int32_t kOwnerValue_Right = 1;
  static constexpr int32_t kOwnerValue_Up = 2;
  static constexpr int32_t kOwnerValue_Down = 3;

  // --- filled by the owner ---
  GadgetBoolSet m_OwnerFlags;
  float m_Time;  // the owner's clock in seconds
  int32_t m_CreatureIndex;
  struct Input {
    int32_t m_CurrentUnitIndex;
    int32_t m_CurrentTeamIndex;
    int32_t m_Facing;  // 0 left, 1 right, 2 none
  } m_Input;
  int32_t m_VehicleIndex;
  int32_t m_OwnerCollisionID;
  float m_PosX, m_PosY;
  float m_VelX, m_VelY;
  float m_AimInput;  // the owner's own rotation in radians
  float m_OwnerVecX, m_OwnerVecY;
  float m_OwnerValue;
  float m_ForcedPower;  // 0 or more replaces a launcher's power-up
  float m_OwnerValues[4];
  // --- written by the gadget ---
  GadgetBoolSet m_RequestFlags;
  GadgetBoolSet m_InputFlags;
  GadgetBoolSet m_StateFlags;
  float m_OutAimPosition;
  float m_OutAimAngle;
  float m_OutPower;
  float m_OutValue;
  int32_t m_OutFacing;
  float m_OutForceX, m_OutForceY;
  float m_OutVelX, m_OutVelY;
  float m_OutPosX, m_OutPosY;
  float m_OutFloat;
  int32_t m_OutState;
  float m_OutVecX, m_OutVecY;
  char m_FuseAnimName[kMaxFuseAnimName];
  float m_FuseTime;
  int32_t m_OutIndex;

  GadgetParams() {
    m_OwnerFlags.m_Bits = 0x100;
    m_Time = 0.0f;
    m_CreatureIndex = -1;
    m_Input.m_CurrentUnitIndex = -1;
    m_Input.m_CurrentTeamIndex = -1;
    m_Input.m_Facing = 2;
    m_VehicleIndex = -1;
    m_OwnerCollisionID = -1;
    m_PosX = m_PosY = m_VelX = m_VelY = 0.0f;
    m_AimInput = 0.0f;
    m_OwnerVecX = m_OwnerVecY = 0.0f;
    m_OwnerValue = 0.0f;
    m_ForcedPower = -1.0f;
    for (float& f : m_OwnerValues) f = 0.0f;
    m_OutAimPosition = m_OutAimAngle = m_OutPower = m_OutValue = 0.0f;
    m_OutFacing = 0;
    m_OutForceX = m_OutForceY = m_OutVelX = m_OutVelY = m_OutPosX = m_OutPosY = 0.0f;
    ResetOutput();
  }

  // The output part back to its defaults; the output values without a
  // default keep their contents (they count only with their request bits).
  void ResetOutput() {
    m_RequestFlags.m_Bits = 0;
    m_InputFlags.m_Bits = 0x38377FE;
    m_StateFlags.m_Bits = 0x80;
    m_OutFloat = -1.0f;
    m_OutState = 11;
    m_OutVecX = m_OutVecY = 0.0f;
    std::memset(m_FuseAnimName, 0, sizeof(m_FuseAnimName));
    m_FuseTime = 0.0f;
    m_OutIndex = -1;
  }
  bool GetFlag(int32_t iBit) const { return m_InputFlags.Get(iBit); }
};
