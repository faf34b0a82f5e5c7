// nds_reserved_a: the primers of eight fields the data declares and the game
// does not serve. None is served yet: each answers 0, so that its item keeps
// its loaded values.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_reserved_a {

inline constexpr uint16_t kFieldReservedAStub0081 = 0x81;
int NDSPRIMER_ReservedAStub0081(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0082 = 0x82;
int NDSPRIMER_ReservedAStub0082(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0083 = 0x83;
int NDSPRIMER_ReservedAStub0083(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0084 = 0x84;
int NDSPRIMER_ReservedAStub0084(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0085 = 0x85;
int NDSPRIMER_ReservedAStub0085(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0086 = 0x86;
int NDSPRIMER_ReservedAStub0086(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0087 = 0x87;
int NDSPRIMER_ReservedAStub0087(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldReservedAStub0088 = 0x88;
int NDSPRIMER_ReservedAStub0088(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[8];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_reserved_a
