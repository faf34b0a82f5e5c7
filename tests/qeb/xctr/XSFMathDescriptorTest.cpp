/*
 * Checks how descriptors of vector and colour fields reach into a container: setting chosen
 * components from floats through a bit mask, and handling the whole value when comparing, copying
 * and streaming. The fixture makes one test container per test, and the static descriptors of its
 * class are applied to it.
 */
#include "qeb/xctr/XSFMathDescriptor.h"

#include <gtest/gtest.h>

#include "CtrTestClasses.h"
#include "CtrTestStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XMathTypeInfo.h"

namespace {

class XSFMathDescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override { d = NewTestContainer<XTestDerived>(); }
  void TearDown() override { d->Release(); }
  static XSFMathDescriptor* Vector() {
    // The cast is unchecked, so the index has to name a field whose descriptor really is an
    // XSFMathDescriptor.
    return static_cast<XSFMathDescriptor*>(XTestDerived::c_class.GetFieldDescriptor(XTestDerived::kVector));
  }
  static XSFMathDescriptor* Color() {
    return static_cast<XSFMathDescriptor*>(XTestDerived::c_class.GetFieldDescriptor(XTestDerived::kColor));
  }
  XTestDerived* d = nullptr;
};

TEST_F(XSFMathDescriptorTest, PartialMasksKeepUnselectedComponentsAndReportThem) {
  d->m_vPos.x = 10.0f;
  d->m_vPos.y = 20.0f;
  d->m_vPos.z = 30.0f;
  float v[3] = {1.0f, 9.0f, 3.0f};
  // 0x5 is binary 101 and selects x and z. The y of 20 stays in the field and replaces the 9 in
  // v[1].
  Vector()->SetFromFloats(d, 0x5, v);
  EXPECT_EQ(d->m_vPos.x, 1.0f);
  EXPECT_EQ(d->m_vPos.y, 20.0f);
  EXPECT_EQ(d->m_vPos.z, 3.0f);
  EXPECT_EQ(v[1], 20.0f);  // the caller's array carries the kept component

  float w[3] = {4.0f, 5.0f, 6.0f};
  Vector()->SetFromFloats(d, 0x7, w);
  EXPECT_EQ(d->m_vPos.y, 5.0f);
}

TEST_F(XSFMathDescriptorTest, BadMasksAreReported) {
  d->m_vPos.x = 1.0f;
  float v[4] = {7.0f, 7.0f, 7.0f, 7.0f};
  QebAssertCapture capture;
  Vector()->SetFromFloats(d, 0, v);
  EXPECT_EQ(d->m_vPos.x, 1.0f);
  EXPECT_EQ(capture.Count(), 1u);
  // 0x9 has the valid bit 0 but also bit 3, past the three components, so the second half of the
  // asserted condition fails; mask 0 above fails the first half.
  Vector()->SetFromFloats(d, 0x9, v);
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_TRUE(capture.HasExpression("(nMask & kMaxMask) && !(nMask & ~kMaxMask)"));
}

TEST_F(XSFMathDescriptorTest, ColourBytesAreTruncatedLowBytes) {
  d->m_Color = XColor4ub{1, 2, 3, 4};
  float v[4] = {255.9f, 0.0f, 0.0f, 0.0f};
  Color()->SetFromFloats(d, 0x1, v);
  EXPECT_EQ(d->m_Color, (XColor4ub{255, 2, 3, 4}));
  v[0] = 256.0f;
  // Nothing is clamped: 255.9 became 255, while 256 is 0x100, whose low byte is 0.
  Color()->SetFromFloats(d, 0x1, v);
  EXPECT_EQ(d->m_Color, (XColor4ub{0, 2, 3, 4}));
  EXPECT_EQ(v[0], 256.0f);  // the caller's array is not changed
  float all[4] = {10.2f, 20.7f, 30.0f, 40.9f};
  Color()->SetFromFloats(d, 0xF, all);
  EXPECT_EQ(d->m_Color, (XColor4ub{10, 20, 30, 40}));
}

TEST_F(XSFMathDescriptorTest, ComponentCountsPerKind) {
  XFieldDeclaration decl{};
  // One declaration, with the matrix type, serves all three descriptors, yet the box still counts
  // 6 components, so that count does not come from pType.
  decl.pType = &XMath::XMatrix4fTypeInfo::c_Instance;
  XSFMathDescriptor* pMatrix = static_cast<XSFMathDescriptor*>(XSFMatrix4fDescriptor::Create(nullptr, &decl));
  XSFMathDescriptor* pBox = static_cast<XSFMathDescriptor*>(XSFBoundBoxDescriptor::Create(nullptr, &decl));
  XSFMathDescriptor* pRay = static_cast<XSFMathDescriptor*>(XSFRayDescriptor::Create(nullptr, &decl));
  EXPECT_EQ(pMatrix->GetComponents(), 16u);
  EXPECT_EQ(pBox->GetComponents(), 6u);
  EXPECT_EQ(pRay->GetConversion(), XSFMathDescriptor::Conversion::kNone);
  delete pMatrix;
  delete pBox;
  delete pRay;
}

TEST_F(XSFMathDescriptorTest, StreamsAndEqualityUseTheValueType) {
  d->m_vPos.x = 0.0f;
  XTestDerived* e = NewTestContainer<XTestDerived>();
  e->m_vPos.x = -0.0f;
  // Plain float comparison would call 0.0f and -0.0f equal; Equals tells them apart.
  EXPECT_FALSE(Vector()->Equals(d, e));
  e->m_vPos.x = 0.0f;
  EXPECT_TRUE(Vector()->Equals(d, e));
  d->m_vPos.y = 2.5f;
  CtrTestStream s;
  ASSERT_GE(Vector()->SerialiseOut(&s, d), 0);
  // Three floats of four bytes each, with no header or padding.
  EXPECT_EQ(s.bytes.size(), 12u);
  ASSERT_GE(Vector()->SerialiseIn(&s, e), 0);
  EXPECT_EQ(e->m_vPos.y, 2.5f);
  Vector()->Copy(e, d, Vector());
  EXPECT_TRUE(Vector()->Equals(d, e));
  e->Release();
}

}  // namespace
