/*
 * Checks the reference counting of QebPtr with a small counting object on the stack, whose
 * counters show the net effect of each step. The cases cover copies, moves, assignment from
 * itself, and taking over or giving up a reference with the count unchanged.
 */
#include "qeb/xbase/QebPtr.h"

#include <gtest/gtest.h>

#include <utility>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Any type with AddRef and Release will do (script data nodes are not
// engine objects).
struct XCounted {
  uint32_t AddRef() { return m_uRefs++; }
  // Reaching zero is only counted and frees nothing, so a test can still read the counters
  // afterwards.
  uint32_t Release() {
    if (--m_uRefs == 0) ++m_uDestroyed;
    return m_uRefs;
  }
  int Value() const { return 7; }
  uint32_t m_uRefs = 0;
  uint32_t m_uDestroyed = 0;
};

}  // namespace

TEST(QebPtrTest, CountsFollowCopiesAndAssignments) {
  XCounted object;
  {
    QebPtr<XCounted> p(&object);
    EXPECT_EQ(object.m_uRefs, 1u);
    QebPtr<XCounted> q(p);
    EXPECT_EQ(object.m_uRefs, 2u);
    QebPtr<XCounted> r(std::move(q));
    EXPECT_EQ(object.m_uRefs, 2u);
    EXPECT_EQ(q.Get(), nullptr);
    r = nullptr;
    EXPECT_EQ(object.m_uRefs, 1u);
    EXPECT_EQ(p->Value(), 7);
  }
  EXPECT_EQ(object.m_uRefs, 0u);
  EXPECT_EQ(object.m_uDestroyed, 1u);
}

TEST(QebPtrTest, SelfAssignmentKeepsTheObject) {
  XCounted object;
  QebPtr<XCounted> p(&object);
  QebPtr<XCounted>& alias = p;
  p = alias;
  EXPECT_EQ(object.m_uRefs, 1u);
  p = p.Get();
  EXPECT_EQ(object.m_uRefs, 1u);
  EXPECT_EQ(object.m_uDestroyed, 0u);
  // Source and target are the same pointer here; a move that cleared its source last would leave p
  // null.
  p = std::move(alias);
  EXPECT_EQ(object.m_uRefs, 1u);
  EXPECT_EQ(p.Get(), &object);
}

TEST(QebPtrTest, AttachDetachAndNullUse) {
  XCounted object;
  object.AddRef();
  QebPtr<XCounted> p;
  p.Attach(&object);  // takes over the reference
  EXPECT_EQ(object.m_uRefs, 1u);
  XCounted* pRaw = p.Detach();
  EXPECT_EQ(pRaw, &object);
  EXPECT_EQ(object.m_uRefs, 1u);
  // Gives back by hand the reference that Detach handed out.
  object.Release();

  QebPtr<XCounted> empty;
  QebAssertCapture capture;
  (void)empty.operator->();
  EXPECT_TRUE(capture.HasExpression("m_p != 0"));
  EXPECT_FALSE(empty);
}
