/*
 * Checks the type records that describe the math types at run time: names, sizes, members, text
 * output and stream layout. A record is reached by index, by name or through its type's
 * c_Instance, and the members it lists appear again in the text form and in the streamed data. A
 * TestObjectStream takes the place of a real stream and logs the calls it gets, so the tests can
 * tell one combined request from a member-by-member walk. The type converter is shared by the
 * value types, so the test that installs one also takes it out again.
 */
#include "qeb/xmath/XMathTypeInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XAutoInit.h"
#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XTypeConverter.h"
#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XFrustum.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XRay.h"
#include "qeb/xmath/XVector3.h"
#include "tests/qeb/xbase/TestObjectStream.h"

using namespace XMath;

namespace {

// The copy into std::string outlives the local XString and lets callers compare by content with
// EXPECT_EQ.
std::string Text(const XBase::TypeInfo& t, const void* p) {
  XString s;
  EXPECT_EQ(t.ToString(s, p, nullptr), S_OK);
  return s.c_str();
}

TEST(XMathTypeInfo, RecordsFollowTheTypes) {
  struct Row {
    const char* name;
    uint32_t size, align, fields;
    const char* lastField;
  };
  // The rows stand in index order, as row i is compared with GetValueTypeInfo(i). The align column
  // is the record's own figure, not always the C++ alignment: Vector3s has size 6 and align 4,
  // while a C++ size is a multiple of its alignment.
  const Row rows[kValueTypeInfoCount] = {
      {"Color1f", 4, 4, 1, "r"},       {"Color2f", 8, 4, 2, "g"},       {"Color3f", 12, 4, 3, "b"},
      {"Color4f", 16, 4, 4, "a"},      {"Color1ub", 1, 1, 1, "r"},      {"Color2ub", 2, 2, 2, "g"},
      {"Color3ub", 3, 4, 3, "b"},      {"Color4ub", 4, 4, 4, "a"},      {"Color4444", 2, 4, 1, "color"},
      {"Color1555", 2, 4, 1, "color"}, {"Coord1f", 4, 4, 1, "x"},       {"Coord2f", 8, 4, 2, "y"},
      {"Coord3f", 12, 4, 3, "z"},      {"Coord4f", 16, 4, 4, "w"},      {"Coord1s", 2, 2, 1, "x"},
      {"Coord2s", 4, 2, 2, "y"},       {"Coord3s", 6, 2, 3, "z"},       {"Coord4s", 8, 2, 4, "w"},
      {"Coord1b", 1, 2, 1, "x"},       {"Coord2b", 2, 2, 2, "y"},       {"Coord3b", 3, 2, 3, "z"},
      {"Coord4b", 4, 2, 4, "w"},       {"Normal2f", 8, 4, 2, "y"},      {"Normal3f", 12, 4, 3, "z"},
      {"Normal4f", 16, 4, 4, "w"},     {"Normal2s", 4, 2, 2, "y"},      {"Normal3s", 6, 2, 3, "z"},
      {"Normal4s", 8, 2, 4, "w"},      {"Normal2b", 2, 2, 2, "y"},      {"Normal3b", 3, 2, 3, "z"},
      {"Normal4b", 4, 2, 4, "w"},      {"Vector2f", 8, 4, 2, "y"},      {"Vector3f", 12, 4, 3, "z"},
      {"Vector4f", 16, 4, 4, "w"},     {"Vector2s", 4, 4, 2, "y"},      {"Vector3s", 6, 4, 3, "z"},
      {"Vector4s", 8, 4, 4, "w"},      {"Vector2b", 2, 4, 2, "y"},      {"Vector3b", 3, 4, 3, "z"},
      {"Vector4b", 4, 4, 4, "w"},      {"Matrix3f", 36, 4, 9, "m33"},   {"Matrix43f", 48, 4, 12, "m43"},
      {"Matrix4f", 64, 4, 16, "m44"},  {"BoundSphere", 16, 4, 4, "Radius"}, {"BoundBox", 24, 4, 6, "max_z"},
      {"Frustum", 28, 4, 7, "Parallel"}, {"Ray", 28, 4, 7, "Infinite"}, {"Quat", 16, 4, 4, "w"},
  };
  std::set<std::string> guids;
  for (uint32_t i = 0; i < kValueTypeInfoCount; ++i) {
    const XBase::ValueTypeInfo* t = GetValueTypeInfo(i);
    const Row& r = rows[i];
    SCOPED_TRACE(r.name);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->GetName(), r.name);
    EXPECT_EQ(t->GetSize(), r.size);
    EXPECT_EQ(t->GetAlignment(), r.align);
    EXPECT_EQ(t->GetFieldCount(), r.fields);
    EXPECT_EQ(t->GetRecordFieldCount(), r.fields);
    EXPECT_EQ(t->GetTypeFlags(), 0xE793u);
    EXPECT_TRUE(t->IsCompoundValueType());
    EXPECT_EQ(t->GetValueTypeNumber(), 30u);
    EXPECT_EQ(t->GetStreamType(), 0u);
    EXPECT_STREQ(t->GetUnit()->m_pszName, "XMath");
    EXPECT_STREQ(t->GetClassInfo()->pFields[r.fields - 1].pszName, r.lastField);
    for (uint32_t f = 0; f < r.fields; ++f) EXPECT_EQ(t->GetClassInfo()->pFields[f].uReserved, 0);
    guids.insert(sys::GuidToString(*t->GetTypeId()));
    EXPECT_EQ(FindValueTypeInfo(r.name), t);
    if (i > 0) {
      EXPECT_EQ(t->GetTypeInfoId(), GetValueTypeInfo(i - 1)->GetTypeInfoId() + 1) << "consecutive ids";
    }
    EXPECT_EQ(const_cast<XBase::ValueTypeInfo*>(t)->GetClass(), nullptr);
  }
  // The set drops duplicates, so a full count means no two types share an id.
  EXPECT_EQ(guids.size(), kValueTypeInfoCount);
  EXPECT_EQ(sys::GuidToString(*XVector3fTypeInfo::c_Instance.GetTypeId()), "{FDA0E1C0-003F-4B28-9054-95020CC7C058}");
  EXPECT_EQ(sys::GuidToString(*XRayTypeInfo::c_Instance.GetTypeId()), "{26CEA868-7FD1-4C16-B9FC-EF0EEF70D39A}");
  EXPECT_EQ(FindValueTypeInfo("Vector5f"), nullptr);
  // Members describe the C++ layout of the types.
  const QebFieldEntry* pBox = XBoundBoxTypeInfo::c_Instance.GetClassInfo()->pFields;
  // Checked against offsetof, so a member moved in the struct without its record following fails
  // here.
  EXPECT_EQ(pBox[3].uOffset, offsetof(XBoundBox, max_x));
  const QebFieldEntry* pRay = XRayTypeInfo::c_Instance.GetClassInfo()->pFields;
  EXPECT_EQ(pRay[6].uOffset, offsetof(XRay, Infinite));
  EXPECT_EQ(pRay[6].pType, &XBase::BooleanTypeInfo::c_Instance);
}

