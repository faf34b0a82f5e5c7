/*
 * Gives the tank's behaviour a car's part masks, its own jump rule and a boost sound. SetUpVehicle
 * reads the sound's name, and UpdateSounds starts and mutes it by comparing the part's double jump
 * with m_bBoostOn. The car's single logical byte is registered and restored ahead of the tank's
 * block.
 */
#include "game/vehicles/BrumballCarVehicle.h"

#include "game/audio/SoundMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/vehicles/VehiclePart.h"

// The class record stays with the other kinds' (VehicleKinds.cpp).

BrumballCarVehicle::BrumballCarVehicle() : m_CarLd(kUnwrittenFill) {}

void BrumballCarVehicle::GetPartMasks(int32_t& iSide, int32_t& iMiddle, int32_t& iBody) const {
  iSide = kMask_Side;
  iMiddle = kMask_Middle;
  iBody = kMask_Body;
}

// The car may boost again in the air: jump permission alone.
bool BrumballCarVehicle::CanJump() { return GetGadgetParams().m_InputFlags.Get(kPermit_Jump); }

void BrumballCarVehicle::RegisterLogicalRanges() {
  TankVehicle::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_CarLd, &m_CarLd + 1);
}

FLOW_DATA_DEFINE_CHAIN(BrumballCarVehicle, TankVehicle, m_CarLd)
FLOW_DATA_DEFINE_NAMES(BrumballCarVehicle, TankVehicle, m_CarLd)

uint32_t BrumballCarVehicle::RestoreData(const uint8_t* pIn) {
  // The tank's part of the data is checked before anything is written, so a refused block leaves
  // the car unchanged. The full size is still returned, so the reader can step over it.
  if (!TankVehicle::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "BrumballCarVehicle", &m_CarLd, pIn, kOwnDataSize);
  return kOwnDataSize + TankVehicle::RestoreData(pIn + kOwnDataSize);
}

void BrumballCarVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                                      int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  TankVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  // Simulation copies read no sound name, and the empty name then makes UpdateSounds return early.
  if (!IsSimulationCopy()) m_BoostSound = ReadOptionalText("?BoostSound");
  m_bBoostOn = false;
}

bool BrumballCarVehicle::IsIdleWithOccupant() {
  return TankVehicle::IsIdleWithOccupant() && !GetGadgetParams().m_StateFlags.Get(6);
}

void BrumballCarVehicle::UpdateSounds() {
  TankVehicle::UpdateSounds();
  VehiclePart* pPart = GetPrimaryPartConst();
  if (m_BoostSound.empty() || pPart == nullptr) return;
  // (A sound fires as an event: it cannot be moved along after it starts.)
  const bool bDoubleJumping = pPart->IsDoubleJumping();
  // m_bBoostOn makes the sound start once per boost, not on every update while the car rises.
  if (bDoubleJumping && !m_bBoostOn && pPart->GetDriveVelocity().y > 0.0f && !pPart->GetIsDummy() && !pPart->IsOnGround(false)) {
    const CollisionVec2 at = GetPosition();
    SoundMan::PlaySoundAt(m_BoostSound.c_str(), XVector2f{at.x, at.y});
    m_bBoostOn = true;
  } else if (!bDoubleJumping && m_bBoostOn) {
    // Waits for the double jump to end. Falling or landing alone does not mute the sound.
    SoundMan::MuteSoundEvent(m_BoostSound.c_str());
    m_bBoostOn = false;
  }
}
