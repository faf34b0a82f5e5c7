#include "game/vehicles/BrumballCarVehicle.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"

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
  if (!TankVehicle::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "BrumballCarVehicle", &m_CarLd, pIn, kOwnDataSize);
  return kOwnDataSize + TankVehicle::RestoreData(pIn + kOwnDataSize);
}
