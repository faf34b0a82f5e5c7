// nds_blank_field: the primers of one field that shows a blank text.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_blank_field {

inline constexpr uint16_t kFieldBlankText0092 = 0x92;
int NDSPRIMER_BlankText0092(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[1];
// Registers them in that order; the master registrar registers the same
// rows itself and does not call this.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_blank_field
