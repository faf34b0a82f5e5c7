/*
 * Registers the line geometry classes and the two line attributes with the container system, each
 * through a field table and a class definition.
 */
#include "qeb/xs/XLineSet.h"

#include "qeb/xs/XSClassFamily.h"

// Plain line lists add no data to their parent sets, so their tables are empty. The strip sets add
// StripLength, whose Uint16 elements limit one strip to 65535 vertices or indices.
XS_NO_FIELDS(XLineSet)
XS_DEFINE_CONTAINER(XLineSet, XGeoSet, kCategoryContainer, 0)

XS_FIELDS(XLineStripSet, XS_PRIM_ARRAY(XLineStripSet, m_StripLength, "StripLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XLineStripSet, XGeoSet, kCategoryContainer, 0)

XS_NO_FIELDS(XIndexedLineSet)
XS_DEFINE_CONTAINER(XIndexedLineSet, XIndexedGeoSet, kCategoryContainer, 0)

XS_FIELDS(XIndexedLineStripSet, XS_PRIM_ARRAY(XIndexedLineStripSet, m_StripLength, "StripLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XIndexedLineStripSet, XIndexedGeoSet, kCategoryContainer, 0)

XS_FIELDS(XLineWidth, XSWithDefault(XS_PRIM(XLineWidth, m_LineWidth, "LineWidth", Float32), XS_FLOAT_BITS(1.0f)))
XS_DEFINE_CONTAINER(XLineWidth, XAttribute, kCategoryRenderAttribute, 0)

// The declared defaults are 0; the constructor's 1 and 0xFFFF are what a
// new stipple holds.
XS_FIELDS(XLineStipple, XS_PRIM(XLineStipple, m_RepeatFactor, "RepeatFactor", Uint16),
          XS_PRIM(XLineStipple, m_Pattern, "Pattern", Uint16))
XS_DEFINE_CONTAINER(XLineStipple, XAttribute, kCategoryRenderAttribute, 0)
