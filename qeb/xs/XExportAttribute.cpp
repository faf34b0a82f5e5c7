/*
 * Describes the run-time classes of the header to the container system: a table of fields for each
 * class that has them, then a definition that ties the class to its parent, its category and a
 * number. A field entry joins a member to the name it is known by and to its type, so a new member
 * needs an entry here before the container system can know it. Defaults given here repeat the
 * member initialisers of the header, such as 1 for BlurSeparation and Enabled, and the two have to
 * be changed together. Fields marked with XSFromVersion belong to later versions of their class.
 */
#include "qeb/xs/XExportAttribute.h"

#include "qeb/xs/XSClassFamily.h"

// The names stand in the order of the enumerator values: position 0 is kExportAttributeNone and
// position 3 is kExportAttributeFloat, so a new kind goes at the end of both lists. The derived
// attribute classes do not set the type themselves. A new XExportAttributeInt therefore starts
// with type 0 until its creator stores 2.
XS_ENUM_TYPE(s_XExportAttributeType, "ExportAttributeType", "kExportAttributeNone", "kExportAttributeString",
             "kExportAttributeInt", "kExportAttributeFloat", "kExportAttribureBool")

XS_FIELDS(XExportAttribute,
          XS_PRIM(XExportAttribute, m_AttributeName, "AttributeName", String),
          XS_PRIM(XExportAttribute, m_QebObjectName, "QebObjectName", String),
          XS_ENUM(XExportAttribute, m_AttributeType, "AttributeType", s_XExportAttributeType, 0))
XS_DEFINE_CONTAINER(XExportAttribute, XContainer, kCategoryContainer, 0)

XS_FIELDS(XExportAttributeBool, XS_BOOL(XExportAttributeBool, m_BoolAttribute, "BoolAttribute"))
XS_DEFINE_CONTAINER(XExportAttributeBool, XExportAttribute, kCategoryContainer, 0)

XS_FIELDS(XExportAttributeFloat, XS_PRIM(XExportAttributeFloat, m_FloatAttribute, "FloatAttribute", Float32))
XS_DEFINE_CONTAINER(XExportAttributeFloat, XExportAttribute, kCategoryContainer, 0)

XS_FIELDS(XExportAttributeInt, XS_PRIM(XExportAttributeInt, m_IntAttribute, "IntAttribute", Int32))
XS_DEFINE_CONTAINER(XExportAttributeInt, XExportAttribute, kCategoryContainer, 0)

XS_FIELDS(XExportAttributeString, XS_PRIM(XExportAttributeString, m_StringAttribute, "StringAttribute", String))
XS_DEFINE_CONTAINER(XExportAttributeString, XExportAttribute, kCategoryContainer, 0)

XS_FIELDS(XQebInfoNode, XS_REF_ARRAY(XQebInfoNode, m_Attributes, "Attributes", "XExportAttribute"))
XS_DEFINE_CONTAINER(XQebInfoNode, XContainer, kCategoryContainer, 0)

XS_NO_FIELDS(XBloomShape)
XS_DEFINE_CONTAINER(XBloomShape, XShape, kCategoryContainer, 0)

XS_FIELDS(XBlurEffect,
          XS_MATH(XBlurEffect, m_BlendColour, "BlendColour", Color4ub),
          XSWithDefault(XS_PRIM(XBlurEffect, m_BlurSeparation, "BlurSeparation", Uint32), 1),
          XS_MATH(XBlurEffect, m_FeedbackColour, "FeedbackColour", Color4ub))
XS_DEFINE_CONTAINER(XBlurEffect, XShape, kCategoryContainer, 0)

XS_NO_FIELDS(XFocusBlurShape)
XS_DEFINE_CONTAINER(XFocusBlurShape, XShape, kCategoryContainer, 0)

XS_FIELDS(XPfxEffectBase,
          XSFieldSpec{"EffectWsPosition", QEB_FIELD_OFFSET(XPfxEffectBase, m_EffectWsPosition), 0x0C,
                      &XMath::XCoord3fTypeInfo::c_Instance, &XSCreateField<XSFCoord3fDescriptor>},
          XSFieldSpec{"EffectWsRotation", QEB_FIELD_OFFSET(XPfxEffectBase, m_EffectWsRotation), 0x0C,
                      &XMath::XQuatTypeInfo::c_Instance, &XSCreateField<XSFQuatDescriptor>},
          XS_MATH(XPfxEffectBase, m_EffectPosition, "EffectPosition", Coord3f),
          XS_MATH(XPfxEffectBase, m_EffectRotation, "EffectRotation", Coord3f))
XS_DEFINE_CONTAINER(XPfxEffectBase, XInteriorNode, kCategoryContainer, 0)

XS_FIELDS(XPfxEmitterBase,
          XSWithDefault(XS_BOOL(XPfxEmitterBase, m_Enabled, "Enabled"), 1),
          XSFromVersion(XS_REF_ARRAY(XPfxEmitterBase, m_Children, "Children", "XNode"), 2),
          XSFromVersion(XS_F(XPfxEmitterBase, m_PassTag, "PassTag", 0x08, XSFFourCCDescriptor,
                             XBase::XFourCCTypeInfo),
                        3))
XS_DEFINE_CONTAINER(XPfxEmitterBase, XNode, kCategoryContainer, 3)

XS_FIELDS(XPfxModuleBase, XSWithDefault(XS_BOOL(XPfxModuleBase, m_Enabled, "Enabled"), 1))
XS_DEFINE_CONTAINER(XPfxModuleBase, XContainer, kCategoryContainer, 0)
