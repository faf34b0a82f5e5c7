/*
 * Defines four container classes that give the xctr tests known fields of many kinds. Each class
 * object at the end names its parent, a creator and an Init function. That function fills static
 * field declarations, creates a descriptor on the class for each one and finishes with
 * RegisterFields. Field numbers run on from parent to child, so XTestDerived's declarations start
 * where XTestBase's end.
 */
#include "CtrTestClasses.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFDescriptor.h"
#include "qeb/xctr/XSFMathDescriptor.h"
#include "qeb/xmath/XMathTypeInfo.h"

// Raised by GetInt and SetInt below, so a test can tell whether a value went through the accessor
// functions or straight through the field's offset. They are shared by all objects and nothing
// here resets them.
uint32_t XTestBase::s_uSetCalls = 0;
uint32_t XTestBase::s_uGetCalls = 0;

// A name's position is its value, so the order matters: 0 is Never and 2 is Equal, the default of
// the "Compare" field below. The null entry ends the table.
const char* const g_apszCompareFunction[] = {
    "kCompareFunctionNever",   "kCompareFunctionLess",    "kCompareFunctionEqual",
    "kCompareFunctionLessEqual", "kCompareFunctionGreater", "kCompareFunctionNotEqual",
    "kCompareFunctionGreaterEqual", "kCompareFunctionAlways", nullptr};

