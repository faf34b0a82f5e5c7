// The level data an authoring tool exports beside a scene graph: collision,
// 2-D boxes and circles, path finding, named positions, regions, trigger
// boxes, light grids, detail objects, scenery effects, the level record
// (settings, reference points, building placements, phantoms), visibility
// data and the culling tree. Data only: read and written through the
// registered fields.
#pragma once

#include <cstdint>

#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xs/XNode.h"

// Holds exported level data in plain records, with single values as direct members and sequences
// behind QebArray pointers. The pointers start null and do not tell the element type, which is set
// by the field tables in XLevelData.cpp, so code using an array must check for null and take the
// type from there. Numbers and vectors start at zero, except the trigger box flags. Larger things
// are often spread over several arrays, and whoever edits one of these has to keep the related
// ones in step.
class QebArray;

class XBoundBoxGroup : public XGroup {
  XCTR_DECLARE_CONTAINER(XBoundBoxGroup)
 public:
  XVector3f m_Dimensions{0.0f, 0.0f, 0.0f};
};

class XBox2D : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBox2D)
 public:
  uint32_t m_GroupId = 0;
  XString m_MaterialName;
  // Points in the plane, unlike the three-part Coord3f vertices of XRegionData.
  QebArray* m_Vertices = nullptr;  // XCoord2f
};

class XBox2DCircle : public XInteriorNode {
  XCTR_DECLARE_CONTAINER(XBox2DCircle)
 public:
  uint32_t m_GroupId = 0;
  XString m_MaterialName;
  XCoord2f m_CircleCenter{0.0f, 0.0f};
  float m_Radius = 0.0f;
};

class XCollisionData : public XContainer {
  XCTR_DECLARE_CONTAINER(XCollisionData)
 public:
  // A sphere is split in two: the centre here as Coord3f, the radius in m_SphereRadii as Float32.
  QebArray* m_SphereCentres = nullptr;
  QebArray* m_SphereRadii = nullptr;
  QebArray* m_Geom = nullptr;  // XCollisionGeometry references
};

class XCollisionGeometry : public XNode {
  XCTR_DECLARE_CONTAINER(XCollisionGeometry)
 public:
  float m_Restitution = 0.0f;
  float m_Friction = 0.0f;
  float m_Mass = 0.0f;
  // Uint16 elements, so an index cannot go beyond 65535.
  QebArray* m_Indices = nullptr;
  // Single Float32 values, not coordinate elements, so the array's length counts floats and not
  // points.
  QebArray* m_Vertices = nullptr;
};

class XDetailObjectsData : public XContainer {
  XCTR_DECLARE_CONTAINER(XDetailObjectsData)
 public:
  // File path and script name are strings; position, orientation and scale are Vector3f elements,
  // so orientation has three numbers, not four.
  QebArray* m_DetailObjectFilePath = nullptr;
  QebArray* m_DetailObjectScriptName = nullptr;
  QebArray* m_DetailObjectPosition = nullptr;
  QebArray* m_DetailObjectOrientation = nullptr;
  QebArray* m_DetailObjectScale = nullptr;
};

class XRampoExportedData : public XContainer {
  XCTR_DECLARE_CONTAINER(XRampoExportedData)
 public:
  uint8_t m_Epoch = 0;
  float m_FogNear = 0.0f;
  float m_FogFar = 0.0f;
  uint8_t m_FogType = 0;
  uint8_t m_SkyBoxType = 0;
  XCoord3f m_SkyBoxPosition{0.0f, 0.0f, 0.0f};
  uint8_t m_WaterType = 0;
  float m_WaterHeight = 0.0f;
  QebArray* m_RefPointName = nullptr;
  QebArray* m_RefPointPosition = nullptr;
  QebArray* m_RefPointOrientation = nullptr;
  QebArray* m_BPName = nullptr;
  QebArray* m_BPPosition = nullptr;
  // Registered with the boolean type, unlike the number arrays around it.
  QebArray* m_BPVictoryLocation = nullptr;
  // Int8 elements, so negative values are possible here, while m_BPBonusType is unsigned.
  QebArray* m_BPBuildingType = nullptr;
  // Present from version 2 of the class on.
  QebArray* m_BPBonusType = nullptr;
  QebArray* m_BPBuildingName = nullptr;
  QebArray* m_BPBuildingPlayerId = nullptr;
  QebArray* m_BPBuildingOrientation = nullptr;
  QebArray* m_BPBuildingConnections = nullptr;
  QebArray* m_PhantomSphereName = nullptr;
  QebArray* m_PhantomBoxName = nullptr;
  QebArray* m_PhantomSpherePosition = nullptr;
  QebArray* m_PhantomBoxPosition = nullptr;
  QebArray* m_PhantomSphereRadius = nullptr;
  QebArray* m_PhantomBoxExtents = nullptr;
  // Present from version 3 on.
  QebArray* m_SceneryEffects = nullptr;  // XSceneryEffectData references
};

