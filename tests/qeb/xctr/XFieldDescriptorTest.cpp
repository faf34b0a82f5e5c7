/*
 * Checks single fields through their descriptors: setting from floats and text, comparing,
 * copying, printing and streaming. The fixture holds two XTestDerived objects, d as the usual
 * target or source and e as its counterpart. Tests write members directly and read them back the
 * same way, so that the descriptor is the only thing under test. The get and set counters of
 * XTestBase are static and shared by all tests, which is why checks compare them with a value
 * taken just before the call.
 */
#include "qeb/xctr/XFieldDescriptor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "CtrTestClasses.h"
#include "CtrTestStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XTextStream.h"

namespace {

class XFieldDescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d = NewTestContainer<XTestDerived>();
    e = NewTestContainer<XTestDerived>();
  }
  void TearDown() override {
    d->Release();
    e->Release();
  }
  XFieldDescriptor* Field(uint32_t uIndex) { return XTestDerived::c_class.GetFieldDescriptor(uIndex); }
  // The cast is unchecked, so the index must belong to a field with a single value, not to an
  // array.
  XSFDescriptor* SF(uint32_t uIndex) { return static_cast<XSFDescriptor*>(Field(uIndex)); }
  // The text stream writes through the string stream into str. A null object is allowed and prints
  // what the field shows without one.
  std::string Text(uint32_t uIndex, const XContainer* pObject) {
    XString str;
    XStringStream ss(&str);
    XTextStream out(&ss);
    Field(uIndex)->WriteText(out, pObject);
    return str.c_str();
  }

  XTestDerived* d = nullptr;
  XTestDerived* e = nullptr;
};

TEST_F(XFieldDescriptorTest, DefaultsComeFromTheDeclaration) {
  EXPECT_EQ(SF(XTestBase::kInt)->GetDefault(), 7u);
  EXPECT_EQ(SF(XTestDerived::kEnum)->GetDefault(), 2u);
  EXPECT_EQ(Field(XTestBase::kInt)->GetComponentCount(), 1u);
  EXPECT_EQ(Field(XTestDerived::kVector)->GetComponentCount(), 3u);
}

TEST_F(XFieldDescriptorTest, SetFromFloatsRoundsAndMasksPerKind) {
  struct Case {
    uint32_t uField;
    float v;
    int64_t iExpected;
  };
  // The int rows fit adding 0.5 and cutting toward zero: 2.5 gives 3.0 and 3, -2.5 gives -2, -1.7
  // gives -1.2 and then -1. A byte is rounded likewise and then masked: 300.2 becomes 300, and 300
  // & 0xFF = 44. An enum is cut without rounding, so 3.9 stays 3. An int that is too large ends at
  // INT32_MAX instead of wrapping.
  const Case cases[] = {
      {XTestBase::kInt, 2.5f, 3},       {XTestBase::kInt, -2.5f, -2},     {XTestBase::kInt, -1.7f, -1},
      {XTestBase::kInt, 0.49f, 0},      {XTestDerived::kByte, 300.2f, 44}, {XTestDerived::kByte, 254.6f, 255},
      {XTestDerived::kEnum, 3.9f, 3},   {XTestDerived::kEnum, -1.5f, -1},  {XTestBase::kInt, 1e20f, INT32_MAX},
  };
  for (const Case& c : cases) {
    float v = c.v;
    SF(c.uField)->SetFromFloats(d, 1, &v);
    int64_t iGot = 0;
    switch (c.uField) {
      case XTestBase::kInt: iGot = d->m_iValue; break;
      case XTestDerived::kByte: iGot = d->m_uByte; break;
      default: iGot = d->m_eCompare; break;
    }
    EXPECT_EQ(iGot, c.iExpected) << "field " << c.uField << " value " << c.v;
  }
  XTestLeaf* pLeaf = NewTestContainer<XTestLeaf>();
  // Too large for 32 bits, yet exact as a float (9765625 * 1024), so equality can be demanded of
  // the 64-bit member.
  float v = 1e10f;
  XTestLeaf::c_class.GetFieldDescriptor(XTestLeaf::kLong)->SetFromFloats(pLeaf, 1, &v);
  EXPECT_EQ(pLeaf->m_lValue, 10000000000ll);
  pLeaf->Release();

  float f = 0.25f;
  SF(XTestBase::kFloat)->SetFromFloats(d, 1, &f);
  EXPECT_EQ(d->m_fValue, 0.25f);
}