TEST(XMathTypeInfo, FieldInfosAreMadeOnce) {
  uint32_t n1 = 0, n2 = 0;
  XBase::FieldInfo** a = XMatrix43fTypeInfo::c_Instance.GetFields(&n1);
  XBase::FieldInfo** b = XMatrix43fTypeInfo::c_Instance.GetFields(&n2);
  EXPECT_EQ(a, b);
  EXPECT_EQ(n1, 12u);
  EXPECT_EQ(n2, 12u);
  EXPECT_STREQ(a[9]->GetFieldEntry()->pszName, "m41");
  EXPECT_STREQ(a[10]->GetFieldEntry()->pszName, "m42");
  EXPECT_STREQ(a[11]->GetFieldEntry()->pszName, "m43");
  // m43 is the twelfth float: 11 * 4 = 44 bytes in.
  EXPECT_EQ(a[11]->GetFieldEntry()->uOffset, 44);
  EXPECT_EQ(a[0]->GetClass(), nullptr);
  // The count was 0 until here, so making the infos took no reference on them.
  EXPECT_EQ(a[0]->AddRef(), 1u);
  // Matrix3f reads the first nine entries of the same table.
  EXPECT_EQ(XMatrix3fTypeInfo::c_Instance.GetClassInfo()->pFields, XMatrix43fTypeInfo::c_Instance.GetClassInfo()->pFields);
}

TEST(XMathTypeInfo, LayoutFlags) {
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.GetLayoutFlags(), 0x07);
  EXPECT_EQ(XColor4ubTypeInfo::c_Instance.GetLayoutFlags(), 0x07);
  EXPECT_EQ(XMatrix4fTypeInfo::c_Instance.GetLayoutFlags(), 0x07);
  // Frustum and Ray lack the bit 0x02 that the all-float and all-byte types have; further down,
  // the vector is read in one request and the frustum member by member.
  EXPECT_EQ(XFrustumTypeInfo::c_Instance.GetLayoutFlags(), 0x05) << "a Boolean among floats";
  EXPECT_EQ(XRayTypeInfo::c_Instance.GetLayoutFlags(), 0x05);
}