class XLightGrid : public XContainer {
  XCTR_DECLARE_CONTAINER(XLightGrid)
 public:
  XCoord3f m_Min{0.0f, 0.0f, 0.0f};
  XCoord3f m_Max{0.0f, 0.0f, 0.0f};
  uint32_t m_XSize = 0;
  uint32_t m_YSize = 0;
  uint32_t m_ZSize = 0;
  // One flat array for the whole grid; the three sizes are kept apart from it and nothing here
  // ties its length to them.
  QebArray* m_Data = nullptr;  // XColor4ub
};

class XPathFinderData : public XContainer {
  XCTR_DECLARE_CONTAINER(XPathFinderData)
 public:
  QebArray* m_NodePosition = nullptr;
  QebArray* m_NodeDirection = nullptr;
  QebArray* m_NodeCost = nullptr;
  QebArray* m_EdgeIndexBase = nullptr;
  // Uint8 elements, so one entry counts at most 255, while m_EdgeIndexBase and m_EdgeTargets are
  // Uint16 and reach 65535.
  QebArray* m_EdgeCount = nullptr;
  QebArray* m_EdgeTargets = nullptr;
  QebArray* m_EdgeCost = nullptr;
};

class XPositionData : public XContainer {
  XCTR_DECLARE_CONTAINER(XPositionData)
 public:
  QebArray* m_Name = nullptr;
  QebArray* m_Type = nullptr;
  QebArray* m_Pos = nullptr;
  QebArray* m_Dir = nullptr;
  QebArray* m_MineType = nullptr;
};

class XRegionData : public XContainer {
  XCTR_DECLARE_CONTAINER(XRegionData)
 public:
  QebArray* m_Vertices = nullptr;
};

class XSceneryEffectData : public XContainer {
  XCTR_DECLARE_CONTAINER(XSceneryEffectData)
 public:
  XString m_ScriptName;
  QebArray* m_EmitterNames = nullptr;
  // Present from version 2 on, as Vector3f elements.
  QebArray* m_EmitterRotation = nullptr;
  XVector3f m_Position{0.0f, 0.0f, 0.0f};
  XVector3f m_Orientation{0.0f, 0.0f, 0.0f};
  float m_MinActiveTime = 0.0f;
  float m_MaxActiveTime = 0.0f;
  float m_MinInactiveTime = 0.0f;
  float m_MaxInactiveTime = 0.0f;
  // Registered as a boolean although it is kept in a byte.
  uint8_t m_TimerActivated = 0;
  XString m_SoundEffectName;
  float m_WindFactor = 0.0f;
};

// One spatial tree in parallel arrays, one entry per tree node.
class XTreeCullNode : public XCore {
  XCTR_DECLARE_CONTAINER(XTreeCullNode)
 public:
  QebArray* m_Min = nullptr;
  QebArray* m_Max = nullptr;
  QebArray* m_ShapeIndex = nullptr;
  QebArray* m_ShapeCount = nullptr;
  // Uint16 elements, whereas m_ShapeIndex is Uint32.
  QebArray* m_NextOutside = nullptr;
  QebArray* m_Splits = nullptr;
  QebArray* m_Axes = nullptr;
  QebArray* m_PVS = nullptr;
};

// Plain numbers and not bits, despite the name: PositionHigh and PositionLow combined would give
// 3, which has no name.
enum TriggerBoxFlags : int32_t { PositionLocked = 0, PositionHigh = 1, PositionLow = 2 };

class XTriggerBox : public XContainer {
  XCTR_DECLARE_CONTAINER(XTriggerBox)
 public:
  // The field table states the same default, so both places must change together.
  int32_t m_eFlags = PositionHigh;
  uint8_t m_bCanUsePlayerLockedCam = 0;
  XVector3f m_vUpper{0.0f, 0.0f, 0.0f};
  XVector3f m_vLower{0.0f, 0.0f, 0.0f};
  XVector3f m_vTriggerCamPos{0.0f, 0.0f, 0.0f};
};

class XVisibilityData : public XContainer {
  XCTR_DECLARE_CONTAINER(XVisibilityData)
 public:
  QebArray* m_Data = nullptr;    // XVisibilityDataItem references
  QebArray* m_Shapes = nullptr;  // XShape references
};

class XVisibilityDataItem : public XContainer {
  XCTR_DECLARE_CONTAINER(XVisibilityDataItem)
 public:
  XCoord3f m_Min{0.0f, 0.0f, 0.0f};
  XCoord3f m_Max{0.0f, 0.0f, 0.0f};
  uint16_t m_ShapeCount = 0;
  // Only 16 bits wide, while XTreeCullNode registers its shape indices as Uint32.
  uint16_t m_ShapeIndex = 0;
  uint16_t m_Left = 0;
  uint16_t m_Right = 0;
};
