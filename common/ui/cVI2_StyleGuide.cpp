#include "common/ui/cVI2_StyleGuide.h"

#include "common/ui/cVUZ_Report.h"

bool cVI2_StyleGuide::Load() {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cVI2_StyleGuide: least form, styleguide.txt is not read and no style applies");
  }
  Empty();
  return false;
}