TEST_F(XFieldDescriptorTest, SetFromFloatsGoesThroughTheSetterAndChecksTheMask) {
  const uint32_t uBefore = XTestBase::s_uSetCalls;
  float v[2] = {4.2f, 100.0f};
  QebAssertCapture capture;
  // Mask 3 selects two components of a field that has one. This is reported, v[0] is still stored
  // as 4, and v[1] is ignored.
  SF(XTestBase::kInt)->SetFromFloats(d, 3, v);
  EXPECT_TRUE(capture.HasExpression("nMask == 1"));
  EXPECT_EQ(d->m_iValue, 4);
  EXPECT_EQ(XTestBase::s_uSetCalls, uBefore + 1);
}

TEST_F(XFieldDescriptorTest, SetFromFloatsLeavesNonNumericKindsAlone) {
  d->m_strName = "keep";
  d->m_pRaw = d;
  float v = 5.0f;
  SF(XTestBase::kString)->SetFromFloats(d, 1, &v);
  SF(XTestDerived::kPointer)->SetFromFloats(d, 1, &v);
  SF(XTestBase::kRef)->SetFromFloats(d, 1, &v);
  EXPECT_STREQ(d->m_strName.c_str(), "keep");
  EXPECT_EQ(d->m_pRaw, d);
  EXPECT_EQ(d->m_pRef, nullptr);
  // The pointer was only a non-null marker and is cleared before the object is released.
  d->m_pRaw = nullptr;
}

TEST_F(XFieldDescriptorTest, EqualsComparesBitPatterns) {
  d->m_fValue = 0.0f;
  e->m_fValue = -0.0f;
  // The two zeros are equal as numbers but differ in the sign bit. The NaN below is the reverse:
  // unequal to itself as a number, equal in its bits.
  EXPECT_FALSE(SF(XTestBase::kFloat)->Equals(d, e));
  d->m_fValue = std::numeric_limits<float>::quiet_NaN();
  e->m_fValue = d->m_fValue;
  EXPECT_TRUE(SF(XTestBase::kFloat)->Equals(d, e));
  d->m_strName = XString("same");
  e->m_strName = XString("same");  // another buffer
  EXPECT_TRUE(SF(XTestBase::kString)->Equals(d, e));
  e->m_strName = "Same";
  EXPECT_FALSE(SF(XTestBase::kString)->Equals(d, e));
}

TEST_F(XFieldDescriptorTest, CopyUsesTheAccessorsAndReportsTypeMismatches) {
  d->m_iValue = 42;
  const uint32_t uGets = XTestBase::s_uGetCalls;
  SF(XTestBase::kInt)->Copy(e, d, SF(XTestBase::kInt));
  EXPECT_EQ(e->m_iValue, 42);
  // The value was fetched through the source's getter exactly once, not taken from memory behind
  // its back.
  EXPECT_EQ(XTestBase::s_uGetCalls, uGets + 1);

  // Another type of the same width: reported, copied all the same.
  d->m_iNew = 9;
  e->m_fValue = 0.0f;
  QebAssertCapture capture;
  SF(XTestBase::kFloat)->Copy(e, d, SF(XTestDerived::kNew));
  EXPECT_TRUE(capture.HasExpression("pSrcFD->GetType() == GetType()"));
  // The copy moved the bits without converting them, so the float holds the pattern of the integer
  // 9, and memcpy reads it back unchanged.
  int32_t iBits = 0;
  std::memcpy(&iBits, &e->m_fValue, 4);
  EXPECT_EQ(iBits, 9);
}

