/*
 * Checks how array members of containers share storage and how they part when one holder changes
 * it. The tests reach a member through XMFImpl, by the member's address or by its field offset,
 * because a change may put a different QebArray in the member. CopyField makes two containers hold
 * the same array, and later steps confirm that a change through one leaves the other's elements
 * and references as they were. Further tests cover the one pre-allocated block of QebArrayManager
 * and the separate container array QebCtrArray, mainly by comparing capacities and reference
 * counts.
 */
#include "qeb/xctr/QebArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "CtrTestClasses.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebCtrArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"

namespace {

// Gives a test two containers with one reference apiece, which TearDown gives back. Containers
// that a test creates itself are its own to release.
class QebArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = NewTestContainer<XTestBase>();
    b = NewTestContainer<XTestBase>();
  }
  void TearDown() override {
    a->Release();
    b->Release();
  }
  XTestBase* a = nullptr;
  XTestBase* b = nullptr;
};

TEST_F(QebArrayTest, MembersStartAtTheSharedDefaultAndWritingMakesANewArray) {
  QebArray* pDefault = QebArrayManager::Get(QebArrayManager::kPlain).GetDefaultArray();
  ASSERT_EQ(a->m_afValues, pDefault);
  ASSERT_EQ(b->m_afValues, pDefault);
  // Resize gets the address of the member, not the array, since it has to replace the shared
  // default before anything is written. The returned pointer addresses the elements of the new
  // array.
  auto* p = reinterpret_cast<float*>(XMFImpl::Resize(&a->m_afValues, 3, sizeof(float), 0));
  ASSERT_NE(p, nullptr);
  p[0] = 1.0f;
  EXPECT_NE(a->m_afValues, pDefault);
  EXPECT_EQ(a->m_afValues->GetElementCount(), 3u);
  EXPECT_EQ(a->m_afValues->GetRefCount(), 1u);
  EXPECT_EQ(pDefault->GetElementCount(), 0u);
  EXPECT_EQ(pDefault->GetCapacity(), 0u);
  EXPECT_EQ(b->m_afValues, pDefault);
}

TEST_F(QebArrayTest, UnsharedArraysGrowByPowersOfTwoSharedOnesExactly) {
  // Capacities are in bytes: 4 elements of 4 bytes give 16. The next call needs 20 bytes, more
  // than the 16 present, and the element count is rounded up from 5 to 8, hence 32.
  ASSERT_NE(XMFImpl::Resize(&a->m_afValues, 4, 4, 0), nullptr);
  EXPECT_EQ(a->m_afValues->GetCapacity(), 16u);  // from the shared empty array: exact
  ASSERT_NE(XMFImpl::Resize(&a->m_afValues, 5, 4, 0), nullptr);
  EXPECT_EQ(a->m_afValues->GetCapacity(), 32u);  // unshared: 8 elements

  // After the copy both members point to one array, so resizing b's has to allocate: 6 * 4 = 24
  // bytes without rounding, while a keeps its five elements.
  b->CopyField(XTestBase::kFloatArray, a);
  ASSERT_EQ(a->m_afValues, b->m_afValues);
  ASSERT_NE(XMFImpl::Resize(&b->m_afValues, 6, 4, 0), nullptr);
  EXPECT_EQ(b->m_afValues->GetCapacity(), 24u);  // shared: exactly 6
  EXPECT_NE(a->m_afValues, b->m_afValues);
  EXPECT_EQ(a->m_afValues->GetElementCount(), 5u);
}

TEST_F(QebArrayTest, ResizeKeepsOrDiscardsOldElements) {
  auto* p = reinterpret_cast<float*>(XMFImpl::Resize(&a->m_afValues, 2, 4, 0));
  p[0] = 1.5f;
  p[1] = 2.5f;
  b->CopyField(XTestBase::kFloatArray, a);
  auto* q = reinterpret_cast<float*>(XMFImpl::Resize(&b->m_afValues, 3, 4, 0));
  EXPECT_EQ(q[0], 1.5f);
  EXPECT_EQ(q[1], 2.5f);
  const uint16_t uChanges = b->m_afValues->GetChangeCounter();
  // Resizing to the present count still advances the change counter. The expected value is cast
  // back to 16 bits because uChanges + 1 is computed as int, and 65535 + 1 would not match a
  // counter that wrapped to 0.
  XMFImpl::Resize(&b->m_afValues, 3, 4, 0);
  EXPECT_EQ(b->m_afValues->GetChangeCounter(), static_cast<uint16_t>(uChanges + 1));
}

