/*
 * Covers fields added to objects at run time. The manager assigns each field an offset, and
 * descriptors read and write the value in a block that an object receives on its first write. The
 * tests follow such a block from layout through growth, copying and the release of held references
 * to the reuse of its index. Most use a private manager, and the last checks the shared one.
 */
#include "qeb/xbase/XDxFieldManager.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XPrimitiveTypes.h"

namespace {

// A plain engine object to carry dynamic fields.
class DxProbe final : public QebObject<IXUnknown, QEB::OnHeap> {
  QEB_BEGIN_INTERFACE_MAP(DxProbe)
    QEB_INTERFACE_ENTRY(IID_IXUnknown, IXUnknown)
  QEB_END_INTERFACE_MAP()

 public:
  ~DxProbe() override { ++s_uDestroyed; }
  static inline uint32_t s_uDestroyed = 0;
};

// Returns the probe with a reference count of 1, which the caller must release.
DxProbe* NewProbe() {
  auto* p = new DxProbe();
  p->AddRef();
  return p;
}

// Each test works on a manager of its own (fields are never removed from a
// manager, so a shared one would carry earlier tests' layout).
class XDxFieldManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m = new XDxFieldManager();
    m->AddRef();
  }
  // The tests release their probes in their own bodies, so the objects carrying fields are gone
  // before the manager is.
  void TearDown() override { m->Release(); }
  XDxFieldManager* m = nullptr;
};

// Each offset is the end of the previous field rounded up to the new field's alignment. A and B
// fill 0 to 7 and C takes byte 8; D cannot start at 9 and moves to 12, ending at 16, where the
// reference fits without padding.
TEST_F(XDxFieldManagerTest, FieldsAreLaidOutByAlignment) {
  IXDxInt32Descriptor* a = m->AddInt32Field("A");
  IXDxInt32Descriptor* b = m->AddInt32Field("B");
  IXDxBoolDescriptor* c = m->AddBoolField("C");
  IXDxInt32Descriptor* d = m->AddInt32Field("D");
  IXDxRefDescriptor* r = m->AddRefField("OpenGLHandle");
  ASSERT_TRUE(a && b && c && d && r);
  EXPECT_EQ(a->GetOffset(), 0u);
  EXPECT_EQ(b->GetOffset(), 4u);
  EXPECT_EQ(c->GetOffset(), 8u);   // a Bool after two Int32 fields
  EXPECT_EQ(d->GetOffset(), 12u);  // an Int32 after a Bool
  EXPECT_EQ(r->GetOffset(), 16u);
  EXPECT_EQ(c->GetIndex(), 2u);
  EXPECT_EQ(m->GetFieldCount(), 5u);
  EXPECT_EQ(m->GetField(3), d);
  EXPECT_EQ(c->GetTypeInfo(), &XBase::BooleanTypeInfo::c_Instance);
  EXPECT_EQ(d->GetSize(), 4u);
}

TEST_F(XDxFieldManagerTest, ADuplicateNameInAnyCaseIsRefused) {
  ASSERT_NE(m->AddRefField("OpenGLHandle"), nullptr);
  EXPECT_EQ(m->AddRefField("OpenGLHandle"), nullptr);
  // Names are shared by all field types, so an Int32 field cannot reuse a reference field's name.
  EXPECT_EQ(m->AddInt32Field("openglhandle"), nullptr);
  EXPECT_EQ(m->GetFieldCount(), 1u);
  EXPECT_EQ(m->FindField("OPENGLHANDLE"), m->GetField(0));
  EXPECT_EQ(m->FindField("Other"), nullptr);
  QebAssertCapture capture;
  EXPECT_EQ(m->FindField(nullptr), nullptr);
  EXPECT_TRUE(capture.HasExpression("QebStricmp does not handle NULL strings"));
}

