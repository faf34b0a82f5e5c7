/*
 * Passes one registry through the five callback groups in a fixed order, while the platform's own
 * registrar leaves its registry untouched; both return true without looking at any result, so true
 * does not prove that a callback was registered.
 */
#include "game/uicallbacks/UICB_MasterRegister.h"

#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "game/uicallbacks/UICallbacks_ALL_MONITOR.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"

bool UICB_ALL_MasterRegister(cVI2_CBRegistry& reg) {
  UICBInterface_ALL_FLOW::__RegisterInterface(reg);
  UICBInterface_ALL_EXCEPTION::__RegisterInterface(reg);
  UICBInterface_ALL_SCENE::__RegisterInterface(reg);
  UICBInterface_ALL_MONITOR::__RegisterInterface(reg);
  UICBInterface_ALL_ACTIVATOR::__RegisterInterface(reg);
  return true;
}

bool UICB_PC_MasterRegister(cVI2_CBRegistry& /*reg*/) { return true; }
