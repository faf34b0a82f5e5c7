/*
 * Checks array fields through their descriptors: sharing, resizing, printing and streaming.
 * Copying a field lets two containers point at one array, and Resize is the way to get writable
 * elements, separating the array first if it is shared. The stream form is a count in seven-bit
 * groups followed by the elements, and the later tests feed counts that are zero, oversized or cut
 * short. d usually supplies the data and e receives it.
 */
#include "qeb/xctr/XMFDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "CtrTestClasses.h"
#include "CtrTestStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XStringStream.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"

namespace {

class XMFDescriptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d = NewTestContainer<XTestDerived>();
    e = NewTestContainer<XTestDerived>();
  }
  void TearDown() override {
    d->Release();
    e->Release();
  }
  // The cast is unchecked, so the index must name an array field.
  static XMFDescriptor* MF(uint32_t uIndex) {
    return static_cast<XMFDescriptor*>(XTestDerived::c_class.GetFieldDescriptor(uIndex));
  }
  static void SetFloats(XContainer* p, std::initializer_list<float> values) {
    // The old elements may be discarded because the loop overwrites all of them.
    auto* pOut = reinterpret_cast<float*>(MF(XTestBase::kFloatArray)->Resize(p, static_cast<uint32_t>(values.size()),
                                                                            XMFImpl::kDiscard, nullptr));
    for (float f : values) *pOut++ = f;
  }
  static uint32_t Count(const XContainer* p, uint32_t uIndex) {
    uint32_t n = 0;
    MF(uIndex)->GetElements(p, &n);
    return n;
  }
  // uMax and pszPrefix take effect only with bElementsOnly; the full form prints type, count and
  // braces around the elements.
  static std::string Text(const XContainer* p, uint32_t uIndex, uint32_t uMax = ~0u, const char* pszPrefix = nullptr,
                          bool bElementsOnly = false) {
    XString str;
    XStringStream ss(&str);
    XTextStream out(&ss);
    if (bElementsOnly)
      MF(uIndex)->WriteElementsText(out, p, uMax, pszPrefix);
    else
      MF(uIndex)->WriteText(out, p);
    return str.c_str();
  }

  XTestDerived* d = nullptr;
  XTestDerived* e = nullptr;
};

TEST_F(XMFDescriptorTest, CopySharesAndTheFirstWriteCopies) {
  SetFloats(d, {1.0f, 2.0f, 3.0f});
  MF(XTestBase::kFloatArray)->Copy(e, d, MF(XTestBase::kFloatArray));
  EXPECT_EQ(d->m_afValues, e->m_afValues);
  EXPECT_TRUE(MF(XTestBase::kFloatArray)->Equals(d, e));
  // The count stays at 3, but asking for writable elements is enough to give e its own array.
  // Writing through an older element pointer would have changed d as well.
  auto* p = reinterpret_cast<float*>(MF(XTestBase::kFloatArray)->Resize(e, 3, 0, nullptr));
  EXPECT_NE(d->m_afValues, e->m_afValues);
  p[1] = 20.0f;
  EXPECT_EQ(reinterpret_cast<float*>(d->m_afValues->GetElements())[1], 2.0f);
  EXPECT_FALSE(MF(XTestBase::kFloatArray)->Equals(d, e));

  // Mismatched element types are reported and not shared.
  QebAssertCapture capture;
  MF(XTestDerived::kBytes)->Copy(e, d, MF(XTestBase::kFloatArray));
  EXPECT_TRUE(capture.HasExpression("pSrcMFD->IsMField() && pSrcMFD->GetType() == GetType()"));
  EXPECT_NE(reinterpret_cast<void*>(e->m_abBytes), reinterpret_cast<void*>(d->m_afValues));
}

TEST_F(XMFDescriptorTest, StringArraysCompareByBuffer) {
  auto* a = reinterpret_cast<XString*>(MF(XTestDerived::kNames)->Resize(d, 1, 0, nullptr));
  auto* b = reinterpret_cast<XString*>(MF(XTestDerived::kNames)->Resize(e, 1, 0, nullptr));
  a[0] = XString("same");
  b[0] = XString("same");
  // The text is the same but the buffers are not, and array elements compare by buffer. A single
  // string field compares by text instead.
  EXPECT_FALSE(MF(XTestDerived::kNames)->Equals(d, e));
  EXPECT_TRUE(MF(XTestDerived::kNames)->Equals(d, d));
}

