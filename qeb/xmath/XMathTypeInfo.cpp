/*
 * Describes the math value types at run time: each type has a constant record with its name, size,
 * type id, owning unit and member layout, and one descriptor object that wraps the record. Data
 * runs one way: primitive descriptors feed the member tables, the tables feed the records, and a
 * macro turns each record into a constructor, a destructor and a c_Instance. GetValueTypeInfo
 * holds these instances in a fixed order, and FindValueTypeInfo walks that order by name. The
 * descriptors are built during static initialisation, so lookups belong after it. A new type needs
 * a record, a macro line and a list entry.
 */
#include "qeb/xmath/XMathTypeInfo.h"

#include <cstring>

#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XBoundSphere.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XFrustum.h"
#include "qeb/xmath/XMathUnit.h"
#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XNormal.h"
#include "qeb/xmath/XQuat.h"
#include "qeb/xmath/XRay.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

namespace XMath {

namespace {

using XBase::TypeInfo;

// Only the addresses of the primitive descriptors are taken here; nothing is read through them.
// Each member entry ends with one of these pointers, which tells a reader of the table what
// element type lies at that offset.
TypeInfo* const kFloat32 = &XBase::Float32TypeInfo::c_Instance;
TypeInfo* const kInt16 = &XBase::Int16TypeInfo::c_Instance;
TypeInfo* const kInt8 = &XBase::Int8TypeInfo::c_Instance;
TypeInfo* const kUint8 = &XBase::Uint8TypeInfo::c_Instance;
TypeInfo* const kUint16 = &XBase::Uint16TypeInfo::c_Instance;
TypeInfo* const kBoolean = &XBase::BooleanTypeInfo::c_Instance;

// Member tables; the types of one family share a table and read its first
// entries.
const QebFieldEntry s_Float[] = {
    {"x", 0, 0, kFloat32}, {"y", 0, 4, kFloat32}, {"z", 0, 8, kFloat32}, {"w", 0, 12, kFloat32}};
// The third value is the byte offset, so it steps by the element size: 16-bit members sit at 0, 2,
// 4 and 6. Each record carries its own count, so Coord2s takes x and y from here and stops before
// z, whose offset 4 would lie past its 4 bytes.
const QebFieldEntry s_Int16[] = {{"x", 0, 0, kInt16}, {"y", 0, 2, kInt16}, {"z", 0, 4, kInt16}, {"w", 0, 6, kInt16}};
const QebFieldEntry s_Int8[] = {{"x", 0, 0, kInt8}, {"y", 0, 1, kInt8}, {"z", 0, 2, kInt8}, {"w", 0, 3, kInt8}};
// The offsets equal those of s_Float, but the members need their own names. Order matters, because
// a record can take only a leading run of entries: Color3f gets r, g and b and leaves out a.
const QebFieldEntry s_ColorF[] = {
    {"r", 0, 0, kFloat32}, {"g", 0, 4, kFloat32}, {"b", 0, 8, kFloat32}, {"a", 0, 12, kFloat32}};
const QebFieldEntry s_ColorUb[] = {{"r", 0, 0, kUint8}, {"g", 0, 1, kUint8}, {"b", 0, 2, kUint8}, {"a", 0, 3, kUint8}};
// A packed colour is described as one 16-bit value. Its channels have no entries, so code that
// walks the members sees a single field.
const QebFieldEntry s_PackedColor[] = {{"color", 0, 0, kUint16}};
// Rows of three follow each other without a gap, so m21 sits at 3 * 4 = 12. The first nine entries
// therefore also describe a 3x3 matrix, and the last three add the fourth row at 36, 40 and 44.
// Moving or inserting an entry affects both Matrix3f and Matrix43f.
const QebFieldEntry s_Matrix12[] = {
    {"m11", 0, 0, kFloat32},  {"m12", 0, 4, kFloat32},  {"m13", 0, 8, kFloat32},  {"m21", 0, 12, kFloat32},
    {"m22", 0, 16, kFloat32}, {"m23", 0, 20, kFloat32}, {"m31", 0, 24, kFloat32}, {"m32", 0, 28, kFloat32},
    {"m33", 0, 32, kFloat32}, {"m41", 0, 36, kFloat32}, {"m42", 0, 40, kFloat32}, {"m43", 0, 44, kFloat32}};
// Rows of four put m14 at 12, where the twelve-entry table has m21, so the two layouts can't share
// a table. With rows and columns counted from 1, the offset is ((row - 1) * 4 + (column - 1)) * 4;
// m32 gives (2 * 4 + 1) * 4 = 36.
const QebFieldEntry s_Matrix16[] = {
    {"m11", 0, 0, kFloat32},  {"m12", 0, 4, kFloat32},  {"m13", 0, 8, kFloat32},  {"m14", 0, 12, kFloat32},
    {"m21", 0, 16, kFloat32}, {"m22", 0, 20, kFloat32}, {"m23", 0, 24, kFloat32}, {"m24", 0, 28, kFloat32},
    {"m31", 0, 32, kFloat32}, {"m32", 0, 36, kFloat32}, {"m33", 0, 40, kFloat32}, {"m34", 0, 44, kFloat32},
    {"m41", 0, 48, kFloat32}, {"m42", 0, 52, kFloat32}, {"m43", 0, 56, kFloat32}, {"m44", 0, 60, kFloat32}};
// The layout is that of four floats; a separate table is needed only so that the fourth member is
// found as Radius and not as w.
const QebFieldEntry s_BoundSphere[] = {
    {"x", 0, 0, kFloat32}, {"y", 0, 4, kFloat32}, {"z", 0, 8, kFloat32}, {"Radius", 0, 12, kFloat32}};
// The two corners are flattened into six floats, the minimum at 0 to 8 and the maximum at 12 to
// 20. Nothing in the table groups them as vectors.
const QebFieldEntry s_BoundBox[] = {{"min_x", 0, 0, kFloat32},  {"min_y", 0, 4, kFloat32},
                                    {"min_z", 0, 8, kFloat32},  {"max_x", 0, 12, kFloat32},
                                    {"max_y", 0, 16, kFloat32}, {"max_z", 0, 20, kFloat32}};
// Six floats fill bytes 0 to 23 and Parallel starts at 24. It isn't a float, so a reader must go
// by the type pointer of each entry and not assume a float every four bytes.
const QebFieldEntry s_Frustum[] = {{"Left", 0, 0, kFloat32},   {"Right", 0, 4, kFloat32},  {"Top", 0, 8, kFloat32},
                                   {"Bottom", 0, 12, kFloat32}, {"Front", 0, 16, kFloat32}, {"Back", 0, 20, kFloat32},
                                   {"Parallel", 0, 24, kBoolean}};
const QebFieldEntry s_Ray[] = {{"Pos_x", 0, 0, kFloat32},  {"Pos_y", 0, 4, kFloat32},  {"Pos_z", 0, 8, kFloat32},
                               {"Dir_x", 0, 12, kFloat32}, {"Dir_y", 0, 16, kFloat32}, {"Dir_z", 0, 20, kFloat32},
                               {"Infinite", 0, 24, kBoolean}};

// All the records below share this one value, so a change here changes every math type at once.
constexpr uint16_t kFlags = QebMakeTypeFlags(kTypeKindCompound, kMathValueTypeNumber);
// Pins the combined value: if either input or the packing in QebMakeTypeFlags changes, the build
// stops here.
static_assert(kFlags == 0xE793);

// These asserts tie the C++ types to the sizes written as literals in the records. A type that
// gains a member or padding stops the build before its record can describe the wrong bytes. Only
// totals are checked: swapping two members of equal size still compiles, and the offset tables
// then need the same edit by hand.
static_assert(sizeof(XColor1f) == 4);
static_assert(sizeof(XColor2f) == 8);
static_assert(sizeof(XColor3f) == 12);
static_assert(sizeof(XColor4f) == 16);
static_assert(sizeof(XColor1ub) == 1);
static_assert(sizeof(XColor2ub) == 2);
// Three one-byte channels with no tail padding. Aligning the type to 4 would make it 4 bytes and
// fail here.
static_assert(sizeof(XColor3ub) == 3);
static_assert(sizeof(XColor4ub) == 4);
static_assert(sizeof(XColor4444) == 2);
static_assert(sizeof(XColor1555) == 2);
static_assert(sizeof(XCoord1f) == 4);
static_assert(sizeof(XCoord2f) == 8);
static_assert(sizeof(XCoord3f) == 12);
static_assert(sizeof(XCoord4f) == 16);
static_assert(sizeof(XCoord1s) == 2);
static_assert(sizeof(XCoord2s) == 4);
static_assert(sizeof(XCoord3s) == 6);
static_assert(sizeof(XCoord4s) == 8);
static_assert(sizeof(XCoord1b) == 1);
static_assert(sizeof(XCoord2b) == 2);
static_assert(sizeof(XCoord3b) == 3);
static_assert(sizeof(XCoord4b) == 4);
static_assert(sizeof(XNormal2f) == 8);
static_assert(sizeof(XNormal3f) == 12);
static_assert(sizeof(XNormal4f) == 16);
static_assert(sizeof(XNormal2s) == 4);
static_assert(sizeof(XNormal3s) == 6);
static_assert(sizeof(XNormal4s) == 8);
static_assert(sizeof(XNormal2b) == 2);
static_assert(sizeof(XNormal3b) == 3);
static_assert(sizeof(XNormal4b) == 4);
static_assert(sizeof(XVector2f) == 8);
static_assert(sizeof(XVector3f) == 12);
static_assert(sizeof(XVector4f) == 16);
static_assert(sizeof(XVector2s) == 4);
static_assert(sizeof(XVector3s) == 6);
static_assert(sizeof(XVector4s) == 8);
static_assert(sizeof(XVector2b) == 2);
static_assert(sizeof(XVector3b) == 3);
static_assert(sizeof(XVector4b) == 4);
static_assert(sizeof(XMatrix3f) == 36);
static_assert(sizeof(XMatrix43f) == 48);
static_assert(sizeof(XMatrix4f) == 64);
static_assert(sizeof(XBoundSphere) == 16);
static_assert(sizeof(XBoundBox) == 24);
// The six floats take 24 bytes, which leaves 4 for Parallel and any padding after it. XRay reaches
// 28 in the same way, with Infinite at 24.
static_assert(sizeof(XFrustum) == 28);
static_assert(sizeof(XRay) == 28);
static_assert(sizeof(XQuat) == 16);

// A record gives the name without the leading X of the C++ type, the flags, the size in bytes, the
// type id and the owning unit. The seventh value says how many leading entries of the table at the
// end belong to the type: Color1f has 1, so only r is described. That count must not exceed the
// length of the table.
const QebClassInfo s_XColor1fInfo = {"Color1f", kFlags, 4, &TYPEID_Color1f, &g_XMathUnit, 4, 1, 0, nullptr, s_ColorF};
const QebClassInfo s_XColor2fInfo = {"Color2f", kFlags, 8, &TYPEID_Color2f, &g_XMathUnit, 4, 2, 0, nullptr, s_ColorF};
const QebClassInfo s_XColor3fInfo = {"Color3f", kFlags, 12, &TYPEID_Color3f, &g_XMathUnit, 4, 3, 0, nullptr, s_ColorF};
const QebClassInfo s_XColor4fInfo = {"Color4f", kFlags, 16, &TYPEID_Color4f, &g_XMathUnit, 4, 4, 0, nullptr, s_ColorF};
const QebClassInfo s_XColor1ubInfo = {"Color1ub", kFlags, 1, &TYPEID_Color1ub, &g_XMathUnit, 1, 1, 0, nullptr, s_ColorUb};
const QebClassInfo s_XColor2ubInfo = {"Color2ub", kFlags, 2, &TYPEID_Color2ub, &g_XMathUnit, 2, 2, 0, nullptr, s_ColorUb};
const QebClassInfo s_XColor3ubInfo = {"Color3ub", kFlags, 3, &TYPEID_Color3ub, &g_XMathUnit, 4, 3, 0, nullptr, s_ColorUb};
const QebClassInfo s_XColor4ubInfo = {"Color4ub", kFlags, 4, &TYPEID_Color4ub, &g_XMathUnit, 4, 4, 0, nullptr, s_ColorUb};
// Color4444 and Color1555 agree in size, count and table, so only the name and the type id tell
// the two formats apart.
const QebClassInfo s_XColor4444Info = {"Color4444", kFlags, 2, &TYPEID_Color4444, &g_XMathUnit, 4, 1, 0, nullptr, s_PackedColor};
const QebClassInfo s_XColor1555Info = {"Color1555", kFlags, 2, &TYPEID_Color1555, &g_XMathUnit, 4, 1, 0, nullptr, s_PackedColor};
const QebClassInfo s_XCoord1fInfo = {"Coord1f", kFlags, 4, &TYPEID_Coord1f, &g_XMathUnit, 4, 1, 0, nullptr, s_Float};
const QebClassInfo s_XCoord2fInfo = {"Coord2f", kFlags, 8, &TYPEID_Coord2f, &g_XMathUnit, 4, 2, 0, nullptr, s_Float};
const QebClassInfo s_XCoord3fInfo = {"Coord3f", kFlags, 12, &TYPEID_Coord3f, &g_XMathUnit, 4, 3, 0, nullptr, s_Float};
const QebClassInfo s_XCoord4fInfo = {"Coord4f", kFlags, 16, &TYPEID_Coord4f, &g_XMathUnit, 4, 4, 0, nullptr, s_Float};
// In the coordinate, normal and vector records the size is the count times the element size, which
// gives a quick check when one is edited: Coord3s has 3 * 2 = 6, Coord3b has 3 * 1 = 3.
const QebClassInfo s_XCoord1sInfo = {"Coord1s", kFlags, 2, &TYPEID_Coord1s, &g_XMathUnit, 2, 1, 0, nullptr, s_Int16};
const QebClassInfo s_XCoord2sInfo = {"Coord2s", kFlags, 4, &TYPEID_Coord2s, &g_XMathUnit, 2, 2, 0, nullptr, s_Int16};
const QebClassInfo s_XCoord3sInfo = {"Coord3s", kFlags, 6, &TYPEID_Coord3s, &g_XMathUnit, 2, 3, 0, nullptr, s_Int16};
const QebClassInfo s_XCoord4sInfo = {"Coord4s", kFlags, 8, &TYPEID_Coord4s, &g_XMathUnit, 2, 4, 0, nullptr, s_Int16};
const QebClassInfo s_XCoord1bInfo = {"Coord1b", kFlags, 1, &TYPEID_Coord1b, &g_XMathUnit, 2, 1, 0, nullptr, s_Int8};
const QebClassInfo s_XCoord2bInfo = {"Coord2b", kFlags, 2, &TYPEID_Coord2b, &g_XMathUnit, 2, 2, 0, nullptr, s_Int8};
const QebClassInfo s_XCoord3bInfo = {"Coord3b", kFlags, 3, &TYPEID_Coord3b, &g_XMathUnit, 2, 3, 0, nullptr, s_Int8};
const QebClassInfo s_XCoord4bInfo = {"Coord4b", kFlags, 4, &TYPEID_Coord4b, &g_XMathUnit, 2, 4, 0, nullptr, s_Int8};
// Normal2f matches Coord2f and Vector2f in everything but name and type id. Layout alone can't
// identify a type, so compare ids or descriptors instead.
const QebClassInfo s_XNormal2fInfo = {"Normal2f", kFlags, 8, &TYPEID_Normal2f, &g_XMathUnit, 4, 2, 0, nullptr, s_Float};
const QebClassInfo s_XNormal3fInfo = {"Normal3f", kFlags, 12, &TYPEID_Normal3f, &g_XMathUnit, 4, 3, 0, nullptr, s_Float};
const QebClassInfo s_XNormal4fInfo = {"Normal4f", kFlags, 16, &TYPEID_Normal4f, &g_XMathUnit, 4, 4, 0, nullptr, s_Float};
const QebClassInfo s_XNormal2sInfo = {"Normal2s", kFlags, 4, &TYPEID_Normal2s, &g_XMathUnit, 2, 2, 0, nullptr, s_Int16};
const QebClassInfo s_XNormal3sInfo = {"Normal3s", kFlags, 6, &TYPEID_Normal3s, &g_XMathUnit, 2, 3, 0, nullptr, s_Int16};
const QebClassInfo s_XNormal4sInfo = {"Normal4s", kFlags, 8, &TYPEID_Normal4s, &g_XMathUnit, 2, 4, 0, nullptr, s_Int16};
const QebClassInfo s_XNormal2bInfo = {"Normal2b", kFlags, 2, &TYPEID_Normal2b, &g_XMathUnit, 2, 2, 0, nullptr, s_Int8};
const QebClassInfo s_XNormal3bInfo = {"Normal3b", kFlags, 3, &TYPEID_Normal3b, &g_XMathUnit, 2, 3, 0, nullptr, s_Int8};
const QebClassInfo s_XNormal4bInfo = {"Normal4b", kFlags, 4, &TYPEID_Normal4b, &g_XMathUnit, 2, 4, 0, nullptr, s_Int8};
const QebClassInfo s_XVector2fInfo = {"Vector2f", kFlags, 8, &TYPEID_Vector2f, &g_XMathUnit, 4, 2, 0, nullptr, s_Float};
const QebClassInfo s_XVector3fInfo = {"Vector3f", kFlags, 12, &TYPEID_Vector3f, &g_XMathUnit, 4, 3, 0, nullptr, s_Float};
const QebClassInfo s_XVector4fInfo = {"Vector4f", kFlags, 16, &TYPEID_Vector4f, &g_XMathUnit, 4, 4, 0, nullptr, s_Float};
// The sixth value is 4 here, while the Coord and Normal records of 16-bit elements have 2,
// although size, count and table agree. A record can't be carried over from those families by
// changing only its name and id.
const QebClassInfo s_XVector2sInfo = {"Vector2s", kFlags, 4, &TYPEID_Vector2s, &g_XMathUnit, 4, 2, 0, nullptr, s_Int16};
const QebClassInfo s_XVector3sInfo = {"Vector3s", kFlags, 6, &TYPEID_Vector3s, &g_XMathUnit, 4, 3, 0, nullptr, s_Int16};
const QebClassInfo s_XVector4sInfo = {"Vector4s", kFlags, 8, &TYPEID_Vector4s, &g_XMathUnit, 4, 4, 0, nullptr, s_Int16};
const QebClassInfo s_XVector2bInfo = {"Vector2b", kFlags, 2, &TYPEID_Vector2b, &g_XMathUnit, 4, 2, 0, nullptr, s_Int8};
const QebClassInfo s_XVector3bInfo = {"Vector3b", kFlags, 3, &TYPEID_Vector3b, &g_XMathUnit, 4, 3, 0, nullptr, s_Int8};
const QebClassInfo s_XVector4bInfo = {"Vector4b", kFlags, 4, &TYPEID_Vector4b, &g_XMathUnit, 4, 4, 0, nullptr, s_Int8};
// Nine of the twelve entries are used. The last of them, m33, starts at 32 and ends at 36, exactly
// the size given here.
const QebClassInfo s_XMatrix3fInfo = {"Matrix3f", kFlags, 36, &TYPEID_Matrix3f, &g_XMathUnit, 4, 9, 0, nullptr, s_Matrix12};
const QebClassInfo s_XMatrix43fInfo = {"Matrix43f", kFlags, 48, &TYPEID_Matrix43f, &g_XMathUnit, 4, 12, 0, nullptr, s_Matrix12};
const QebClassInfo s_XMatrix4fInfo = {"Matrix4f", kFlags, 64, &TYPEID_Matrix4f, &g_XMathUnit, 4, 16, 0, nullptr, s_Matrix16};
const QebClassInfo s_XBoundSphereInfo = {"BoundSphere", kFlags, 16, &TYPEID_BoundSphere, &g_XMathUnit, 4, 4, 0, nullptr, s_BoundSphere};
const QebClassInfo s_XBoundBoxInfo = {"BoundBox", kFlags, 24, &TYPEID_BoundBox, &g_XMathUnit, 4, 6, 0, nullptr, s_BoundBox};
const QebClassInfo s_XFrustumInfo = {"Frustum", kFlags, 28, &TYPEID_Frustum, &g_XMathUnit, 4, 7, 0, nullptr, s_Frustum};
const QebClassInfo s_XRayInfo = {"Ray", kFlags, 28, &TYPEID_Ray, &g_XMathUnit, 4, 7, 0, nullptr, s_Ray};
// The quaternion borrows the plain float table in full, so its w is the last member, at offset 12.
const QebClassInfo s_XQuatInfo = {"Quat", kFlags, 16, &TYPEID_Quat, &g_XMathUnit, 4, 4, 0, nullptr, s_Float};

}  // namespace

// For XRay this defines XRayTypeInfo's constructor, which hands &s_XRayInfo to the base class, its
// destructor and its single c_Instance. The records have internal linkage, so the constructors
// have to be defined in this file. The argument must be the C++ type name with its X, because the
// record's name is pasted together from it.
#define XMATH_DEFINE_VALUE_TYPE_INFO(Name)            \
  Name##TypeInfo::Name##TypeInfo() : XBase::ValueTypeInfo(&s_##Name##Info) {} \
  Name##TypeInfo::~Name##TypeInfo() = default;        \
  Name##TypeInfo Name##TypeInfo::c_Instance;

// Each type may appear once: a second line would define the same members twice, and a missing one
// would leave a c_Instance that GetValueTypeInfo refers to without a definition.
XMATH_DEFINE_VALUE_TYPE_INFO(XColor1f)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor2f)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor3f)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor4f)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor1ub)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor2ub)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor3ub)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor4ub)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor4444)
XMATH_DEFINE_VALUE_TYPE_INFO(XColor1555)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord1f)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord2f)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord3f)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord4f)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord1s)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord2s)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord3s)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord4s)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord1b)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord2b)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord3b)
XMATH_DEFINE_VALUE_TYPE_INFO(XCoord4b)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal2f)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal3f)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal4f)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal2s)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal3s)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal4s)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal2b)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal3b)
XMATH_DEFINE_VALUE_TYPE_INFO(XNormal4b)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector2f)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector3f)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector4f)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector2s)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector3s)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector4s)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector2b)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector3b)
XMATH_DEFINE_VALUE_TYPE_INFO(XVector4b)
XMATH_DEFINE_VALUE_TYPE_INFO(XMatrix3f)
XMATH_DEFINE_VALUE_TYPE_INFO(XMatrix43f)
XMATH_DEFINE_VALUE_TYPE_INFO(XMatrix4f)
XMATH_DEFINE_VALUE_TYPE_INFO(XBoundSphere)
XMATH_DEFINE_VALUE_TYPE_INFO(XBoundBox)
XMATH_DEFINE_VALUE_TYPE_INFO(XFrustum)
XMATH_DEFINE_VALUE_TYPE_INFO(XRay)
XMATH_DEFINE_VALUE_TYPE_INFO(XQuat)

