/*
 * Describes the scene-graph node classes to the run-time class system: each block lists the fields
 * a class adds and then defines the class under its parent. A field wrapped in XSFromVersion
 * exists only from that version of its class on. Where a class has such fields, the highest of
 * their numbers equals the last number of its definition (3 for XNode and XShape, 2 for XGroup),
 * so a new versioned field moves both.
 */
#include "qeb/xs/XNode.h"

#include "qeb/xs/XSClassFamily.h"

// A name's position is its UpdateMode value, so 1 reads as kUpdateModeDynamic; the null ends the
// list.
static const char* const s_XNodeUpdateModeNames[] = {"kUpdateModeStatic", "kUpdateModeDynamic", "kUpdateModeIgnore",
                                                     nullptr};
const XFieldTypeData g_XSUpdateModeType = {"UpdateMode", 0, s_XNodeUpdateModeNames};

XS_FIELDS(XNode,
          XS_MATH(XNode, m_Bounds, "Bounds", BoundSphere),
          XSFromVersion(XS_MATH(XNode, m_BoundBox, "BoundBox", BoundBox), 3),
          XS_ENUM(XNode, m_BoundMode, "BoundMode", g_XSUpdateModeType, kUpdateModeDynamic),
          XS_PRIM(XNode, m_Name, "Name", String))
XS_DEFINE_CONTAINER(XNode, XContainer, kCategoryContainer, 3)

XS_FIELDS(XInteriorNode, XS_REF_ARRAY(XInteriorNode, m_Children, "Children", "XNode"))
XS_DEFINE_CONTAINER(XInteriorNode, XNode, kCategoryContainer, 0)

XS_NO_FIELDS(XCore)
XS_DEFINE_CONTAINER(XCore, XContainer, kCategoryContainer, 0)

XS_FIELDS(XGroup,
          XS_REF(XGroup, m_pCore, "Core", "XCore"),
          XSFromVersion(XSWithDefault(XS_PRIM(XGroup, m_Visible, "Visible", Uint8), 1), 2))
XS_DEFINE_CONTAINER(XGroup, XInteriorNode, kCategoryContainer, 2)

XS_NO_FIELDS(XSkeletonRoot)
XS_DEFINE_CONTAINER(XSkeletonRoot, XGroup, kCategoryContainer, 0)

XS_FIELDS(XShape,
          XS_PRIM(XShape, m_Flags, "Flags", Uint32),
          XS_REF(XShape, m_pShader, "Shader", "XShader"),
          XS_REF(XShape, m_pGeometry, "Geometry", "XGeometry"),
          XSFromVersion(XS_PRIM(XShape, m_SortKey, "SortKey", Uint32), 2),
          XSFromVersion(XS_REF_ARRAY(XShape, m_Parameters, "Parameters", "XParameterChunk"), 3))
XS_DEFINE_CONTAINER(XShape, XNode, kCategoryContainer, 3)
