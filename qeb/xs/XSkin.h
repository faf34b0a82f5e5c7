// Skinning data: skeletons, bones, the skin node that ties a subtree to a
// skeleton, the skinned shape with its matrix palette, per-vertex weights
// (plain, or with palette indices) and the console skinned forms.
#pragma once

#include <cstdint>

#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XVertexDataSet.h"

class QebArray;

class XBone : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBone)
 public:
  XMatrix4f m_PoseMatrix;  // bind pose; identity
  XMatrix4f m_Transform;   // current; identity
  uint8_t m_Affine = 0;
};

// One entry per joint in each array, indexed by joint number.
class XSkeleton : public XNode {
  XCTR_DECLARE_CONTAINER(XSkeleton)
 public:
  QebArray* m_JointTransforms = nullptr;
  QebArray* m_ParentTransforms = nullptr;  // parent joint number of each joint
  QebArray* m_JointNames = nullptr;
  QebArray* m_PoseMatrices = nullptr;
  QebArray* m_Transforms = nullptr;
};

class XSkin : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XSkin)
 public:
  XNode* m_Skeleton = nullptr;
  uint8_t m_Visible = 1;
  uint32_t m_LastFrameProcessed = 0xFFFFFFFFu;  // no pass yet; never stored
};

class XSkinShape : public XShape {
  XCTR_DECLARE_CONTAINER(XSkinShape)
 public:
  QebArray* m_Bones = nullptr;  // entry i: the bone palette index i names
};

class XWeightSet : public XVertexDataSet {
  XCTR_DECLARE_CONTAINER(XWeightSet)
 public:
  uint16_t m_WeightCount = 0;   // weights per vertex
  QebArray* m_Weight = nullptr;  // vertex after vertex
};

// 8-bit palette indices: one palette addresses at most 256 bones.
class XPaletteWeightSet : public XWeightSet {
  XCTR_DECLARE_CONTAINER(XPaletteWeightSet)
 public:
  QebArray* m_Indices = nullptr;  // parallel to "Weight"
  int32_t m_SlIndexHandle = -1;   // never stored
  int32_t m_SlWeightHandle = -1;  // never stored
};

class XNgcSkinCoordSet : public XCoordSet {
  XCTR_DECLARE_CONTAINER(XNgcSkinCoordSet)
 public:
  QebArray* m_Coord = nullptr;  // flat floats
};

class XPS2SkinnedTriSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XPS2SkinnedTriSet)
 public:
  QebArray* m_BoneIndices = nullptr;
};

class XPS2SkinnedTriStripSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XPS2SkinnedTriStripSet)
 public:
  QebArray* m_BoneIndices = nullptr;
  QebArray* m_StripLength = nullptr;  // vertex count of each strip
};
