#include "common/ui/cVI2_2DCursor.h"

#include "common/ui/cVUZ_Report.h"

void cVI2_2DCursor::Render(float) {
  static bool s_bSaid = false;
  if (s_bSaid) return;
  s_bSaid = true;
  VUZ_Print("cVI2_2DCursor: least form, the UI cursor is not drawn");
}
