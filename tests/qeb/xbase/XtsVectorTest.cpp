#include "qeb/xbase/XtsVector.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A counted handle like the online layer's: copying takes a reference,
// destroying releases it.
struct Target {
  int iRefs = 0;
};

class Handle {
 public:
  Handle() = default;
  explicit Handle(Target* p) : m_p(p) {
    if (m_p) ++m_p->iRefs;
  }
  Handle(const Handle& o) : m_p(o.m_p) {
    if (m_p) ++m_p->iRefs;
  }
  Handle(Handle&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  Handle& operator=(const Handle& o) {
    Handle copy(o);
    std::swap(m_p, copy.m_p);
    return *this;
  }
  Handle& operator=(Handle&& o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~Handle() {
    if (m_p) --m_p->iRefs;
  }
  Target* Get() const { return m_p; }

 private:
  Target* m_p = nullptr;
};

TEST(XtsVectorTest, PlainValues) {
  XtsVector<uint32_t> v;
  EXPECT_EQ(v.GetCount(), 0u);
  for (uint32_t i = 0; i < 10; ++i) v.Add(i * 3);
  EXPECT_EQ(v.GetCount(), 10u);
  EXPECT_EQ(v[9], 27u);
  XtsVector<uint32_t> w(v);
  EXPECT_EQ(w.GetShareCount(), 2u);
  w.GetMutable(0) = 99;  // the writer gets its own block
  EXPECT_EQ(v[0], 0u);
  EXPECT_EQ(w[0], 99u);
  EXPECT_EQ(v.GetShareCount(), 1u);
  w.SetCount(12);
  EXPECT_EQ(w[11], 0u);
  v.Add(v[0]);  // an element of the vector itself
  EXPECT_EQ(v[10], 0u);
}

// A shared vector's writable range, its end asked first (as a call's
// arguments may be evaluated): both ends lie in the writer's own block, and
// the copy it shared with is left as it was.
TEST(XtsVectorTest, AWritableRangeOfASharedVectorLiesInOneBlock) {
  XtsVector<uint32_t> v;
  for (uint32_t i = 0; i < 5; ++i) v.Add(i + 1);
  XtsVector<uint32_t> w(v);
  uint32_t* pEnd = w.end();
  uint32_t* pBegin = w.begin();
  ASSERT_EQ(pEnd - pBegin, 5);
  for (uint32_t* p = pBegin; p != pEnd; ++p) *p *= 10;
  EXPECT_EQ(w[4], 50u);
  EXPECT_EQ(v[4], 5u);
  EXPECT_EQ(v.GetShareCount(), 1u);
  EXPECT_EQ(w.GetShareCount(), 1u);
}

TEST(XtsVectorTest, OutOfRangeIsReportedAndNeverWritten) {
  QebAssertCapture capture;
  XtsVector<int> v;
  v.Add(5);
  EXPECT_EQ(v[1], 0);
  EXPECT_TRUE(capture.HasExpression("uIndex < QebRefmemGetTailSize(&m_pData)"));
  v.GetMutable(7) = 1234;
  EXPECT_EQ(v.GetCount(), 1u);
  EXPECT_EQ(v[0], 5);
  EXPECT_EQ(capture.Count(), 2u);
}

TEST(XtsVectorTest, CountedHandlesAreCopiedAndDestroyedExactlyOnce) {
  Target targets[3];
  {
    XtsVector<Handle> v;
    for (Target& t : targets) v.Add(Handle(&t));
    for (Target& t : targets) EXPECT_EQ(t.iRefs, 1);

    XtsVector<Handle> w(v);  // shares the block: no element copies
    for (Target& t : targets) EXPECT_EQ(t.iRefs, 1);

    w.SetCount(2);  // a copy of the shared block holds its own references
    EXPECT_EQ(targets[0].iRefs, 2);
    EXPECT_EQ(targets[1].iRefs, 2);
    EXPECT_EQ(targets[2].iRefs, 1);

    v.SetCount(1);  // unshared: cutting destroys the dropped elements
    EXPECT_EQ(targets[0].iRefs, 2);
    EXPECT_EQ(targets[1].iRefs, 1);
    EXPECT_EQ(targets[2].iRefs, 0);

    for (int i = 0; i < 40; ++i) v.Add(Handle(&targets[2]));  // growth relocates
    EXPECT_EQ(targets[2].iRefs, 40);
    EXPECT_EQ(v[0].Get(), &targets[0]);

    XtsVector<Handle> x;
    x = v;
    v.Release();
    EXPECT_EQ(targets[2].iRefs, 40);  // x still owns the block
  }
  // The last owners' releases destroyed every element once.
  for (Target& t : targets) EXPECT_EQ(t.iRefs, 0);
}

}  // namespace
