#include "qeb/xs/XData.h"

#include "qeb/xs/XSClassFamily.h"

XS_FIELDS(XData, XS_PRIM(XData, m_Name, "Name", String))
XS_DEFINE_CONTAINER(XData, XContainer, kCategoryContainer, 0)

XS_FIELDS(XDataFloat, XS_PRIM(XDataFloat, m_Value, "Value", Float32))
XS_DEFINE_CONTAINER(XDataFloat, XData, kCategoryContainer, 0)

XS_FIELDS(XDataMatrix4f, XS_MATH(XDataMatrix4f, m_Value, "Value", Matrix4f))
XS_DEFINE_CONTAINER(XDataMatrix4f, XData, kCategoryContainer, 0)

XS_FIELDS(XDataVector4f, XS_MATH(XDataVector4f, m_Value, "Value", Vector4f))
XS_DEFINE_CONTAINER(XDataVector4f, XData, kCategoryContainer, 0)

XS_FIELDS(XDataMatrixHandles, XS_PRIM(XDataMatrixHandles, m_World, "World", Uint32),
          XS_PRIM(XDataMatrixHandles, m_WorldView, "WorldView", Uint32),
          XS_PRIM(XDataMatrixHandles, m_WorldViewProj, "WorldViewProj", Uint32))
XS_DEFINE_CONTAINER(XDataMatrixHandles, XData, kCategoryContainer, 0)

// The old stored handle is read and dropped; the live one is never stored,
// so every load leaves it at its constructed 0xFFFFFFFF.
// "ApiHandle" has no member: flagged obsolete it is never written and, read
// from an old file, is dropped instead of landing on the object's first word.
XS_FIELDS(XNamedAttribute, XS_OBSOLETE("ApiHandle", XSFInt32Descriptor, XBase::Int32TypeInfo, 2),
          XSFromVersion(XSFieldSpec{"uApiHandle", QEB_FIELD_OFFSET(XNamedAttribute, m_uApiHandle), 0x0C,
                                    &XBase::Uint32TypeInfo::c_Instance, &XSCreateField<XSFUint32Descriptor>},
                        2),
          XS_PRIM(XNamedAttribute, m_Name, "Name", String), XS_REF(XNamedAttribute, m_pData, "Data", "XData"),
          XSFromVersion(XS_BOOL(XNamedAttribute, m_DataModified, "DataModified"), 3))
XS_DEFINE_CONTAINER(XNamedAttribute, XContainer, kCategoryContainer, 3)