TEST(XMathTypeInfo, TextForms) {
  const XVector3f v{1, 2, 3};
  EXPECT_EQ(Text(XVector3fTypeInfo::c_Instance, &v), "(x = 1.000000, y = 2.000000, z = 3.000000)");
  const XColor4ub c{255, 0, 16, 128};
  EXPECT_EQ(Text(XColor4ubTypeInfo::c_Instance, &c), "(r = 255, g = 0, b = 16, a = 128)");
  // 0x8001 is 32769: a packed colour prints as one number, not as channels.
  const XColor1555 packed{0x8001};
  EXPECT_EQ(Text(XColor1555TypeInfo::c_Instance, &packed), "(color = 32769)");
  XFrustum f;
  f.Set(-1, 1, 1, -1, 1, 10, 1);
  const std::string ft = Text(XFrustumTypeInfo::c_Instance, &f);
  EXPECT_EQ(ft.substr(ft.size() - 18), ", Parallel = true)");
  const XVector3s s{-1, 0, 7};
  EXPECT_EQ(Text(XVector3sTypeInfo::c_Instance, &s), "(x = -1, y = 0, z = 7)");

  XVector3f kept{4, 5, 6};
  // Parsing is not offered: the call fails and the destination keeps its 4, 5, 6.
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.FromString(&kept, "(x = 1, y = 2, z = 3)", nullptr), E_NOTIMPL);
  EXPECT_EQ(kept, (XVector3f{4, 5, 6}));
}

// Returns S_FALSE, a success code other than the built-in text path's S_OK, so the test can see
// whose result came back.
HRESULT VectorToString(const void* pSrc, const XBase::TypeInfo*, void* pDst, const XBase::TypeInfo*, uint32_t) {
  const auto* v = static_cast<const XVector3f*>(pSrc);
  static_cast<XString*>(pDst)->Format("<%g|%g|%g>", v->x, v->y, v->z);
  return S_FALSE;
}

TEST(XMathTypeInfo, TextComesFromTheConverterWhenItKnowsTheType) {
  XTypeConverter conv;
  // conv lives on the stack, so the test's own reference keeps the count from reaching zero when
  // the converter is taken out; the count of 1 at the end shows that nothing else still holds it.
  conv.AddRef();  // held by this test
  conv.RegisterConverter(&XVector3fTypeInfo::c_Instance, &XBase::StringTypeInfo::c_Instance, &VectorToString);
  XBase::ValueTypeInfo::SetTypeConverter(&conv);
  const XVector3f v{1, 2, 3};
  XString s;
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.ToString(s, &v, nullptr), S_FALSE) << "the converter's result";
  EXPECT_STREQ(s.c_str(), "<1|2|3>");
  const XVector4f w{1, 2, 3, 4};
  // Only Vector3f has a conversion registered, so this type falls back to the member list and
  // S_OK.
  EXPECT_EQ(XVector4fTypeInfo::c_Instance.ToString(s, &w, nullptr), S_OK);
  EXPECT_STREQ(s.c_str(), "(x = 1.000000, y = 2.000000, z = 3.000000, w = 4.000000)");
  // Must come before conv goes out of scope, or the value types would keep a pointer to a dead
  // object.
  XBase::ValueTypeInfo::SetTypeConverter(nullptr);
  EXPECT_EQ(conv.GetRefCount(), 1u);
}

