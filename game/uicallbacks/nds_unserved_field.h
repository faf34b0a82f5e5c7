// One field the data declares that the game does not serve.
#pragma once

#include <cstdint>

class cNDS_Query;

namespace NDSInterface_unserved_field {

inline constexpr uint16_t kFieldUnservedField5F = 0x5F;

int NDSPRIMER_UnservedField5F(cNDS_Query* pQuery);

}  // namespace NDSInterface_unserved_field