TEST_F(XFieldDescriptorTest, EnumTextDropsTheCommonPrefix) {
  d->m_eCompare = 2;
  EXPECT_EQ(Text(XTestDerived::kEnum, d), "Equal");
  d->m_eCompare = 7;
  EXPECT_EQ(Text(XTestDerived::kEnum, d), "Always");
  d->m_eCompare = 8;
  // A value without an enumerator prints its number, negative ones included.
  EXPECT_EQ(Text(XTestDerived::kEnum, d), "Invalid (8)");
  d->m_eCompare = -1;
  EXPECT_EQ(Text(XTestDerived::kEnum, d), "Invalid (-1)");
  // Without an object the enum falls back to its declared default, 2, which is why this matches
  // the first check.
  EXPECT_EQ(Text(XTestDerived::kEnum, nullptr), "Equal");  // the default
}

TEST_F(XFieldDescriptorTest, TextOfOtherKinds) {
  EXPECT_EQ(Text(XTestBase::kInt, nullptr), "N/A (temporarily disabled)");
  EXPECT_EQ(Text(XTestDerived::kVector, nullptr), "N/A (temporarily disabled)");
  d->m_iValue = -12;
  EXPECT_EQ(Text(XTestBase::kInt, d), "-12");
  d->m_strName = "abc";
  EXPECT_EQ(Text(XTestBase::kString, d), "abc");
}

TEST_F(XFieldDescriptorTest, ParseSetsThroughTheTypeRules) {
  // Leading blanks are accepted, and any non-negative result counts as success.
  EXPECT_GE(SF(XTestBase::kInt)->Parse("  -31", d), 0);
  EXPECT_EQ(d->m_iValue, -31);
  EXPECT_EQ(SF(XTestBase::kString)->Parse("", d), S_OK);
  EXPECT_STREQ(d->m_strName.c_str(), "");
  EXPECT_EQ(SF(XTestBase::kString)->Parse("hello", d), S_OK);
  EXPECT_STREQ(d->m_strName.c_str(), "hello");
  d->m_vPos.x = 1.0f;
  d->m_vPos.y = 2.0f;
  d->m_vPos.z = 3.0f;
  // Parsing leaves a vector untouched but still returns S_OK, so that result does not prove that a
  // value was stored.
  EXPECT_EQ(SF(XTestDerived::kVector)->Parse("9 9 9", d), S_OK);
  EXPECT_EQ(d->m_vPos.y, 2.0f);
  // A reference never comes from a number.
  EXPECT_LT(SF(XTestBase::kRef)->Parse("1234", d), 0);
  EXPECT_EQ(d->m_pRef, nullptr);
  // Zero is the one number accepted, as it stands for no reference.
  EXPECT_EQ(SF(XTestBase::kRef)->Parse("0", d), S_OK);
}

TEST_F(XFieldDescriptorTest, AttributesAreFoundByExactName) {
  XFieldDescriptor* pFD = Field(XTestDerived::kNew);
  EXPECT_EQ(pFD->GetAttributeCount(), 2u);
  ASSERT_NE(pFD->FindAttribute("Schema"), nullptr);
  EXPECT_STREQ(pFD->FindAttribute("Schema")->FindParam("FromVersion"), "3");
  EXPECT_EQ(pFD->FindAttribute("schema"), nullptr);
  // A parameter without key is not found by key.
  EXPECT_EQ(pFD->FindAttribute("Description")->FindParam(nullptr), nullptr);
  EXPECT_EQ(Field(XTestBase::kInt)->FindAttribute("Schema"), nullptr);
}

