#include "common/ui/cVI2_CBSystem.h"

#include "common/ui/cVUZ_Report.h"

bool cVI2_CBSystem::Initialise(const std::vector<cVI2_Registrar>& registrars) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cVI2_CBSystem: least form, no callback file is read and no front-end callback is called");
  }
  return cVI2_RegistrarSet::Initialise(registrars);
}
