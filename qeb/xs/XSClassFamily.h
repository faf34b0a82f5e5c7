// The boilerplate that every container class of the scene library shares:
// its class record (name, class id, owning unit "XS", class version), its
// creation function and its field-registration callback.
//
// A class's .cpp file defines its record and lists its fields:
//
//   XS_FIELDS(XCoord3psSet,
//             XS_MATH(XCoord3psSet, m_Origin, "Origin", Coord3f),
//             XS_MATH(XCoord3psSet, m_Scale, "Scale", Vector3f))
//   XS_DEFINE_CONTAINER(XCoord3psSet, XCoord3sSet, kCategoryContainer, 0)
//
// Field numbers are not written by hand: a class's first field takes the
// number after its base classes' last one, so the numbering always follows
// the class chain. Every declaration carries flag 0x08.
//
// Include this header from .cpp files only: it pulls in the descriptor and
// math type headers.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xctr/XSFMathDescriptor.h"
#include "qeb/xmath/XMathTypeInfo.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"

using XSFieldFactory = XFieldDescriptor* (*)(XContainerClass* pClass, const XFieldDeclaration* pDecl);

template <class D>
XFieldDescriptor* XSCreateField(XContainerClass* pClass, const XFieldDeclaration* pDecl) {
  return D::Create(pClass, pDecl);
}

// One field as a class table gives it.
struct XSFieldSpec {
  const char* pszName;
  uint16_t uOffset;  // 0 for a field declared without a member
  uint8_t uFlags;
  XBase::TypeInfo* pType;
  XSFieldFactory pfnCreate;
  const XFieldTypeData* pTypeData = nullptr;
  const XFieldAttribute* pAttributes = nullptr;
  uint64_t uDefault = 0;
  XFieldSetter pfnSet = nullptr;
};

// Modifiers for the rarer parts of a declaration.
XSFieldSpec XSWithSetter(XSFieldSpec spec, XFieldSetter pfnSet);
XSFieldSpec XSWithDefault(XSFieldSpec spec, uint64_t uDefault);
// "Schema" "FromVersion" N: read only from files that store version N or later.
XSFieldSpec XSFromVersion(XSFieldSpec spec, uint32_t uVersion);
// "Obsolete" "FromVersion" N: read and dropped from files older than N.
XSFieldSpec XSObsoleteFrom(XSFieldSpec spec, uint32_t uVersion);

// The registered setter of a field whose change the consumers must notice:
// copies the value (a null value is reported and leaves it), then marks the
// object changed, also when the value is the same.
void XSReportNullValue();
template <class T, class V, V T::*Member>
void XSSetAndMarkChanged(XContainer* pObject, const void* pValue) {
  if (pValue == nullptr) {
    XSReportNullValue();
    return;
  }
  T* p = static_cast<T*>(pObject);
  p->*Member = *static_cast<const V*>(pValue);
  p->SetChanged();
}
#define XS_MARKING(T, V, member) (&XSSetAndMarkChanged<T, V, &T::member>)

// The enumeration UpdateMode of nodes and geometries.
extern const XFieldTypeData g_XSUpdateModeType;

// The required class of a reference field (the record lives for the run).
const XFieldTypeData* XSRefType(const char* pszClassName);

// The shared work of every field-registration callback: fills the
// declarations once, creates one descriptor per field and ends with
// XContainerClass::RegisterFields.
HRESULT XSRegisterFields(QebClass* pClass, const XSFieldSpec* pSpecs, XFieldDeclaration* pDecls, uint32_t uCount,
                         bool* pbFilled);

#define XS_F(T, member, name, flags, Desc, Type) \
  XSFieldSpec { name, QEB_FIELD_OFFSET(T, member), flags, &Type::c_Instance, &XSCreateField<Desc> }