TEST_F(XFieldDescriptorTest, SchemaObsoleteAndTransientRules) {
  CtrTestStream s;
  // Writing: obsolete and transient members are skipped.
  EXPECT_EQ(Field(XTestDerived::kObsolete)->SerialiseOutField(&s, d), S_FALSE);
  // S_FALSE means skipped without error, and the empty buffer confirms that nothing was written.
  EXPECT_EQ(Field(XTestDerived::kTransient)->SerialiseOutField(&s, d), S_FALSE);
  EXPECT_TRUE(s.bytes.empty());

  const int32_t iValue = 77;
  // Four bytes are on offer in each case, so the read position tells a member that was read from
  // one that was skipped.
  s.bytes.resize(4);
  std::memcpy(s.bytes.data(), &iValue, 4);
  struct Case {
    uint32_t uField;
    uint8_t uVersion;
    HRESULT hrExpected;
    size_t uConsumed;
  };
  const Case cases[] = {
      {XTestDerived::kNew, 2, S_FALSE, 0},       // data older than the member
      {XTestDerived::kNew, 3, S_OK, 4},          //
      {XTestDerived::kObsolete, 1, S_OK, 4},     // old data still holds it: read and discarded
      {XTestDerived::kObsolete, 2, S_FALSE, 0},  //
      {XTestDerived::kTransient, 1, S_FALSE, 0},
  };
  for (const Case& c : cases) {
    // The same four bytes serve all the cases, so the position goes back to the start each time.
    s.uReadPos = 0;
    s.uClassVersion = c.uVersion;
    d->m_iNew = 0;
    EXPECT_EQ(Field(c.uField)->SerialiseInField(&s, d), c.hrExpected) << c.uField << " v" << int(c.uVersion);
    EXPECT_EQ(s.uReadPos, c.uConsumed) << c.uField << " v" << int(c.uVersion);
  }
  EXPECT_EQ(d->m_iTransient, 0);
}

TEST_F(XFieldDescriptorTest, PointersAreWrittenAsZeroAndReferencesAsObjects) {
  CtrTestStream s;
  d->m_pRaw = d;
  EXPECT_EQ(Field(XTestDerived::kPointer)->SerialiseOut(&s, d), S_OK);
  // Four bytes are written whatever the size of a pointer is, and the address itself never gets
  // into the data.
  ASSERT_EQ(s.bytes.size(), 4u);
  EXPECT_EQ(s.bytes, (std::vector<uint8_t>{0, 0, 0, 0}));
  d->m_pRaw = nullptr;

  XTestBase* pTarget = NewTestContainer<XTestBase>();
  d->m_pRef = pTarget;
  pTarget->AddRef();
  s.bytes.clear();
  EXPECT_EQ(Field(XTestBase::kRef)->SerialiseOut(&s, d), S_OK);
  ASSERT_EQ(s.objects.size(), 1u);
  EXPECT_EQ(s.objects[0], static_cast<IXUnknown*>(static_cast<IXSerializable*>(pTarget)));

  // Reading it back into another object adds the reference the reader hands out.
  s.uReadPos = 0;
  EXPECT_EQ(Field(XTestBase::kRef)->SerialiseIn(&s, e), S_OK);
  EXPECT_EQ(e->m_pRef, pTarget);
  // One reference each for the test, d and e. The test drops its own below, and TearDown releases
  // the other two with their objects.
  EXPECT_EQ(pTarget->GetRefCount(), 3u);
  pTarget->Release();
}

TEST_F(XFieldDescriptorTest, ReadingAContainerSlotRefusesOtherObjects) {
  // A hostile stream hands out an object that is not a container.
  class NotAContainer final : public IXSerializable {
   public:
    // Refuses each interface asked for, so the object cannot pass as a container.
    HRESULT QueryInterface(const GUID&, void** pp) override {
      *pp = nullptr;
      return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++n; }
    // Only counts. The object lives on the stack and must not delete itself at zero.
    uint32_t Release() override { return --n; }
    QebClass* GetClass() override { return &QebClass::c_class; }
    HRESULT SerialiseOut(IXObjectOutputStream*) override { return S_OK; }
    HRESULT SerialiseIn(IXObjectInputStream*) override { return S_OK; }
    uint32_t n = 1;
  } other;
  CtrTestStream s;
  s.objects.push_back(&other);
  const uint32_t uZero = 0;
  s.bytes.resize(4);
  std::memcpy(s.bytes.data(), &uZero, 4);
  EXPECT_LT(Field(XTestBase::kRef)->SerialiseIn(&s, d), 0);
  EXPECT_EQ(d->m_pRef, nullptr);
  // The refused object has no reference left over from the attempt.
  EXPECT_EQ(other.n, 1u);
}

}  // namespace
