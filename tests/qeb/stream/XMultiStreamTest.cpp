/*
 * Checks a stream that passes each write on to a list of targets, and null streams that accept
 * writes and store nothing. Memory streams act as targets whose sizes show what reached them, and
 * a static stream without room supplies the failure. Targets are written in list order, so the
 * order of the AddStream calls decides which ones a failed write has already reached.
 */
#include "qeb/stream/XMultiStream.h"

#include <gtest/gtest.h>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XNullStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// The current count, read through the interface.
uint32_t RefCount(IXUnknown* p) {
  // Release returns the count left after undoing the AddRef, which is the count before the call.
  p->AddRef();
  return p->Release();
}

uint32_t Size(IXStream* s) {
  XStreamStats st;
  s->Stat(&st);
  return st.uSize;
}

TEST(XMultiStreamTest, WritesToEveryTargetUntilOneFails) {
  QebPtr<XMultiStream> multi(XMultiStream::Create());
  ASSERT_TRUE(multi);
  QebPtr<IXMemoryMappedStream> first;
  first.Attach(QebCreateMemoryStream(false));
  uint8_t none[1];
  QebPtr<IXMemoryMappedStream> full;
  // With a capacity of 0 any write needs growth and is refused. The array only supplies an
  // address.
  full.Attach(QebCreateStaticStream(none, 0));
  QebPtr<IXMemoryMappedStream> third;
  third.Attach(QebCreateMemoryStream(false));

  uint32_t written = 0;
  EXPECT_EQ(multi->Write("ignored", 7, &written), S_OK);  // no targets
  EXPECT_EQ(written, 0u);

  ASSERT_EQ(multi->AddStream(first), S_OK);
  ASSERT_EQ(multi->AddStream(full), S_OK);
  ASSERT_EQ(multi->AddStream(third), S_OK);
  EXPECT_EQ(RefCount(first), 2u);

  QebAssertCapture capture;  // the static stream reports its refused growth
  EXPECT_EQ(multi->Write("abc", 3, &written), E_FAIL);
  // A failed write is not rolled back: the target before the full one keeps its 3 bytes, and the
  // one after it gets none.
  EXPECT_EQ(Size(first), 3u);
  EXPECT_EQ(Size(third), 0u);

  ASSERT_EQ(multi->RemoveStream(full), S_OK);
  EXPECT_EQ(multi->Write("de", 2, &written), S_OK);
  // The count is that of the caller's data, 2, not the 4 bytes written over both targets.
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(Size(first), 5u);
  EXPECT_EQ(Size(third), 2u);

  EXPECT_EQ(multi->Read(nullptr, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(multi->Seek(0, 0, nullptr), E_NOTIMPL);
  EXPECT_EQ(multi->SetSize(0), E_NOTIMPL);
  EXPECT_EQ(multi->Stat(nullptr), E_NOTIMPL);
}

TEST(XMultiStreamTest, TargetListRules) {
  QebPtr<XMultiStream> multi(XMultiStream::Create());
  QebPtr<IXMemoryMappedStream> a;
  a.Attach(QebCreateMemoryStream(false));
  QebPtr<IXMemoryMappedStream> b;
  b.Attach(QebCreateMemoryStream(false));

  EXPECT_EQ(multi->AddStream(nullptr), E_FAIL);
  // A stream that held itself would pass its writes back to itself without end.
  EXPECT_EQ(multi->AddStream(multi.Get()), E_FAIL);
  EXPECT_EQ(multi->RemoveStream(a), E_FAIL);
  ASSERT_EQ(multi->AddStream(a), S_OK);
  ASSERT_EQ(multi->AddStream(b), S_OK);
  ASSERT_EQ(multi->AddStream(a), S_OK);  // duplicates are allowed
  // One reference is the local pointer's and two belong to the list, one for each occurrence.
  EXPECT_EQ(RefCount(a), 3u);
  ASSERT_EQ(multi->RemoveStream(a), S_OK);  // the first occurrence
  EXPECT_EQ(multi->GetStreamCount(), 2u);
  // Removing the first match turns a, b, a into b, a, so the later entries move down and keep
  // their order.
  EXPECT_EQ(multi->GetStream(0), b.Get());
  EXPECT_EQ(multi->GetStream(1), a.Get());
  EXPECT_EQ(multi->RemoveAllStreams(), S_OK);
  EXPECT_EQ(RefCount(a), 1u);
  EXPECT_EQ(RefCount(b), 1u);

  // Destruction releases the targets.
  {
    QebPtr<XMultiStream> other(XMultiStream::Create());
    other->AddStream(a);
    EXPECT_EQ(RefCount(a), 2u);
  }
  EXPECT_EQ(RefCount(a), 1u);
}

TEST(XMultiStreamTest, RegisteredClassesTrackTheirInstances) {
  // Counts are compared with this starting value, because the counter is shared by the whole
  // process and need not start at 0.
  const uint32_t before = XNullStream::c_class.GetInstanceCount();
  {
    QebPtr<XNullStream> n(XNullStream::Create());
    ASSERT_TRUE(n);
    EXPECT_EQ(XNullStream::c_class.GetInstanceCount(), before + 1);
    EXPECT_EQ(n->GetClass(), &XNullStream::c_class);
  }
  EXPECT_EQ(XNullStream::c_class.GetInstanceCount(), before);
}

TEST(XMultiStreamTest, NullStreams) {
  QebPtr<XNullStream> n(XNullStream::Create());
  uint32_t count = 0;
  char buf[4];
  EXPECT_EQ(n->Read(buf, 4, &count), E_NOTIMPL);
  EXPECT_EQ(n->Write("12345", 5, &count), S_OK);
  EXPECT_EQ(count, 5u);
  // Starts at a value other than 0, so the check below proves that Seek wrote its result. The
  // requested 100 is ignored.
  uint32_t pos = 9;
  EXPECT_EQ(n->Seek(100, XSTREAM_SEEK_SET, &pos), S_OK);
  EXPECT_EQ(pos, 0u);
  XStreamStats st;
  ASSERT_EQ(n->Stat(&st), S_OK);
  EXPECT_STREQ(st.pszName, "null");
  EXPECT_EQ(st.uSize, 0u);

  StaticNullStream* s = StaticNullStream::GetInstance();
  EXPECT_EQ(s, StaticNullStream::GetInstance());
  // The count stays at 1 whatever is called, so the extra Release below does not destroy the
  // shared instance.
  EXPECT_EQ(s->AddRef(), 1u);
  EXPECT_EQ(s->Release(), 1u);
  EXPECT_EQ(s->Release(), 1u);
  count = 77;
  EXPECT_EQ(s->Write("abc", 3, &count), S_OK);
  EXPECT_EQ(s->Read(buf, 3, &count), S_OK);
  EXPECT_EQ(count, 77u);  // out values are never written
  XStreamStats untouched;
  untouched.uSize = 55;
  EXPECT_EQ(s->Stat(&untouched), S_OK);
  EXPECT_EQ(untouched.uSize, 55u);
}

}  // namespace
