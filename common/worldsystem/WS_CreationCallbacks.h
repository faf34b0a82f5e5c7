// The world system's named creation callbacks, as the application shell
// registers them with the graphical resource manager at start-up. The
// landscape layers', the water layers', the damage pass's and the girders' callbacks are each
// handed the custom instance the world asks for and build its geometry and
// shape below that instance's root group; the sky box's builds the sky box
// mesh when it loads.
#pragma once

#include "qeb/xrm/XGraphicalResourceManager.h"

class WS_CreationCallbacks {
 public:
  // The world system's callback of that name, or null for a name it does
  // not build (yet).
  static XResourceCallback Find(const char* pszName);

  // The landscape layers' instance callbacks: the layer's shape below the
  // instance's root group; E_FAIL for anything but a custom instance, or
  // when the layer cannot be built.
  static HRESULT CreateWSLayerBG(IXUnknown* pInstance);
  static HRESULT CreateWSLayerMID(IXUnknown* pInstance);
  static HRESULT CreateWSLayerFG(IXUnknown* pInstance);
  // The water's instance callbacks ("WSWaterBack", "WSWaterFront"): the
  // record's geometry below the instance's root group; E_FAIL as above.
  static HRESULT CreateWSWaterGeometryBack(IXUnknown* pInstance);
  static HRESULT CreateWSWaterGeometryFront(IXUnknown* pInstance);
  // The girders' instance callback ("Girder"): the girders' shape below the
  // instance's root group; E_FAIL as above.
  static HRESULT CreateGirderGeometry(IXUnknown* pInstance);
  // The damage pass's instance callback ("Damage"): the damage shape below
  // the instance's root group, for the damage pass making the instance;
  // E_FAIL as above, and when no damage pass is making one.
  static HRESULT CreateDamageGeometry(IXUnknown* pInstance);
  // The collision pass's instance callback ("Collision"): the collision
  // shape below the instance's root group; E_FAIL as above.
  static HRESULT CreateCollisionGeometry(IXUnknown* pInstance);
};
