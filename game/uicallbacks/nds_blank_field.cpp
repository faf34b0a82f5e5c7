/*
 * Answers one field with a single blank marked as literal text, whatever context the query
 * carries, and registers that primer.
 */
#include "game/uicallbacks/nds_blank_field.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_blank_field {

int NDSPRIMER_BlankText0092(cNDS_Query* pQuery) {
  // Answered also without a query, which then gets nothing.
  if (pQuery == nullptr) return 1;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

const NDS_PrimerRow kPrimers[1] = {
    {&NDSPRIMER_BlankText0092, kFieldBlankText0092},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // The row count comes from the array itself, here one.
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_blank_field