TEST(XMathTypeInfo, BinaryStreamsCarryMembersAtTheirWidths) {
  const XVector3f values[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  TestObjectStream stream;
  // Three vectors of three floats take 3 * 3 * 4 = 36 bytes. Each vector is bracketed by Begin and
  // End, and each member is written by its own call, so calls[0] is the first Begin, and calls 1
  // to 3 are x, y and z.
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.SerialiseOut(&stream, values, "pos", 3, 0), S_OK);
  EXPECT_EQ(stream.bytes.size(), 36u);
  EXPECT_EQ(stream.CountOps("Begin"), 3u);
  EXPECT_EQ(stream.CountOps("End"), 3u);
  EXPECT_EQ(stream.CountOps("WriteFloat32s"), 9u);
  EXPECT_EQ(stream.calls[0].name, "pos");
  EXPECT_EQ(stream.calls[1].name, "x");
  EXPECT_EQ(stream.calls[3].name, "z");

  // Reading them back takes one request for all nine floats.
  XVector3f back[3];
  // Rewind also empties the call log, so the single entry checked below is the read.
  stream.Rewind();
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.SerialiseIn(&stream, back, "pos", 3, 0), S_OK);
  ASSERT_EQ(stream.calls.size(), 1u);
  EXPECT_EQ(stream.calls[0].op, "ReadFloat32s");
  EXPECT_EQ(stream.calls[0].uCount, 9u);
  EXPECT_EQ(stream.calls[0].name, "x");
  EXPECT_EQ(back[2], values[2]);
  // A short stream: the single request's failure is the result.
  stream.Rewind();
  // 20 bytes hold five of the nine floats.
  stream.bytes.resize(20);
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.SerialiseIn(&stream, back, "pos", 3, 0), E_FAIL);
}

TEST(XMathTypeInfo, FrustumAndRayAreNarrowerInStreams) {
  XFrustum f;
  f.Set(-1, 2, 3, -4, 0.5f, 100, 1);
  TestObjectStream stream;
  XFrustumTypeInfo::c_Instance.SerialiseOut(&stream, &f, "frustum", 1, 0);
  // The record's size is 28 bytes, since Parallel fills a 32-bit word in memory; the stream
  // carries it as one byte: 6 * 4 + 1 = 25.
  EXPECT_EQ(stream.bytes.size(), 25u) << "six floats and one byte";
  EXPECT_EQ(stream.CountOps("WriteBools"), 1u);
  XFrustum g;
  g.Parallel = 0x100;  // only the word's first byte is written by the stream
  stream.Rewind();
  EXPECT_EQ(XFrustumTypeInfo::c_Instance.SerialiseIn(&stream, &g, "frustum", 1, 0), S_OK);
  EXPECT_EQ(stream.CountOps("ReadFloat32s"), 6u) << "member by member";
  EXPECT_EQ(stream.CountOps("ReadBools"), 1u);
  EXPECT_EQ(g.Left, -1.0f);
  EXPECT_EQ(g.Back, 100.0f);
  // The byte read is 1 and lands in the low byte, on a little-endian machine, next to the 0x100
  // set before: 0x101.
  EXPECT_EQ(g.Parallel, 0x101u);

  XRay r;
  r.Set({1, 2, 3}, {0, 0, 1}, 1);
  TestObjectStream rs;
  XRayTypeInfo::c_Instance.SerialiseOut(&rs, &r, "ray", 1, 0);
  EXPECT_EQ(rs.bytes.size(), 25u);

  XMatrix4f m;
  TestObjectStream ms;
  XMatrix4fTypeInfo::c_Instance.SerialiseOut(&ms, &m, "m", 1, 0);
  EXPECT_EQ(ms.bytes.size(), 64u);
  const XColor1555 c{0x1234};
  TestObjectStream cs;
  XColor1555TypeInfo::c_Instance.SerialiseOut(&cs, &c, "c", 1, 0);
  EXPECT_EQ(cs.bytes.size(), 2u);
}

TEST(XMathTypeInfo, TextStreamsReadMemberByMember) {
  const XVector3f v{1, 2, 3};
  TestObjectStream stream;
  stream.bText = true;
  XVector3fTypeInfo::c_Instance.SerialiseOut(&stream, &v, "v", 1, 0);
  XVector3f back;
  stream.Rewind();
  EXPECT_EQ(XVector3fTypeInfo::c_Instance.SerialiseIn(&stream, &back, "v", 1, 0), S_OK);
  EXPECT_EQ(stream.CountOps("ReadFloat32s"), 3u);
  EXPECT_EQ(stream.CountOps("Begin"), 1u);
  EXPECT_EQ(back, v);
  // A null destination reads the values past.
  TestObjectStream skip;
  XMatrix43fTypeInfo::c_Instance.SerialiseOut(&skip, &XMatrix43f::c_Identity, "m", 1, 0);
  skip.Rewind();
  EXPECT_EQ(XMatrix43fTypeInfo::c_Instance.SerialiseIn(&skip, nullptr, "m", 1, 0), S_OK);
  // Twelve floats of 4 bytes: the position moves past the whole matrix though nothing is stored.
  EXPECT_EQ(skip.uReadPos, 48u);
}

}  // namespace
