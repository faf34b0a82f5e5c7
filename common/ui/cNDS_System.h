// The UI data-binding database. Least form: it runs the game's data
// registration functions, but reads no data-binding file and binds no field.
#pragma once

#include <vector>

#include "common/ui/cVI2_Registrars.h"

class cNDS_System : public cVI2_RegistrarSet {
 public:
  // Says once that it is a least form.
  bool Initialise(const std::vector<cVI2_Registrar>& registrars);
};
