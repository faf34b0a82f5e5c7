// Where a named node (a locator: a hand, a muzzle, a head) of a mesh
// resource lies, read from the loaded mesh descriptor's own graph in its
// rest pose. No instance is needed, so the answer is the same in a run that
// draws and in one that does not, and logic may act on it: our meshes' clips
// carry lengths but no curves, so the rest pose is the pose.
//
// A mesh placed in the world by a position, rotation (radians about x, y
// and z, in that order) and scale puts its locator at
// WorldPosition(placement, rest transform).
#pragma once

#include <cstdint>

#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XVector3.h"

class XMeshDescriptor;
class XNode;

class MeshLocator {
 public:
  struct Placement {
    XVector3f vPosition{0.0f, 0.0f, 0.0f};
    XVector3f vRotation{0.0f, 0.0f, 0.0f};
    XVector3f vScale{1.0f, 1.0f, 1.0f};
  };

  // The loaded mesh resource of that name, or null (nothing loaded, another
  // kind of resource, or no such name).
  static XMeshDescriptor* FindMesh(const char* pszResource);
  // The node's transform relative to the mesh (every transform from the
  // mesh's root group down to the node, the node's own included). False,
  // rOut untouched, when the mesh or the node is not there.
  static bool FindRestTransform(const XMeshDescriptor* pMesh, const char* pszNode, XMatrix43f& rOut);
  static bool FindRestTransform(const char* pszResource, const char* pszNode, XMatrix43f& rOut);
  // A node's own transform: a group's matrix core (a composed transform
  // from its parts, pivots left out), identity for any other node.
  static XMatrix43f NodeMatrix(XNode* pNode);
  // The placement as a matrix (scale, then rotation, then position).
  static XMatrix43f PlacementMatrix(const Placement& placement);
  // Where a point given relative to a node transform lands once the mesh is
  // placed.
  static XVector3f WorldPosition(const Placement& placement, const XMatrix43f& mRest,
                                 const XVector3f& vLocal = XVector3f{0.0f, 0.0f, 0.0f});
  // The same for a placement kept as three arrays (a logical block's).
  static void WorldPosition(const float afPosition[3], const float afRotation[3], const float afScale[3],
                            const XMatrix43f& mRest, float afOut[3]);

 private:
  static bool Walk(XNode* pNode, const char* pszName, const XMatrix43f& mAbove, XMatrix43f& rOut,
                   uint32_t uDepth);
};
