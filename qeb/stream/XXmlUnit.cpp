/*
 * Reads the tagging setting into a switch when the unit's module starts, and hands the class
 * records of the XML writer and reader to the class manager.
 */
#include "qeb/stream/XXmlUnit.h"

#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xbase/XUnitContext.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XXmlUnit, "XXml", UNITID_XXml, 0);

namespace {

// Stays false until the module below has run InitTagging.
constinit bool s_bTaggingEnabled = false;

HRESULT InitTagging() {
  int iEnabled = 0;
  QebConfigGetInt("XXml.TaggingEnabled", &iEnabled);
  // Any non-zero setting, negative ones included, turns the switch on.
  s_bTaggingEnabled = iEnabled != 0;
  return S_OK;
}

XAutoInitModule s_TaggingModule("XXml_tagging", 0, &InitTagging, nullptr, &g_XXmlUnit);

}  // namespace

bool XXmlIsTaggingEnabled() { return s_bTaggingEnabled; }

void QebXmlRegisterClasses() {
  QebClassManager::RegisterClass(&XXmlObjectOut::c_class);
  QebClassManager::RegisterClass(&XXmlObjectIn::c_class);
}