TEST_F(XDxFieldManagerTest, BlocksAreMadeOnTheFirstWriteAndReadZeroElsewhere) {
  IXDxInt32Descriptor* a = m->AddInt32Field("A");
  m->AddInt32Field("B");
  IXDxInt32Descriptor* c = m->AddInt32Field("C");
  DxProbe* p = NewProbe();
  EXPECT_EQ(c->Get(p), 0);
  EXPECT_TRUE(c->IsAbsent(p));
  // Index 0 means that the object has no block.
  EXPECT_EQ(p->GetDxFieldIndex(), 0u);  // reading allocates nothing

  c->Set(p, -9);
  EXPECT_NE(p->GetDxFieldIndex(), 0u);
  // The block reaches to the end of the field written: C sits at offset 8 and is 4 bytes long,
  // giving 12.
  EXPECT_EQ(m->GetBlockSize(p), 12u);
  EXPECT_EQ(c->Get(p), -9);
  EXPECT_EQ(a->Get(p), 0);
  // A lies inside the block made for C, so it counts as present, with the value 0, though nobody
  // has set it.
  EXPECT_FALSE(a->IsAbsent(p));

  DxProbe* q = NewProbe();
  a->Copy(q, p);
  // Copying A needs only the first 4 bytes. C's offset is beyond them, so C stays absent on q
  // until its own copy enlarges the block.
  EXPECT_EQ(m->GetBlockSize(q), 4u);
  EXPECT_TRUE(c->IsAbsent(q));
  c->Copy(q, p);
  EXPECT_TRUE(c->Equals(p, q));
  q->Release();
  p->Release();
}

TEST_F(XDxFieldManagerTest, ReferencesAreReleasedOnceWhenTheObjectDies) {
  IXDxRefDescriptor* r = m->AddRefField("OpenGLHandle");
  DxProbe* pHandle = NewProbe();
  DxProbe* p = NewProbe();
  r->Set(p, pHandle);
  // One reference from NewProbe and one taken by the field. The death of p gives back the field's,
  // leaving the test's own.
  EXPECT_EQ(pHandle->GetRefCount(), 2u);
  EXPECT_EQ(r->Get(p), static_cast<IXUnknown*>(pHandle));
  p->Release();
  EXPECT_EQ(pHandle->GetRefCount(), 1u);
  pHandle->Release();
}

TEST_F(XDxFieldManagerTest, FreedIndexesAreReusedMostRecentFirst) {
  IXDxUint32Descriptor* u = m->AddUint32Field("U");
  DxProbe* p1 = NewProbe();
  DxProbe* p2 = NewProbe();
  u->Set(p1, 1);
  u->Set(p2, 2);
  const uint32_t i1 = p1->GetDxFieldIndex();
  const uint32_t i2 = p2->GetDxFieldIndex();
  // The release order matters: i1 is freed first and i2 last, so the next object to write a field
  // receives i2.
  p1->Release();
  p2->Release();
  DxProbe* q1 = NewProbe();
  DxProbe* q2 = NewProbe();
  u->Set(q1, 3);
  u->Set(q2, 4);
  EXPECT_EQ(q1->GetDxFieldIndex(), i2);
  EXPECT_EQ(q2->GetDxFieldIndex(), i1);
  EXPECT_EQ(u->Get(q1), 3u);  // a reused block starts at zero, then holds the new value
  q1->Release();
  q2->Release();
}

TEST(XDxFieldManagerSingletonTest, OneManagerRegisteredUnderItsClassId) {
  XDxFieldManager* p = XDxFieldManager::GetInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(XDxFieldManager::GetInstance(), p);
  EXPECT_EQ(XDxFieldManager::GetCurrent(), p);
  // The cast goes through IXDxFieldManager so that the address compared is the IXUnknown of that
  // interface.
  EXPECT_EQ(Qebmo::GetInstance()->GetObject(CLSID_XDxFieldManager), static_cast<IXUnknown*>(static_cast<IXDxFieldManager*>(p)));
  EXPECT_EQ(XDxFieldManager::c_class.GetCategory(), static_cast<uint32_t>(kCategorySingleton));
}

}  // namespace
