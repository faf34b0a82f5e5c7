/*
 * Describes the level data classes to the container system so that their members can be read and
 * written as named fields. Each XS_FIELDS table ties members to a field name and a value type, and
 * the XS_DEFINE_CONTAINER after it names the base class, the category and a closing number. There
 * is no processing code here: the tables are the whole link between the data and the classes in
 * the header. A member changed in the header therefore needs its table entry changed as well, and
 * a member without an entry is not covered by the registered fields.
 */
#include "qeb/xs/XLevelData.h"

#include "qeb/xs/XSClassFamily.h"

// The names carry no numbers, so their order has to follow the TriggerBoxFlags enum in the header:
// PositionLocked is 0, PositionHigh 1 and PositionLow 2. A name inserted in the middle would shift
// the ones after it away from their enum values. The table of XTriggerBox uses this type for
// m_eFlags, with PositionHigh as the default, so the definition has to stand above that table.
XS_ENUM_TYPE(s_XLevelDataTriggerBoxFlags, "TriggerBoxFlags", "PositionLocked", "PositionHigh", "PositionLow")

// The "Description" texts the circle's fields carry for the authoring tool.
#define XLEVELDATA_DESCRIPTION(var, text)                                                   \
  static const XFieldAttributeParam var##_Params[] = {{text, nullptr}, {nullptr, nullptr}}; \
  static const XFieldAttribute var[] = {{"Description", var##_Params}, {nullptr, nullptr}};
XLEVELDATA_DESCRIPTION(s_XLevelDataGroupId, "Group id, assigned in Maya.")
XLEVELDATA_DESCRIPTION(s_XLevelDataMaterialName,
                       "Name of the material, determined from the Maya assigned shader name.")
XLEVELDATA_DESCRIPTION(s_XLevelDataCircleCenter, "Circle center.")
XLEVELDATA_DESCRIPTION(s_XLevelDataRadius, "Radius of circle.")
#undef XLEVELDATA_DESCRIPTION

static XSFieldSpec XLevelDataDescribed(XSFieldSpec spec, const XFieldAttribute* pAttributes) {
  // Only the attribute pointer is replaced; whatever XS_PRIM or XS_MATH put into the spec stays.
  // The spec is passed by value, so the result of those macros can be wrapped right inside a field
  // table. The pointer is stored, not the texts, which works because the arrays passed in are
  // static and last as long as the program. They have no count: a pair of nulls ends both the
  // attribute list and its parameter list, and a new attribute must go before that pair.
  spec.pAttributes = pAttributes;
  // The changed copy becomes the table entry. For the circle's m_Radius it is the Float32 spec
  // from XS_PRIM, now pointing at s_XLevelDataRadius, whose one attribute is "Description" with
  // the text "Radius of circle." The group id and material name of XBox2D are registered without
  // this step and so carry no description.
  return spec;
}

// The type in each entry has to agree with the member: a QebArray pointer says nothing about its
// elements, so for arrays the table is where the element type is fixed. Fields added later are
// wrapped in XSFromVersion, and the closing number of the class equals the highest version used.
// XRampoExportedData closes with 3, having m_BPBonusType from 2 and m_SceneryEffects from 3.
// XSceneryEffectData closes with 2, for m_EmitterRotation and the obsolete "RotationSpeed", which
// has no member any more. The other classes close with 0 and mark no field with a version.
XS_FIELDS(XBoundBoxGroup, XS_MATH(XBoundBoxGroup, m_Dimensions, "Dimensions", Vector3f))
XS_DEFINE_CONTAINER(XBoundBoxGroup, XGroup, kCategoryContainer, 0)

XS_FIELDS(XBox2D, XS_PRIM(XBox2D, m_GroupId, "GroupId", Uint32), XS_PRIM(XBox2D, m_MaterialName, "MaterialName", String),
          XS_MATH_ARRAY(XBox2D, m_Vertices, "Vertices", Coord2f, 0x09))
XS_DEFINE_CONTAINER(XBox2D, XInteriorNode, kCategoryContainer, 0)

XS_FIELDS(XBox2DCircle, XLevelDataDescribed(XS_PRIM(XBox2DCircle, m_GroupId, "GroupId", Uint32), s_XLevelDataGroupId),
          XLevelDataDescribed(XS_PRIM(XBox2DCircle, m_MaterialName, "MaterialName", String),
                              s_XLevelDataMaterialName),
          XLevelDataDescribed(XS_MATH(XBox2DCircle, m_CircleCenter, "CircleCenter", Coord2f), s_XLevelDataCircleCenter),
          XLevelDataDescribed(XS_PRIM(XBox2DCircle, m_Radius, "Radius", Float32), s_XLevelDataRadius))
XS_DEFINE_CONTAINER(XBox2DCircle, XInteriorNode, kCategoryContainer, 0)

XS_FIELDS(XCollisionData, XS_MATH_ARRAY(XCollisionData, m_SphereCentres, "SphereCentres", Coord3f, 0x09),
          XS_PRIM_ARRAY(XCollisionData, m_SphereRadii, "SphereRadii", Float32, 0x09),
          XS_REF_ARRAY(XCollisionData, m_Geom, "Geom", "XCollisionGeometry"))
XS_DEFINE_CONTAINER(XCollisionData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XCollisionGeometry, XS_PRIM(XCollisionGeometry, m_Restitution, "Restitution", Float32),
          XS_PRIM(XCollisionGeometry, m_Friction, "Friction", Float32),
          XS_PRIM(XCollisionGeometry, m_Mass, "Mass", Float32),
          XS_PRIM_ARRAY(XCollisionGeometry, m_Indices, "Indices", Uint16, 0x09),
          XS_PRIM_ARRAY(XCollisionGeometry, m_Vertices, "Vertices", Float32, 0x09))
XS_DEFINE_CONTAINER(XCollisionGeometry, XNode, kCategoryContainer, 0)

XS_FIELDS(XDetailObjectsData,
          XS_PRIM_ARRAY(XDetailObjectsData, m_DetailObjectFilePath, "DetailObjectFilePath", String, 0x09),
          XS_PRIM_ARRAY(XDetailObjectsData, m_DetailObjectScriptName, "DetailObjectScriptName", String, 0x09),
          XS_MATH_ARRAY(XDetailObjectsData, m_DetailObjectPosition, "DetailObjectPosition", Vector3f, 0x09),
          XS_MATH_ARRAY(XDetailObjectsData, m_DetailObjectOrientation, "DetailObjectOrientation", Vector3f, 0x09),
          XS_MATH_ARRAY(XDetailObjectsData, m_DetailObjectScale, "DetailObjectScale", Vector3f, 0x09))
XS_DEFINE_CONTAINER(XDetailObjectsData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XRampoExportedData, XS_PRIM(XRampoExportedData, m_Epoch, "Epoch", Uint8),
          XS_PRIM(XRampoExportedData, m_FogNear, "FogNear", Float32),
          XS_PRIM(XRampoExportedData, m_FogFar, "FogFar", Float32),
          XS_PRIM(XRampoExportedData, m_FogType, "FogType", Uint8),
          XS_PRIM(XRampoExportedData, m_SkyBoxType, "SkyBoxType", Uint8),
          XS_MATH(XRampoExportedData, m_SkyBoxPosition, "SkyBoxPosition", Coord3f),
          XS_PRIM(XRampoExportedData, m_WaterType, "WaterType", Uint8),
          XS_PRIM(XRampoExportedData, m_WaterHeight, "WaterHeight", Float32),
          XS_PRIM_ARRAY(XRampoExportedData, m_RefPointName, "RefPointName", String, 0x09),
          XS_MATH_ARRAY(XRampoExportedData, m_RefPointPosition, "RefPointPosition", Coord3f, 0x09),
          XS_MATH_ARRAY(XRampoExportedData, m_RefPointOrientation, "RefPointOrientation", Vector3f, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_BPName, "BPName", String, 0x09),
          XS_MATH_ARRAY(XRampoExportedData, m_BPPosition, "BPPosition", Coord3f, 0x09),
          XS_F(XRampoExportedData, m_BPVictoryLocation, "BPVictoryLocation", 0x09, XMFBoolDescriptor,
               XBase::BooleanTypeInfo),
          XS_PRIM_ARRAY(XRampoExportedData, m_BPBuildingType, "BPBuildingType", Int8, 0x09),
          XSFromVersion(XS_PRIM_ARRAY(XRampoExportedData, m_BPBonusType, "BPBonusType", Uint8, 0x09), 2),
          XS_PRIM_ARRAY(XRampoExportedData, m_BPBuildingName, "BPBuildingName", String, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_BPBuildingPlayerId, "BPBuildingPlayerId", Int32, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_BPBuildingOrientation, "BPBuildingOrientation", Float32, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_BPBuildingConnections, "BPBuildingConnections", Uint8, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_PhantomSphereName, "PhantomSphereName", String, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_PhantomBoxName, "PhantomBoxName", String, 0x09),
          XS_MATH_ARRAY(XRampoExportedData, m_PhantomSpherePosition, "PhantomSpherePosition", Coord3f, 0x09),
          XS_MATH_ARRAY(XRampoExportedData, m_PhantomBoxPosition, "PhantomBoxPosition", Coord3f, 0x09),
          XS_PRIM_ARRAY(XRampoExportedData, m_PhantomSphereRadius, "PhantomSphereRadius", Float32, 0x09),
          XS_MATH_ARRAY(XRampoExportedData, m_PhantomBoxExtents, "PhantomBoxExtents", Vector3f, 0x09),
          XSFromVersion(XS_REF_ARRAY(XRampoExportedData, m_SceneryEffects, "SceneryEffects", "XSceneryEffectData"),
                        3))
XS_DEFINE_CONTAINER(XRampoExportedData, XContainer, kCategoryContainer, 3)

XS_FIELDS(XLightGrid, XS_MATH(XLightGrid, m_Min, "Min", Coord3f), XS_MATH(XLightGrid, m_Max, "Max", Coord3f),
          XS_PRIM(XLightGrid, m_XSize, "XSize", Uint32), XS_PRIM(XLightGrid, m_YSize, "YSize", Uint32),
          XS_PRIM(XLightGrid, m_ZSize, "ZSize", Uint32), XS_MATH_ARRAY(XLightGrid, m_Data, "Data", Color4ub, 0x09))
XS_DEFINE_CONTAINER(XLightGrid, XContainer, kCategoryContainer, 0)

XS_FIELDS(XPathFinderData, XS_MATH_ARRAY(XPathFinderData, m_NodePosition, "NodePosition", Coord3f, 0x09),
          XS_MATH_ARRAY(XPathFinderData, m_NodeDirection, "NodeDirection", Vector3f, 0x09),
          XS_PRIM_ARRAY(XPathFinderData, m_NodeCost, "NodeCost", Float32, 0x09),
          XS_PRIM_ARRAY(XPathFinderData, m_EdgeIndexBase, "EdgeIndexBase", Uint16, 0x09),
          XS_PRIM_ARRAY(XPathFinderData, m_EdgeCount, "EdgeCount", Uint8, 0x09),
          XS_PRIM_ARRAY(XPathFinderData, m_EdgeTargets, "EdgeTargets", Uint16, 0x09),
          XS_PRIM_ARRAY(XPathFinderData, m_EdgeCost, "EdgeCost", Float32, 0x09))
XS_DEFINE_CONTAINER(XPathFinderData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XPositionData, XS_PRIM_ARRAY(XPositionData, m_Name, "Name", String, 0x09),
          XS_PRIM_ARRAY(XPositionData, m_Type, "Type", Uint32, 0x09),
          XS_MATH_ARRAY(XPositionData, m_Pos, "Pos", Coord3f, 0x09),
          XS_MATH_ARRAY(XPositionData, m_Dir, "Dir", Vector3f, 0x09),
          XS_PRIM_ARRAY(XPositionData, m_MineType, "MineType", Uint32, 0x09))
XS_DEFINE_CONTAINER(XPositionData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XRegionData, XS_MATH_ARRAY(XRegionData, m_Vertices, "Vertices", Coord3f, 0x09))
XS_DEFINE_CONTAINER(XRegionData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XSceneryEffectData, XS_PRIM(XSceneryEffectData, m_ScriptName, "ScriptName", String),
          XS_PRIM_ARRAY(XSceneryEffectData, m_EmitterNames, "EmitterNames", String, 0x09),
          XSFromVersion(XS_MATH_ARRAY(XSceneryEffectData, m_EmitterRotation, "EmitterRotation", Vector3f, 0x09), 2),
          XS_MATH(XSceneryEffectData, m_Position, "Position", Vector3f),
          XS_MATH(XSceneryEffectData, m_Orientation, "Orientation", Vector3f),
          XS_OBSOLETE("RotationSpeed", XSFVector3fDescriptor, XMath::XVector3fTypeInfo, 2),
          XS_PRIM(XSceneryEffectData, m_MinActiveTime, "MinActiveTime", Float32),
          XS_PRIM(XSceneryEffectData, m_MaxActiveTime, "MaxActiveTime", Float32),
          XS_PRIM(XSceneryEffectData, m_MinInactiveTime, "MinInactiveTime", Float32),
          XS_PRIM(XSceneryEffectData, m_MaxInactiveTime, "MaxInactiveTime", Float32),
          XS_BOOL(XSceneryEffectData, m_TimerActivated, "TimerActivated"),
          XS_PRIM(XSceneryEffectData, m_SoundEffectName, "SoundEffectName", String),
          XS_PRIM(XSceneryEffectData, m_WindFactor, "WindFactor", Float32))
XS_DEFINE_CONTAINER(XSceneryEffectData, XContainer, kCategoryContainer, 2)

XS_FIELDS(XTreeCullNode, XS_MATH_ARRAY(XTreeCullNode, m_Min, "Min", Coord3f, 0x09),
          XS_MATH_ARRAY(XTreeCullNode, m_Max, "Max", Coord3f, 0x09),
          XS_PRIM_ARRAY(XTreeCullNode, m_ShapeIndex, "ShapeIndex", Uint32, 0x09),
          XS_PRIM_ARRAY(XTreeCullNode, m_ShapeCount, "ShapeCount", Uint16, 0x09),
          XS_PRIM_ARRAY(XTreeCullNode, m_NextOutside, "NextOutside", Uint16, 0x09),
          XS_PRIM_ARRAY(XTreeCullNode, m_Splits, "Splits", Float32, 0x09),
          XS_PRIM_ARRAY(XTreeCullNode, m_Axes, "Axes", Uint16, 0x09),
          XS_PRIM_ARRAY(XTreeCullNode, m_PVS, "PVS", Uint8, 0x09))
XS_DEFINE_CONTAINER(XTreeCullNode, XCore, kCategoryContainer, 0)

XS_FIELDS(XTriggerBox, XS_ENUM(XTriggerBox, m_eFlags, "eFlags", s_XLevelDataTriggerBoxFlags, PositionHigh),
          XS_BOOL(XTriggerBox, m_bCanUsePlayerLockedCam, "bCanUsePlayerLockedCam"),
          XS_MATH(XTriggerBox, m_vUpper, "vUpper", Vector3f), XS_MATH(XTriggerBox, m_vLower, "vLower", Vector3f),
          XS_MATH(XTriggerBox, m_vTriggerCamPos, "vTriggerCamPos", Vector3f))
XS_DEFINE_CONTAINER(XTriggerBox, XContainer, kCategoryContainer, 0)

XS_FIELDS(XVisibilityData, XS_REF_ARRAY(XVisibilityData, m_Data, "Data", "XVisibilityDataItem"),
          XS_REF_ARRAY(XVisibilityData, m_Shapes, "Shapes", "XShape"))
XS_DEFINE_CONTAINER(XVisibilityData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XVisibilityDataItem, XS_MATH(XVisibilityDataItem, m_Min, "Min", Coord3f),
          XS_MATH(XVisibilityDataItem, m_Max, "Max", Coord3f),
          XS_PRIM(XVisibilityDataItem, m_ShapeCount, "ShapeCount", Uint16),
          XS_PRIM(XVisibilityDataItem, m_ShapeIndex, "ShapeIndex", Uint16),
          XS_PRIM(XVisibilityDataItem, m_Left, "Left", Uint16), XS_PRIM(XVisibilityDataItem, m_Right, "Right", Uint16))
XS_DEFINE_CONTAINER(XVisibilityDataItem, XContainer, kCategoryContainer, 0)
