/*
 * Answers its one field with 0 and leaves the query untouched.
 */
#include "game/uicallbacks/nds_unserved_field.h"

namespace NDSInterface_unserved_field {

int NDSPRIMER_UnservedField5F(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

}  // namespace NDSInterface_unserved_field
