// What the strikes share: holding the owner still (movement permission
// bits 1 to 3 of its params), the turn clock, their child meshes, and a
// target callback that takes every point.
#pragma once

#include <string>

#include "game/gadgets/GadgetParams.h"
#include "game/gadgets/TargetHelper.h"

class BaseGadget;
class BaseMesh;

namespace StrikeSupport {

// Movement permission bits 1 to 3: cleared while a strike runs.
void HoldOwner(GadgetParams& rParams, bool bMayMove = false);
// The turn clock runs or stands still (nothing without turn stats).
void SetTurnClock(bool bRunning);
// A hidden mesh made by class id as a child of the gadget; null with the
// report text when it cannot be made.
BaseMesh* CreateChildMesh(BaseGadget* pOwner, const char* pszWhat, const char* pszFailure);
// Hidden, marked for re-creation and its animations reset (null is skipped).
void HideAndReset(BaseMesh* pMesh);
// Plays the mesh's clip from its start, looping or once (null is skipped).
void PlayMeshAnim(BaseMesh* pMesh, const std::string& strAnim, bool bLoop);

// Every point the cursor can reach is a target.
class AnyTargetCallback : public TargetHelperCallback {
 public:
  bool IsValidTarget(float, float) override { return true; }
};

}  // namespace StrikeSupport