TEST_F(XMFDescriptorTest, TextForms) {
  EXPECT_EQ(Text(nullptr, XTestBase::kFloatArray), "Float32[0] { }");
  // One blank between the braces means no object, two mean an object with an empty array.
  EXPECT_EQ(Text(d, XTestBase::kFloatArray), "Float32[0] {  }");
  SetFloats(d, {1.0f, 2.5f, -3.0f});
  EXPECT_EQ(Text(d, XTestBase::kFloatArray), "Float32[3] { 1.000000, 2.500000, -3.000000 }");
  SetFloats(d, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
  EXPECT_EQ(Text(d, XTestBase::kFloatArray, 2, nullptr, true), "1.000000, 2.000000,  ... ");
  // The prefix follows a line break after each printed element, not before the first. The three
  // blanks ahead of the dots are two from the prefix and one from the ellipsis itself.
  EXPECT_EQ(Text(d, XTestBase::kFloatArray, 2, "  ", true), "1.000000, \r\n  2.000000, \r\n   ... ");
}

TEST_F(XMFDescriptorTest, ResizeFlags) {
  struct Case {
    uint32_t n;
    uint32_t uFlags;
    uint32_t uExpected;
  };
  // Each case starts from three elements: 3 + 2 = 5, a request for 1 that may not shrink stays at
  // 3, and a plain request for 1 shrinks.
  const Case cases[] = {{2, XMFImpl::kAddToCurrent, 5}, {1, XMFImpl::kNeverShrink, 3}, {1, 0, 1}};
  for (const Case& c : cases) {
    SetFloats(d, {1.0f, 2.0f, 3.0f});
    uint32_t uPrev = 0;
    MF(XTestBase::kFloatArray)->Resize(d, c.n, c.uFlags, &uPrev);
    EXPECT_EQ(uPrev, 3u);
    EXPECT_EQ(Count(d, XTestBase::kFloatArray), c.uExpected) << c.n << " flags " << c.uFlags;
  }
  SetFloats(d, {1.0f, 2.0f, 3.0f});
  QebArray* pBefore = d->m_afValues;
  const uint16_t uChanges = pBefore->GetChangeCounter();
  MF(XTestBase::kFloatArray)->Resize(d, 3, 0, nullptr);
  EXPECT_EQ(d->m_afValues, pBefore);
  // Resize hands out writable memory, so it counts as a change even when neither size nor array
  // differs. The cast lets the expected value wrap with the 16-bit counter.
  EXPECT_EQ(pBefore->GetChangeCounter(), static_cast<uint16_t>(uChanges + 1));
}

TEST_F(XMFDescriptorTest, CountsAreSevenBitGroupsAndByteArraysAreRaw) {
  auto* p = MF(XTestDerived::kBytes)->Resize(d, 200, 0, nullptr);
  for (uint32_t i = 0; i < 200; ++i) p[i] = static_cast<uint8_t>(i);
  CtrTestStream s;
  ASSERT_EQ(MF(XTestDerived::kBytes)->SerialiseOut(&s, d), S_OK);
  ASSERT_EQ(s.bytes.size(), 202u);
  EXPECT_EQ(s.bytes[0], 0xC8);  // 200 = 0b1'1001000: low group first, continuation bit
  EXPECT_EQ(s.bytes[1], 0x01);
  // Two count bytes come first, so element i is found at byte i + 2.
  EXPECT_EQ(s.bytes[2], 0);
  EXPECT_EQ(s.bytes[201], 199);
  // The elements go out as one block rather than in 200 calls.
  EXPECT_EQ(s.CountOps("WriteBytes"), 1u);

  ASSERT_EQ(MF(XTestDerived::kBytes)->SerialiseIn(&s, e), S_OK);
  EXPECT_TRUE(MF(XTestDerived::kBytes)->Equals(d, e));
  EXPECT_EQ(s.uReadPos, s.bytes.size());
}

TEST_F(XMFDescriptorTest, VectorArraysRoundTrip) {
  // An element is three floats, so two elements give six to fill, and 2 * 12 = 24 bytes follow the
  // single count byte.
  auto* v = reinterpret_cast<float*>(MF(XTestDerived::kPoints)->Resize(d, 2, 0, nullptr));
  for (int i = 0; i < 6; ++i) v[i] = static_cast<float>(i) * 0.5f;
  CtrTestStream s;
  ASSERT_EQ(MF(XTestDerived::kPoints)->SerialiseOut(&s, d), S_OK);
  EXPECT_EQ(s.bytes.size(), 1u + 24u);
  ASSERT_EQ(MF(XTestDerived::kPoints)->SerialiseIn(&s, e), S_OK);
  EXPECT_TRUE(MF(XTestDerived::kPoints)->Equals(d, e));
}

TEST_F(XMFDescriptorTest, ReadingACountOfZeroKeepsTheElements) {
  SetFloats(d, {1.0f, 2.0f});
  CtrTestStream s;
  s.bytes = {0x00};
  EXPECT_EQ(MF(XTestBase::kFloatArray)->SerialiseIn(&s, d), S_OK);
  // A zero count leaves the member as it was, so loading into a used object does not empty its
  // arrays.
  EXPECT_EQ(Count(d, XTestBase::kFloatArray), 2u);
}

TEST_F(XMFDescriptorTest, ReadingWithoutAnObjectConsumesTheElements) {
  SetFloats(d, {1.0f, 2.0f, 3.0f});
  CtrTestStream s;
  ASSERT_EQ(MF(XTestBase::kFloatArray)->SerialiseOut(&s, d), S_OK);
  // A marker behind the field: the read without an object must stop exactly before it, so that
  // whatever follows stays in place.
  s.bytes.push_back(0xAB);
  ASSERT_EQ(MF(XTestBase::kFloatArray)->SerialiseIn(&s, nullptr), S_OK);
  EXPECT_EQ(s.uReadPos, s.bytes.size() - 1);
}

TEST_F(XMFDescriptorTest, BadCountsFailWithoutLargeAllocations) {
  SetFloats(d, {1.0f});
  QebArray* pBefore = d->m_afValues;
  CtrTestStream s;
  // A count far beyond any member: refused before anything is allocated.
  s.bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_LT(MF(XTestBase::kFloatArray)->SerialiseIn(&s, d), 0);
  EXPECT_EQ(d->m_afValues, pBefore);

  // A plausible count on a short stream: the read fails, and the member
  // never grew beyond one chunk of what was claimed.
  s.bytes = {0x80, 0x89, 0x7A, 1, 2, 3, 4};  // 2,000,000 elements, 4 bytes present
  s.uReadPos = 0;
  EXPECT_LT(MF(XTestBase::kFloatArray)->SerialiseIn(&s, d), 0);
  // The limit is one chunk plus a little slack, far below the claimed count, so memory grows with
  // the data that arrives and not with the claim.
  EXPECT_LE(d->m_afValues->GetCapacity(), (1u << 20) + 16u);

  // A truncated count fails the load.
  s.bytes = {0x80};
  s.uReadPos = 0;
  EXPECT_LT(MF(XTestBase::kFloatArray)->SerialiseIn(&s, d), 0);
}

TEST_F(XMFDescriptorTest, LargeArraysReadInChunksArriveWhole) {
  // 300,000 * 4 = 1,200,000 bytes against a chunk of 1,048,576, so a second pass is needed. The
  // elements all differ and are exact as floats, so a chunk stored at the wrong place would fail
  // the comparison.
  const uint32_t n = 300000;  // more than one chunk of Float32
  auto* p = reinterpret_cast<float*>(MF(XTestBase::kFloatArray)->Resize(d, n, 0, nullptr));
  for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<float>(i);
  CtrTestStream s;
  ASSERT_EQ(MF(XTestBase::kFloatArray)->SerialiseOut(&s, d), S_OK);
  ASSERT_EQ(MF(XTestBase::kFloatArray)->SerialiseIn(&s, e), S_OK);
  EXPECT_EQ(Count(e, XTestBase::kFloatArray), n);
  EXPECT_TRUE(MF(XTestBase::kFloatArray)->Equals(d, e));
}

TEST_F(XMFDescriptorTest, WriteFailuresPropagate) {
  SetFloats(d, {1.0f});
  CtrTestStream s;
  s.hrFailWrites = E_FAIL;
  // The stream's own error code comes back unchanged, not just some failure.
  EXPECT_EQ(MF(XTestBase::kFloatArray)->SerialiseOut(&s, d), E_FAIL);
}

}  // namespace