#define XS_PRIM(T, member, name, Kind) \
  XS_F(T, member, name, 0x08, XSF##Kind##Descriptor, XBase::Kind##TypeInfo)
#define XS_BOOL(T, member, name) XS_F(T, member, name, 0x08, XSFBoolDescriptor, XBase::BooleanTypeInfo)
#define XS_MATH(T, member, name, Kind) \
  XS_F(T, member, name, 0x08, XSF##Kind##Descriptor, XMath::X##Kind##TypeInfo)
#define XS_PRIM_ARRAY(T, member, name, Kind, flags) \
  XS_F(T, member, name, flags, XMF##Kind##Descriptor, XBase::Kind##TypeInfo)
#define XS_MATH_ARRAY(T, member, name, Kind, flags) \
  XS_F(T, member, name, flags, XMF##Kind##Descriptor, XMath::X##Kind##TypeInfo)
#define XS_REF(T, member, name, RefClass)                                                        \
  XSFieldSpec {                                                                                  \
    name, QEB_FIELD_OFFSET(T, member), 0x08, &XCtr::ContainerTypeInfo::c_Instance,               \
        &XSCreateField<XSFCtrDescriptor>, XSRefType(RefClass)                                    \
  }
#define XS_REF_ARRAY(T, member, name, RefClass)                                                  \
  XSFieldSpec {                                                                                  \
    name, QEB_FIELD_OFFSET(T, member), 0x09, &XCtr::ContainerTypeInfo::c_Instance,               \
        &XSCreateField<XMFCtrDescriptor>, XSRefType(RefClass)                                    \
  }
#define XS_ENUM(T, member, name, TypeData, uDefaultValue)                                        \
  XSFieldSpec {                                                                                  \
    name, QEB_FIELD_OFFSET(T, member), 0x08, &XBase::EnumTypeInfo::c_Instance,                   \
        &XSCreateField<XSFEnumDescriptor>, &(TypeData), nullptr, uDefaultValue                   \
  }

// A field the program keeps at run time but never stores (flag 0x04).
#define XS_TRANSIENT(T, member, name, Kind)                                                      \
  XSFieldSpec {                                                                                  \
    name, QEB_FIELD_OFFSET(T, member), 0x0C, &XBase::Kind##TypeInfo::c_Instance,                 \
        &XSCreateField<XSF##Kind##Descriptor>                                                    \
  }
// Run-time booleans, math values and references (flag 0x04, never stored).
#define XS_TRANSIENT_BOOL(T, member, name) \
  XS_F(T, member, name, 0x0C, XSFBoolDescriptor, XBase::BooleanTypeInfo)
#define XS_TRANSIENT_MATH(T, member, name, Kind) \
  XS_F(T, member, name, 0x0C, XSF##Kind##Descriptor, XMath::X##Kind##TypeInfo)
#define XS_TRANSIENT_REF(T, member, name, RefClass)                                              \
  XSFieldSpec {                                                                                  \
    name, QEB_FIELD_OFFSET(T, member), 0x0C, &XCtr::ContainerTypeInfo::c_Instance,               \
        &XSCreateField<XSFCtrDescriptor>, XSRefType(RefClass)                                    \
  }
// The raw bits of a float default (XSWithDefault takes the stored bits).
#define XS_FLOAT_BITS(f) (std::bit_cast<uint32_t>(static_cast<float>(f)))
// A single-value field kept only to consume it from files older than
// uVersion: no member, no accessors.
#define XS_OBSOLETE(name, Desc, Type, uVersion) \
  XSObsoleteFrom(XSFieldSpec{name, 0, 0x28, &Type::c_Instance, &XSCreateField<Desc>}, uVersion)
#define XS_OBSOLETE_ARRAY(name, Kind, uVersion)                                                                 \
  XSObsoleteFrom(XSFieldSpec{name, 0, 0x29, &XBase::Kind##TypeInfo::c_Instance, &XSCreateField<XMF##Kind##Descriptor>}, \
                 uVersion)

// The field-registration callback of a class with fields of its own.
#define XS_FIELDS(T, ...)                                                                   \
  static HRESULT T##_RegisterFields(QebClass* pClass) {                                    \
    XContainerClass& c_class = T::c_class;                                                  \
    QEB_ASSERT(pClass == &c_class);                                                         \
    static const XSFieldSpec s_Specs[] = {__VA_ARGS__};                                     \
    static XFieldDeclaration s_Decls[std::size(s_Specs)];                                   \
    static bool s_bFilled = false;                                                          \
    return XSRegisterFields(pClass, s_Specs, s_Decls, std::size(s_Specs), &s_bFilled);      \
  }

// The callback of a class that declares no field of its own.
#define XS_NO_FIELDS(T)                                   \
  static HRESULT T##_RegisterFields(QebClass* pClass) {  \
    XContainerClass& c_class = T::c_class;                \
    QEB_ASSERT(pClass == &c_class);                       \
    return XContainerClass::RegisterFields(pClass);       \
  }

// The class record of a container (kind 2) or attribute (kind 3) class.
#define XS_DEFINE_CONTAINER(T, Base, Kind, Version)                                                     \
  static const QebClassInfo s_##T##_Info = {#T, 0, sizeof(T), &CLSID_##T, &g_XSUnit, 0, 0, (Version),   \
                                            nullptr, nullptr};                                          \
  XContainerClass T::c_class(&s_##T##_Info, &Base::c_class, &XContainerCreate<T>, (Kind), &T##_RegisterFields);

// An enumeration's type data: its name and its value names in order.
#define XS_ENUM_TYPE(var, name, ...)                                   \
  static const char* const var##_Names[] = {__VA_ARGS__, nullptr};    \
  static const XFieldTypeData var = {name, 0, var##_Names};