#undef XMATH_DEFINE_VALUE_TYPE_INFO

XBase::ValueTypeInfo* GetValueTypeInfo(uint32_t uIndex) {
  // The position in this list is the index callers pass: XColor1f is 0, XCoord1f 10, XMatrix3f 40
  // and XQuat 47. Inserting a type in the middle shifts all later indices. The list must also stay
  // in step with kValueTypeInfoCount: too many entries don't compile, while too few leave null
  // pointers at the end.
  static XBase::ValueTypeInfo* const s_apInfos[kValueTypeInfoCount] = {
      &XColor1fTypeInfo::c_Instance,
      &XColor2fTypeInfo::c_Instance,
      &XColor3fTypeInfo::c_Instance,
      &XColor4fTypeInfo::c_Instance,
      &XColor1ubTypeInfo::c_Instance,
      &XColor2ubTypeInfo::c_Instance,
      &XColor3ubTypeInfo::c_Instance,
      &XColor4ubTypeInfo::c_Instance,
      &XColor4444TypeInfo::c_Instance,
      &XColor1555TypeInfo::c_Instance,
      &XCoord1fTypeInfo::c_Instance,
      &XCoord2fTypeInfo::c_Instance,
      &XCoord3fTypeInfo::c_Instance,
      &XCoord4fTypeInfo::c_Instance,
      &XCoord1sTypeInfo::c_Instance,
      &XCoord2sTypeInfo::c_Instance,
      &XCoord3sTypeInfo::c_Instance,
      &XCoord4sTypeInfo::c_Instance,
      &XCoord1bTypeInfo::c_Instance,
      &XCoord2bTypeInfo::c_Instance,
      &XCoord3bTypeInfo::c_Instance,
      &XCoord4bTypeInfo::c_Instance,
      &XNormal2fTypeInfo::c_Instance,
      &XNormal3fTypeInfo::c_Instance,
      &XNormal4fTypeInfo::c_Instance,
      &XNormal2sTypeInfo::c_Instance,
      &XNormal3sTypeInfo::c_Instance,
      &XNormal4sTypeInfo::c_Instance,
      &XNormal2bTypeInfo::c_Instance,
      &XNormal3bTypeInfo::c_Instance,
      &XNormal4bTypeInfo::c_Instance,
      &XVector2fTypeInfo::c_Instance,
      &XVector3fTypeInfo::c_Instance,
      &XVector4fTypeInfo::c_Instance,
      &XVector2sTypeInfo::c_Instance,
      &XVector3sTypeInfo::c_Instance,
      &XVector4sTypeInfo::c_Instance,
      &XVector2bTypeInfo::c_Instance,
      &XVector3bTypeInfo::c_Instance,
      &XVector4bTypeInfo::c_Instance,
      &XMatrix3fTypeInfo::c_Instance,
      &XMatrix43fTypeInfo::c_Instance,
      &XMatrix4fTypeInfo::c_Instance,
      &XBoundSphereTypeInfo::c_Instance,
      &XBoundBoxTypeInfo::c_Instance,
      &XFrustumTypeInfo::c_Instance,
      &XRayTypeInfo::c_Instance,
      &XQuatTypeInfo::c_Instance,
  };
  // The index is unsigned, so a negative number converted to it becomes huge and also yields null.
  return uIndex < kValueTypeInfoCount ? s_apInfos[uIndex] : nullptr;
}

// Compares the whole name, with case, against each descriptor in index order, at a cost that grows
// with the number of types. The first match wins, so names should stay unique.
XBase::ValueTypeInfo* FindValueTypeInfo(const char* pszName) {
  // strcmp must not be given a null pointer, so a null name counts as not found.
  if (!pszName) return nullptr;
  for (uint32_t i = 0; i < kValueTypeInfoCount; ++i) {
    // The loop bound keeps i in range, so the null for a bad index can't occur here; the result is
    // used without a check and relies on a fully filled list.
    XBase::ValueTypeInfo* pInfo = GetValueTypeInfo(i);
    if (std::strcmp(pInfo->GetName(), pszName) == 0) return pInfo;
  }
  // An unknown name is an ordinary result, which callers must test for.
  return nullptr;
}

}  // namespace XMath
