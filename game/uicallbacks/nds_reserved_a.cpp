/*
 * Gives the field indices 0x81 to 0x88 primers that ignore their query and answer 0. None of them
 * reads through the pointer, so a null query gets the same answer as a real one. The functions
 * reach the registry through the rows of kPrimers, which __RegisterInterface passes on in one
 * call.
 */
#include "game/uicallbacks/nds_reserved_a.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_reserved_a {

int NDSPRIMER_ReservedAStub0081(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0082(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0083(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0084(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0085(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0086(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0087(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_ReservedAStub0088(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

// Each row ties a function to the index constant of the same number; a mixed-up pair would answer
// for the wrong field.
const NDS_PrimerRow kPrimers[8] = {
    {&NDSPRIMER_ReservedAStub0081, kFieldReservedAStub0081},
    {&NDSPRIMER_ReservedAStub0082, kFieldReservedAStub0082},
    {&NDSPRIMER_ReservedAStub0083, kFieldReservedAStub0083},
    {&NDSPRIMER_ReservedAStub0084, kFieldReservedAStub0084},
    {&NDSPRIMER_ReservedAStub0085, kFieldReservedAStub0085},
    {&NDSPRIMER_ReservedAStub0086, kFieldReservedAStub0086},
    {&NDSPRIMER_ReservedAStub0087, kFieldReservedAStub0087},
    {&NDSPRIMER_ReservedAStub0088, kFieldReservedAStub0088},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_reserved_a
