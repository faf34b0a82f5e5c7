#include "common/ui/cNDS_System.h"

#include "common/ui/cVUZ_Report.h"

bool cNDS_System::Initialise(const std::vector<cVI2_Registrar>& registrars) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cNDS_System: least form, no data-binding file is read and no field is bound");
  }
  return cVI2_RegistrarSet::Initialise(registrars);
}
