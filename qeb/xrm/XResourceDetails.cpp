/*
 * Defines the class records and the streamed fields of the resource details classes. Each
 * XS_FIELDS lists what one class adds to its base, and the XDETAILS_DEFINE after it ties that
 * field function, the class id and the base's record into c_class. Name and Flags are therefore
 * listed once, on the class the others derive from.
 */
#include "qeb/xrm/XResourceDetails.h"

#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSClassFamily.h"

// A details class's record in the "Xrm" unit (container kind 2, version 0).
#define XDETAILS_DEFINE(T, Base)                                                                             \
  static const QebClassInfo s_##T##_Info = {#T, 0, sizeof(T), &CLSID_##T, &g_XrmUnit, 0, 0, 0, nullptr, nullptr}; \
  XContainerClass T::c_class(&s_##T##_Info, &Base::c_class, &XContainerCreate<T>, kCategoryContainer,         \
                             &T##_RegisterFields);

// The field list has to stand before its XDETAILS_DEFINE, which takes the address of the class's
// _RegisterFields function.
XS_FIELDS(XResourceDetails, XS_PRIM(XResourceDetails, m_Name, "Name", String),
          XS_PRIM(XResourceDetails, m_Flags, "Flags", Uint32))
XDETAILS_DEFINE(XResourceDetails, XContainer)

XS_FIELDS(XIntResourceDetails, XS_PRIM(XIntResourceDetails, m_Value, "Value", Int32))
XDETAILS_DEFINE(XIntResourceDetails, XResourceDetails)

XS_FIELDS(XUintResourceDetails, XS_PRIM(XUintResourceDetails, m_Value, "Value", Uint32))
XDETAILS_DEFINE(XUintResourceDetails, XResourceDetails)

XS_FIELDS(XFloatResourceDetails, XS_PRIM(XFloatResourceDetails, m_Value, "Value", Float32))
XDETAILS_DEFINE(XFloatResourceDetails, XResourceDetails)

XS_FIELDS(XVectorResourceDetails, XS_MATH(XVectorResourceDetails, m_Value, "Value", Vector3f))
XDETAILS_DEFINE(XVectorResourceDetails, XResourceDetails)

XS_FIELDS(XStringResourceDetails, XS_PRIM(XStringResourceDetails, m_Value, "Value", String))
XDETAILS_DEFINE(XStringResourceDetails, XResourceDetails)

XS_FIELDS(XContainerResourceDetails, XS_REF(XContainerResourceDetails, m_Value, "Value", "XContainer"))
XDETAILS_DEFINE(XContainerResourceDetails, XResourceDetails)

XS_FIELDS(XColorResourceDetails, XS_MATH(XColorResourceDetails, m_Value, "Value", Color4ub))
XDETAILS_DEFINE(XColorResourceDetails, XResourceDetails)

void XContainerResourceDetails::SetValue(XContainer* pValue) {
  // Adding before releasing matters when the same container is set again: a count of 1 goes to 2
  // and back to 1 instead of reaching zero. Null clears the value.
  if (pValue != nullptr) pValue->AddRef();
  if (m_Value != nullptr) m_Value->Release();
  m_Value = pValue;
}

#undef XDETAILS_DEFINE