TEST_F(QebArrayTest, ResizeToZeroWithReleaseFlagInstallsTheManagersEmptyArray) {
  XMFImpl::Resize(&a->m_afValues, 3, 4, 0);
  QebArray* pEmpty = QebArrayManager::Get(QebArrayManager::kPlain).GetEmptyArray();
  // The empty array belongs to the manager and may have other holders, so the test compares with
  // the count read beforehand instead of a fixed number.
  const uint32_t uHolders = pEmpty->GetRefCount();
  XMFImpl::Resize(&a->m_afValues, 0, 4, XMFImpl::kReleaseToEmpty);
  EXPECT_EQ(a->m_afValues, pEmpty);  // the old array was released (the sanitizer sees a leak otherwise)
  EXPECT_EQ(pEmpty->GetRefCount(), uHolders + 1);
  // Without the flag the storage is kept.
  XMFImpl::Resize(&b->m_afValues, 3, 4, 0);
  QebArray* pKept = b->m_afValues;
  XMFImpl::Resize(&b->m_afValues, 0, 4, 0);
  EXPECT_EQ(b->m_afValues, pKept);
}

TEST_F(QebArrayTest, HugeSizesAreRefusedAndLeaveTheMemberAlone) {
  QebArray* pBefore = a->m_afValues;
  // 0x40000001 * 4 is 0x100000004, which truncates to 4 in 32 bits. Without an overflow check the
  // request would pass for a single element.
  EXPECT_EQ(XMFImpl::Resize(&a->m_afValues, 0x40000001u, 4, 0), nullptr);
  EXPECT_EQ(a->m_afValues, pBefore);
}

TEST_F(QebArrayTest, ReferenceArraysCountTheirElements) {
  XTestBase* x = NewTestContainer<XTestBase>();
  XTestBase* y = NewTestContainer<XTestBase>();
  const uint32_t uOffset = QEB_FIELD_OFFSET(XTestBase, m_apRefs);
  XMFImpl::AppendInterface(a, uOffset, x);
  // A null takes up a slot like a container does, so the element count becomes 3 with only two
  // references held.
  XMFImpl::AppendInterfaceOrNull(a, uOffset, nullptr);
  XMFImpl::AppendInterface(a, uOffset, y);
  EXPECT_EQ(x->GetRefCount(), 2u);
  EXPECT_EQ(a->m_apRefs->GetElementCount(), 3u);

  // Another holder of the array keeps its elements when one removes.
  b->CopyField(XTestBase::kRefArray, a);
  // Removes one element at index 2. The array is shared with b, so a moves to its own copy, and y
  // loses no reference that b's array holds.
  XMFImpl::RemoveInterfaces(a, uOffset, 2, 1);
  EXPECT_EQ(a->m_apRefs->GetElementCount(), 2u);
  EXPECT_EQ(b->m_apRefs->GetElementCount(), 3u);
  EXPECT_EQ(static_cast<QebInterfaceArray*>(b->m_apRefs)->GetItems()[2], static_cast<IXUnknown*>(y));
  EXPECT_EQ(y->GetRefCount(), 2u);  // the test's and b's

  // Inserting before index 0 turns a's [x, null] into [y, null, x, null]. That puts x at index 2,
  // and the kind searches below have to pass over null slots.
  IXUnknown* const apInsert[2] = {y, nullptr};
  XMFImpl::InsertInterfaces(a, uOffset, apInsert, 0, 2);
  auto* pRefs = static_cast<QebInterfaceArray*>(a->m_apRefs);
  ASSERT_EQ(pRefs->GetElementCount(), 4u);
  EXPECT_EQ(pRefs->GetItems()[0], static_cast<IXUnknown*>(y));
  EXPECT_EQ(pRefs->GetItems()[1], nullptr);
  EXPECT_EQ(pRefs->GetItems()[2], static_cast<IXUnknown*>(x));
  uint32_t uIndex = 99;
  EXPECT_EQ(pRefs->IndexOf(x, &uIndex), S_OK);
  EXPECT_EQ(uIndex, 2u);
  EXPECT_EQ(pRefs->FindKindOf(&XTestBase::c_class), static_cast<IXUnknown*>(y));
  EXPECT_FALSE(pRefs->ContainsKindOf(&XTestDerived::c_class));

  // Overwriting slot 0 releases y, from 3 references down to 2, and adds one to x, which now
  // stands in a's array twice.
  XMFImpl::SetInterface(a, uOffset, x, 0);
  EXPECT_EQ(y->GetRefCount(), 2u);
  {
    QebAssertCapture capture;
    // Index 9 lies outside the four elements and the next call removes nothing; both run under the
    // capture. The count of x at the end also shows that the refused store kept no reference.
    XMFImpl::SetInterface(a, uOffset, x, 9);
    XMFImpl::RemoveInterfaces(a, uOffset, 0, 0);
    EXPECT_TRUE(capture.HasExpression("uCount > 0"));
  }
  x->Release();
  y->Release();
  EXPECT_EQ(x->GetRefCount(), 3u);  // twice in a's array, once in b's
}

