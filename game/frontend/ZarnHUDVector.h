// The one way HUD elements store a world point, offset or rotation.
#pragma once

inline void ZarnHUDSet3(float (&afOut)[3], float fX, float fY, float fZ) {
  afOut[0] = fX;
  afOut[1] = fY;
  afOut[2] = fZ;
}
