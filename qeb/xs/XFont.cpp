/*
 * Ties the members of the three font shader classes to the names and element types of their
 * container fields, each table followed by the definition that gives the class its base.
 */
#include "qeb/xs/XFont.h"

#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XTextureStage.h"

// A field is known by the string here, not by its member's name, so the two can differ and a
// changed string changes the field. AsciiMap in the second table has no member behind it, and
// IgnoreRecoloring in the third counts from version 2 on.
XS_FIELDS(XTexFont, XS_MATH_ARRAY(XTexFont, m_CharCoords, "CharCoords", Coord2f, 0x09),
          XS_MATH_ARRAY(XTexFont, m_CharSizes, "CharSizes", Vector2f, 0x09))
XS_DEFINE_CONTAINER(XTexFont, XSimpleShader, kCategoryContainer, 0)

XS_FIELDS(XMultiTexFont, XS_REF_ARRAY(XMultiTexFont, m_Attributes, "Attributes", "XAttribute"),
          XS_REF_ARRAY(XMultiTexFont, m_FontPages, "FontPages", "XMultiTexFontPage"),
          XS_OBSOLETE_ARRAY("AsciiMap", Uint16, 2),
          XS_PRIM_ARRAY(XMultiTexFont, m_CharacterMap, "CharacterMap", Uint16, 0x09),
          XS_MATH(XMultiTexFont, m_DesignScale, "DesignScale", Vector2f),
          XS_PRIM(XMultiTexFont, m_Ascent, "Ascent", Float32), XS_PRIM(XMultiTexFont, m_Descent, "Descent", Float32),
          XS_PRIM_ARRAY(XMultiTexFont, m_Kerning, "Kerning", Uint16, 0x09))
XS_DEFINE_CONTAINER(XMultiTexFont, XShader, kCategoryContainer, 2)

XS_FIELDS(XMultiTexFontPage, XS_REF(XMultiTexFontPage, m_Texture, "Texture", "XTextureStage"),
          XSFromVersion(XS_BOOL(XMultiTexFontPage, m_IgnoreRecoloring, "IgnoreRecoloring"), 2),
          XS_PRIM_ARRAY(XMultiTexFontPage, m_CharacterMap, "CharacterMap", Uint16, 0x09),
          XS_MATH_ARRAY(XMultiTexFontPage, m_GlyphCoords, "GlyphCoords", Coord2f, 0x09),
          XS_MATH_ARRAY(XMultiTexFontPage, m_GlyphSizes, "GlyphSizes", Vector2f, 0x09),
          XS_MATH_ARRAY(XMultiTexFontPage, m_Bearings, "Bearings", Vector2f, 0x09),
          XS_PRIM_ARRAY(XMultiTexFontPage, m_Advances, "Advances", Float32, 0x09))
XS_DEFINE_CONTAINER(XMultiTexFontPage, XShader, kCategoryContainer, 2)