TEST_F(QebArrayTest, StringArraysHoldTheEmptyStringInNewSlots) {
  XTestDerived* d = NewTestContainer<XTestDerived>();
  auto* p = reinterpret_cast<XString*>(XMFImpl::Resize(&d->m_astrNames, 3, sizeof(XString), 0));
  EXPECT_STREQ(p[2].c_str(), "");
  p[0] = "alpha";
  p[2] = "gamma";
  XTestDerived* e = NewTestContainer<XTestDerived>();
  e->CopyField(XTestDerived::kNames, d);
  // Shrinking e's shared array must not destroy the strings that d still reads, so d keeps three
  // elements and its "gamma".
  auto* q = reinterpret_cast<XString*>(XMFImpl::Resize(&e->m_astrNames, 1, sizeof(XString), 0));
  EXPECT_STREQ(q[0].c_str(), "alpha");
  EXPECT_EQ(d->m_astrNames->GetElementCount(), 3u);
  EXPECT_STREQ(reinterpret_cast<XString*>(d->m_astrNames->GetElements())[2].c_str(), "gamma");
  e->Release();
  d->Release();
}

TEST_F(QebArrayTest, PreAllocatedBlockServesOneLargeArrayAtATime) {
  std::vector<uint8_t> block(QebArray::HeaderSize() + (2u << 20) + 16);
  // Rounds the address up to a multiple of 16: one ending in 0x8 becomes the next one ending in
  // 0x0. This skips at most 15 bytes, and the size passed below is 16 less than the vector's, so
  // the block stays inside it.
  void* pAligned = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t{15});
  QebArrayManager::SetPreAllocatedBlock(pAligned, block.size() - 16);
  QebArrayManager& m = QebArrayManager::Get(QebArrayManager::kPlain);
  QebArray* p1 = m.Create(1u << 20, 0, QebArray::kFlagPreAllocate);
  p1->AddRef();
  EXPECT_EQ(static_cast<void*>(p1), pAligned);
  EXPECT_TRUE(QebArrayManager::IsPreAllocatedBlockUsed());
  QebArray* p2 = nullptr;
  {
    QebAssertCapture capture;
    // The block is still taken by p1, so this request raises the assertion and then falls back to
    // the heap.
    p2 = m.Create(1u << 20, 0, QebArray::kFlagPreAllocate);
    EXPECT_TRUE(capture.HasExpression("!bPreAllocateUsed"));
  }
  p2->AddRef();
  EXPECT_NE(static_cast<void*>(p2), pAligned);  // from the heap instead
  p2->Release();
  p1->Release();
  EXPECT_FALSE(QebArrayManager::IsPreAllocatedBlockUsed());
  // The manager must forget the block before the vector that owns its memory goes out of scope.
  QebArrayManager::SetPreAllocatedBlock(nullptr, 0);
}

// ---------------------------------------------------------------------------
// QebCtrArray
// ---------------------------------------------------------------------------

TEST(QebCtrArrayTest, InsertGrowsThroughTheGrowCounts) {
  XTestEmpty* p = NewTestContainer<XTestEmpty>();
  QebCtrArray arr;
  std::vector<uint32_t> capacities;
  // Samples the capacity at the first insertion and at those that no longer fit: the 5th exceeds
  // 4, the 9th exceeds 8, and so on. The 33 stored references and the test's own make 34.
  for (uint32_t i = 1; i <= 33; ++i) {
    arr.PushBack(p);
    if (i == 1 || i == 5 || i == 9 || i == 17 || i == 33) capacities.push_back(arr.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{4, 8, 16, 32, 64}));
  EXPECT_EQ(arr.GetGrowCount(), 128u);  // doubled after the growth to 64
  EXPECT_EQ(p->GetRefCount(), 34u);

  arr.SetCapacity(10);  // smaller: releases, keeps the block
  EXPECT_EQ(arr.GetCount(), 10u);
  EXPECT_EQ(arr.GetCapacity(), 64u);
  EXPECT_EQ(p->GetRefCount(), 11u);

  QebCtrArray copy(arr);
  EXPECT_EQ(copy.GetCount(), 10u);
  EXPECT_EQ(p->GetRefCount(), 21u);

  // The arguments are a start and an end index, not a start and a count: elements 2, 3 and 4 go,
  // which takes the count from 10 to 7 and the references from 21 to 18.
  arr.Erase(2, 5);
  EXPECT_EQ(arr.GetCount(), 7u);
  EXPECT_EQ(p->GetRefCount(), 18u);
  arr.Insert(0, nullptr);
  EXPECT_EQ(arr[0], nullptr);
  arr.Compact();
  EXPECT_EQ(arr.GetCapacity(), arr.GetCount());
  arr.Clear();
  copy.Clear();
  EXPECT_EQ(arr.GetGrowCount(), 4u);
  EXPECT_EQ(p->GetRefCount(), 1u);
  p->Release();
}

}  // namespace
