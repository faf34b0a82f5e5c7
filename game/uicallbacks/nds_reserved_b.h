// nds_reserved_b: the primers of two fields the data declares and the game
// does not serve. None is served yet: each answers 0, so that its item keeps
// its loaded values.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_reserved_b {

inline constexpr uint16_t kFieldReservedBStub00D0 = 0xD0;
int NDSPRIMER_ReservedBStub00D0(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedBStub00D1 = 0xD1;
int NDSPRIMER_ReservedBStub00D1(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[2];
// Registers them in that order; the master registrar registers the same
// rows itself and does not call this.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_reserved_b
