// The UI callback database. Least form: it runs the game's callback
// registration functions, but reads no callback file and looks no callback
// up, so no front-end callback is ever called.
#pragma once

#include <vector>

#include "common/ui/cVI2_Registrars.h"

class cVI2_CBSystem : public cVI2_RegistrarSet {
 public:
  // Says once that it is a least form.
  bool Initialise(const std::vector<cVI2_Registrar>& registrars);
};
