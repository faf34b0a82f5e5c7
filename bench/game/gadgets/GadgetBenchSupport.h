// What the gadget benchmarks share: a gadget's equipment data from a few
// keys, and the params of the current creature that owns the gadget.
#pragma once

#include <cstdint>
#include <string>

#include "game/gadgets/GadgetParams.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace gadgetbench {

// The keys given with one deployment; with bAim, an aim helper that turns
// by presses from 0 to 180 degrees.
inline QebPtr<QebScript::Datum> GadgetDatum(const std::string& strKeys, bool bAim = true) {
  const std::string strAim =
      bAim ? " AimAngleHelper = { Style = Press; LoopStyle = None; Speed = 1.0; AccelerationTime = 0.0; "
             "UseFacing = true; ShowReticle = false; AnimAngles = { Min = -180; Max = 180; } "
             "Wedges = { W0 = { Dir = MinToMax; Min = 0.0; Max = 180.0; Anim = \"Aim\"; } } }"
           : "";
  const std::string strText = "Equip = { Gadget = { DeploymentLimit = 1; " + strKeys + strAim + " } }";
  return QebScript::Datum::Parse("Equip.txt", strText.data(), strText.data() + strText.size());
}

// Creature 0, the first unit of team 0, facing right, with the owner flags.
inline GadgetParams CurrentCreatureParams(uint32_t uOwnerFlags) {
  GadgetParams params;
  params.m_OwnerFlags.m_Bits = uOwnerFlags;
  params.m_CreatureIndex = 0;
  params.m_Input.m_CurrentTeamIndex = 0;
  params.m_Input.m_CurrentUnitIndex = 0;
  params.m_Input.m_Facing = 1;
  return params;
}

}  // namespace gadgetbench
