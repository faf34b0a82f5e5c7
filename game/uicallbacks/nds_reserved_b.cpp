/*
 * Answers 0 for the field indices 0xD0 and 0xD1 without reading the query, null or not; the
 * kPrimers rows tie each function to its index for registration.
 */
#include "game/uicallbacks/nds_reserved_b.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_reserved_b {

int NDSPRIMER_ReservedBStub00D0(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedBStub00D1(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[2] = {
    {&NDSPRIMER_ReservedBStub00D0, kFieldReservedBStub00D0},
    {&NDSPRIMER_ReservedBStub00D1, kFieldReservedBStub00D1},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_reserved_b