namespace {

const XFieldTypeData s_CompareFunction = {"CompareFunction", 0, g_apszCompareFunction};
// Shared by the single reference "Ref" and the array "Refs".
const XFieldTypeData s_RefClass = {"XTestBase", 0, nullptr};

// Each parameter is a value followed by its name, and a pair of nulls ends the list.
const XFieldAttributeParam s_FromV2[] = {{"2", "FromVersion"}, {nullptr, nullptr}};
const XFieldAttributeParam s_FromV3[] = {{"3", "FromVersion"}, {nullptr, nullptr}};
// A value without a name is a real entry, so code walking a list must test the first member for
// the end; testing the second would stop before "Test value".
const XFieldAttributeParam s_Describe[] = {{"Test value", nullptr}, {nullptr, nullptr}};
const XFieldAttribute s_ObsoleteAttrs[] = {{"Obsolete", s_FromV2}, {nullptr, nullptr}};
const XFieldAttribute s_SchemaAttrs[] = {{"Description", s_Describe}, {"Schema", s_FromV3}, {nullptr, nullptr}};

void GetInt(const XContainer* p, void* pValue) {
  ++XTestBase::s_uGetCalls;
  *static_cast<int32_t*>(pValue) = static_cast<const XTestBase*>(p)->m_iValue;
}
void SetInt(XContainer* p, const void* pValue) {
  ++XTestBase::s_uSetCalls;
  static_cast<XTestBase*>(p)->m_iValue = *static_cast<const int32_t*>(pValue);
}

// The declaration starts zeroed, so accessors, default, type data and attributes stay null or 0
// unless the caller sets them afterwards. kFieldDeclared is added here for every field, whatever
// flags are passed.
XFieldDeclaration MakeDecl(const char* pszName, uint16_t uOffset, uint8_t uIndex, uint8_t uFlags,
                           XBase::TypeInfo* pType) {
  XFieldDeclaration d{};
  d.pszName = pszName;
  d.uOffset = uOffset;
  d.uIndex = uIndex;
  d.uFlags = static_cast<uint8_t>(uFlags | kFieldDeclared);
  d.pType = pType;
  return d;
}

// Registers with no descriptors created, the case of a class that adds no fields of its own.
HRESULT InitEmpty(QebClass* pClass) {
  QEB_ASSERT(pClass == &XTestEmpty::c_class);
  return XContainerClass::RegisterFields(pClass);
}

HRESULT InitBase(QebClass* pClass) {
  QEB_ASSERT(pClass == &XTestBase::c_class);
  auto* c = static_cast<XContainerClass*>(pClass);
  // Static, so the addresses passed to Create stay valid after this function returns.
  static XFieldDeclaration s_Decl[XTestBase::kFieldCount];
  static bool s_bFilled = false;
  // Only the filling is done once; the Create calls below run on each call.
  if (!s_bFilled) {
    s_bFilled = true;
    s_Decl[0] = MakeDecl("Value", QEB_FIELD_OFFSET(XTestBase, m_iValue), XTestBase::kInt, 0,
                         &XBase::Int32TypeInfo::c_Instance);
    // Only this field has accessor functions, so reading or writing it can be counted; the others
    // give just an offset.
    s_Decl[0].pfnGet = &GetInt;
    s_Decl[0].pfnSet = &SetInt;
    s_Decl[0].uDefault = 7;
    s_Decl[1] = MakeDecl("Scale", QEB_FIELD_OFFSET(XTestBase, m_fValue), XTestBase::kFloat, 0,
                         &XBase::Float32TypeInfo::c_Instance);
    s_Decl[2] = MakeDecl("Name", QEB_FIELD_OFFSET(XTestBase, m_strName), XTestBase::kString, 0,
                         &XBase::StringTypeInfo::c_Instance);
    // kFieldMulti goes together with an XMF descriptor in the Create calls, and single fields with
    // an XSF one. A field changed from one to the other needs both places changed, and the
    // member's type as well.
    s_Decl[3] = MakeDecl("Values", QEB_FIELD_OFFSET(XTestBase, m_afValues), XTestBase::kFloatArray, kFieldMulti,
                         &XBase::Float32TypeInfo::c_Instance);
    s_Decl[4] = MakeDecl("Ref", QEB_FIELD_OFFSET(XTestBase, m_pRef), XTestBase::kRef, 0,
                         &XCtr::ContainerTypeInfo::c_Instance);
    s_Decl[4].pTypeData = &s_RefClass;
    s_Decl[5] = MakeDecl("Refs", QEB_FIELD_OFFSET(XTestBase, m_apRefs), XTestBase::kRefArray, kFieldMulti,
                         &XCtr::ContainerTypeInfo::c_Instance);
    s_Decl[5].pTypeData = &s_RefClass;
  }
  XSFInt32Descriptor::Create(c, &s_Decl[0]);
  XSFFloat32Descriptor::Create(c, &s_Decl[1]);
  XSFStringDescriptor::Create(c, &s_Decl[2]);
  XMFFloat32Descriptor::Create(c, &s_Decl[3]);
  XSFCtrDescriptor::Create(c, &s_Decl[4]);
  XMFCtrDescriptor::Create(c, &s_Decl[5]);
  // Comes after all the Create calls, so the class already has its descriptors when its fields are
  // registered.
  return XContainerClass::RegisterFields(pClass);
}

HRESULT InitDerived(QebClass* pClass) {
  QEB_ASSERT(pClass == &XTestDerived::c_class);
  auto* c = static_cast<XContainerClass*>(pClass);
  // Field numbers here count on from the parent's, while s_Decl starts at 0. With kFirst at 6, for
  // example, field number 8 is kept in s_Decl[2]. The Create calls below must subtract kFirst in
  // the same way.
  constexpr uint32_t kFirst = XTestBase::kFieldCount;
  static XFieldDeclaration s_Decl[XTestDerived::kFieldCount - kFirst];
  static bool s_bFilled = false;
  if (!s_bFilled) {
    s_bFilled = true;
    auto At = [](uint32_t uField) -> XFieldDeclaration& { return s_Decl[uField - kFirst]; };
    At(XTestDerived::kByte) = MakeDecl("Byte", QEB_FIELD_OFFSET(XTestDerived, m_uByte), XTestDerived::kByte, 0,
                                       &XBase::Uint8TypeInfo::c_Instance);
    At(XTestDerived::kEnum) = MakeDecl("Compare", QEB_FIELD_OFFSET(XTestDerived, m_eCompare), XTestDerived::kEnum,
                                       0, &XBase::EnumTypeInfo::c_Instance);
    At(XTestDerived::kEnum).pTypeData = &s_CompareFunction;
    At(XTestDerived::kEnum).uDefault = 2;
    At(XTestDerived::kVector) = MakeDecl("Position", QEB_FIELD_OFFSET(XTestDerived, m_vPos), XTestDerived::kVector,
                                         0, &XMath::XVector3fTypeInfo::c_Instance);
    At(XTestDerived::kColor) = MakeDecl("Color", QEB_FIELD_OFFSET(XTestDerived, m_Color), XTestDerived::kColor, 0,
                                        &XMath::XColor4ubTypeInfo::c_Instance);
    At(XTestDerived::kPoints) = MakeDecl("Points", QEB_FIELD_OFFSET(XTestDerived, m_avPoints),
                                         XTestDerived::kPoints, kFieldMulti | kFieldBulkData,
                                         &XMath::XVector3fTypeInfo::c_Instance);
    // No member stands behind this field: offset 0 is the start of the object, so the flag and not
    // the offset has to decide whether the value may be touched. It still takes a field number and
    // gets a descriptor.
    At(XTestDerived::kObsolete) =
        MakeDecl("OldValue", 0, XTestDerived::kObsolete, kFieldObsolete, &XBase::Int32TypeInfo::c_Instance);
    At(XTestDerived::kObsolete).pAttributes = s_ObsoleteAttrs;
    At(XTestDerived::kNew) = MakeDecl("NewValue", QEB_FIELD_OFFSET(XTestDerived, m_iNew), XTestDerived::kNew, 0,
                                      &XBase::Int32TypeInfo::c_Instance);
    // Two attributes, with "Schema" second, so finding the version means searching by name and not
    // taking the first entry.
    At(XTestDerived::kNew).pAttributes = s_SchemaAttrs;
    // Has a real member and offset, unlike the obsolete field; only the flag sets it apart from an
    // ordinary integer.
    At(XTestDerived::kTransient) = MakeDecl("Transient", QEB_FIELD_OFFSET(XTestDerived, m_iTransient),
                                            XTestDerived::kTransient, kFieldTransient,
                                            &XBase::Int32TypeInfo::c_Instance);
    At(XTestDerived::kPointer) = MakeDecl("Raw", QEB_FIELD_OFFSET(XTestDerived, m_pRaw), XTestDerived::kPointer, 0,
                                          &XBase::PointerTypeInfo::c_Instance);
    At(XTestDerived::kBytes) = MakeDecl("Bytes", QEB_FIELD_OFFSET(XTestDerived, m_abBytes), XTestDerived::kBytes,
                                        kFieldMulti, &XBase::Uint8TypeInfo::c_Instance);
    At(XTestDerived::kNames) = MakeDecl("Names", QEB_FIELD_OFFSET(XTestDerived, m_astrNames), XTestDerived::kNames,
                                        kFieldMulti, &XBase::StringTypeInfo::c_Instance);
  }
  XSFUint8Descriptor::Create(c, &s_Decl[XTestDerived::kByte - kFirst]);
  XSFEnumDescriptor::Create(c, &s_Decl[XTestDerived::kEnum - kFirst]);
  XSFVector3fDescriptor::Create(c, &s_Decl[XTestDerived::kVector - kFirst]);
  XSFColor4ubDescriptor::Create(c, &s_Decl[XTestDerived::kColor - kFirst]);
  XMFVector3fDescriptor::Create(c, &s_Decl[XTestDerived::kPoints - kFirst]);
  XSFInt32Descriptor::Create(c, &s_Decl[XTestDerived::kObsolete - kFirst]);
  XSFInt32Descriptor::Create(c, &s_Decl[XTestDerived::kNew - kFirst]);
  XSFInt32Descriptor::Create(c, &s_Decl[XTestDerived::kTransient - kFirst]);
  XSFPointerDescriptor::Create(c, &s_Decl[XTestDerived::kPointer - kFirst]);
  XMFUint8Descriptor::Create(c, &s_Decl[XTestDerived::kBytes - kFirst]);
  XMFStringDescriptor::Create(c, &s_Decl[XTestDerived::kNames - kFirst]);
  return XContainerClass::RegisterFields(pClass);
}

HRESULT InitLeaf(QebClass* pClass) {
  QEB_ASSERT(pClass == &XTestLeaf::c_class);
  auto* c = static_cast<XContainerClass*>(pClass);
  // One declaration with nothing to add after MakeDecl, so the static's own initialiser, which
  // runs once, does the work of the s_bFilled flag used above.
  static XFieldDeclaration s_Decl = MakeDecl("Long", QEB_FIELD_OFFSET(XTestLeaf, m_lValue), XTestLeaf::kLong, 0,
                                             &XBase::Int64TypeInfo::c_Instance);
  XSFInt64Descriptor::Create(c, &s_Decl);
  return XContainerClass::RegisterFields(pClass);
}

const QebClassInfo s_EmptyInfo = {"XTestEmpty", 0, sizeof(XTestEmpty), &CLSID_XTestEmpty, nullptr, 0, 0, 0,
                                  nullptr, nullptr};
const QebClassInfo s_BaseInfo = {"XTestBase", 0, sizeof(XTestBase), &CLSID_XTestBase, nullptr, 0, 0, 1,
                                 nullptr, nullptr};
const QebClassInfo s_DerivedInfo = {"XTestDerived", 0, sizeof(XTestDerived), &CLSID_XTestDerived, nullptr, 0, 0, 3,
                                    nullptr, nullptr};
const QebClassInfo s_LeafInfo = {"XTestLeaf", 0, sizeof(XTestLeaf), &CLSID_XTestLeaf, nullptr, 0, 0, 1,
                                 nullptr, nullptr};

}  // namespace

// The Init function is only handed over here; each one asserts that it is called with its own
// class object, so a mismatched pair shows up at once.
XContainerClass XTestEmpty::c_class(&s_EmptyInfo, &XContainer::c_class, &XContainerCreate<XTestEmpty>,
                                    kCategoryContainer, &InitEmpty);
XContainerClass XTestBase::c_class(&s_BaseInfo, &XContainer::c_class, &XContainerCreate<XTestBase>,
                                   kCategoryContainer, &InitBase);
// Objects in one source file are constructed from top to bottom, so XTestBase's class object
// exists before this one names it as parent. Keep parents above their children.
XContainerClass XTestDerived::c_class(&s_DerivedInfo, &XTestBase::c_class, &XContainerCreate<XTestDerived>,
                                      kCategoryContainer, &InitDerived);
// The end of the longest chain, XTestLeaf to XTestDerived to XTestBase to XContainer, so a look-up
// from here can cross several levels of inherited fields.
XContainerClass XTestLeaf::c_class(&s_LeafInfo, &XTestDerived::c_class, &XContainerCreate<XTestLeaf>,
                                   kCategoryContainer, &InitLeaf);
