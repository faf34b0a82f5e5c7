/*
 * Describes the palette's fields and defines its container class, with no versioned fields.
 */
#include "qeb/xs/XPalette.h"

#include "qeb/xs/XSClassFamily.h"

// The names follow the PaletteFormat values from 0, so a new format needs its name at the same
// position, before kPaletteFormat_Count in both lists.
XS_ENUM_TYPE(s_XPaletteFormat, "PaletteFormat", "kPaletteFormat_R8G8B8X8", "kPaletteFormat_R8G8B8A8",
             "kPaletteFormat_R5G5B5", "kPaletteFormat_R5G6B5", "kPaletteFormat_NgcRGB5A3", "kPaletteFormat_Count")

XS_FIELDS(XPalette,
          XSFieldSpec{"ApiHandle", QEB_FIELD_OFFSET(XPalette, m_ApiHandle), 0x0C, &XBase::Uint32TypeInfo::c_Instance,
                      &XSCreateField<XSFUint32Descriptor>},
          XS_PRIM(XPalette, m_IndexSize, "IndexSize", Uint8), XS_PRIM(XPalette, m_Flags, "Flags", Uint8),
          XS_ENUM(XPalette, m_Format, "Format", s_XPaletteFormat, kPaletteFormat_R8G8B8A8),
          XS_PRIM_ARRAY(XPalette, m_Data, "Data", Uint8, 0x09))
XS_DEFINE_CONTAINER(XPalette, XContainer, kCategoryContainer, 0)
