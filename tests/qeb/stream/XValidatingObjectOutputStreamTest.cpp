#include "qeb/stream/XValidatingObjectOutputStream.h"

#include <gtest/gtest.h>

#include "ObjectStreamTestSupport.h"
#include "qeb/stream/XValidatingObjectInputStream.h"
#include "sys/base/SysByteOrder.h"

using namespace objtest;

namespace {

const GUID* const kMap[] = {&CLSID_TEmpty, &CLSID_TLeaf, &CLSID_TNode, &CLSID_TSkip, nullptr};

class XValidatingObjectStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTestClasses();
    TNode::s_PostLoadLog.clear();
    m_pWriter = XValidatingObjectOutputStream::Create();
    m_pWriter->AddRef();
    m_pWriter->SetMap(kMap);
    m_pReader = XValidatingObjectInputStream::Create();
    m_pReader->AddRef();
    m_pReader->SetMap(kMap);
  }
  void TearDown() override {
    m_pWriter->Release();
    m_pReader->Release();
    TNode::UnlinkAll();
    EXPECT_EQ(TNode::LiveCount(), 0u);
  }
  std::vector<uint8_t> Write(IXSerializable* pRoot, HRESULT* phr = nullptr) {
    return WriteWith(static_cast<IXObjectOutputStream*>(m_pWriter), pRoot, phr);
  }
  HRESULT Read(const std::vector<uint8_t>& b, IXSerializable** pp) {
    return ReadWith(static_cast<IXObjectInputStream*>(m_pReader), b.data(), b.size(), pp);
  }

  XValidatingObjectOutputStream* m_pWriter = nullptr;
  XValidatingObjectInputStream* m_pReader = nullptr;
};

}  // namespace

TEST(XValidatingCountCodingTest, RunLengthSegments) {
  struct Case {
    std::vector<uint32_t> counts;
    std::vector<uint8_t> coded;
  } const kCases[] = {
      {{0, 0, 2, 0}, {2, 1, 2}},
      {{1, 0, 0, 3, 0}, {0, 1, 1, 2, 1, 3}},
      {{0, 0, 0}, {}},
      {{}, {}},
      {{4, 5, 0, 6}, {0, 2, 4, 5, 1, 1, 6}},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(XValidatingObjectOutputStream::EncodeCounts(c.counts, out));
    EXPECT_EQ(out, c.coded);
  }
  // A run of more than 255 empty positions takes several segments.
  std::vector<uint32_t> sparse(300, 0);
  sparse.push_back(1);
  std::vector<uint8_t> out;
  EXPECT_TRUE(XValidatingObjectOutputStream::EncodeCounts(sparse, out));
  EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 45, 1, 1}));
  // Counts are never cut to their low byte.
  EXPECT_FALSE(XValidatingObjectOutputStream::EncodeCounts({256}, out));
}

TEST_F(XValidatingObjectStreamTest, CompactLayout) {
  // Map positions: TEmpty 0, TLeaf 1, TNode 2, TSkip 3. Two TNodes only.
  TNode* pRoot = New<TNode>();
  TNode* pChild = New<TNode>();
  pRoot->strName = "zeta";    // first use: index 0
  pChild->strName = "alpha";  // index 2, after the root's empty label (1)
  pRoot->AddChild(pChild);
  pChild->Release();
  const std::vector<uint8_t> b = Write(pRoot);
  pRoot->Release();
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(b[0], 0xD1);
  EXPECT_EQ(b[1], 0x00);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 2, b.begin() + 6), (std::vector<uint8_t>{3, 2, 1, 2}));
  // Strings: count 3, data "\0alpha\0zeta\0" (12 bytes), offsets by index of
  // first use: "zeta" 7, "" 0, "alpha" 1.
  EXPECT_EQ(sys::LoadLE16(b.data() + 6), 3);
  EXPECT_EQ(sys::LoadLE16(b.data() + 8), 12);
  EXPECT_EQ(sys::LoadLE16(b.data() + 10), 7);
  EXPECT_EQ(sys::LoadLE16(b.data() + 12), 0);
  EXPECT_EQ(sys::LoadLE16(b.data() + 14), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 16, 12), std::string("\0alpha\0zeta\0", 12));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 28, 4), "TNOD");

  // A graph with no object of a map class: L = 0 and nothing more in the table.
  const std::vector<uint8_t> empty = Write(nullptr);
  EXPECT_EQ(empty, (std::vector<uint8_t>{0xD1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

TEST_F(XValidatingObjectStreamTest, RoundTripWithTheSameMap) {
  SampleGraph g;
  const std::vector<uint8_t> bytes = Write(g.pRoot);
  IXSerializable* pRoot = nullptr;
  ASSERT_EQ(Read(bytes, &pRoot), S_OK);
  g.ExpectEqual(pRoot);
  Drop(pRoot);

  // The form carries no root id. With the root in a cycle (a, whose class
  // comes first in the map, links back to it) the root is still the one
  // whose walk wrote the file, and the graph writes back to the same bytes.
  g.pA->SetLink(g.pRoot);
  const std::vector<uint8_t> cyclic = Write(g.pRoot);
  ASSERT_EQ(Read(cyclic, &pRoot), S_OK);
  ASSERT_NE(pRoot, nullptr);
  EXPECT_EQ(AsNode(pRoot)->strName, XString("root"));
  EXPECT_EQ(Write(pRoot), cyclic);
  Drop(pRoot);
}

TEST_F(XValidatingObjectStreamTest, WhatDoesNotFitFailsTheSaveAndUnknownClassesFailTheLoad) {
  DebugCapture capture;
  TNode* pLong = New<TLongNamed>();  // not in the map
  HRESULT hr = S_OK;
  Write(pLong, &hr);
  pLong->Release();
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_NE(capture.Text().find(std::string("Class '") + kLongClassName + "' not in mapping table"),
            std::string::npos);

  TNode* pRoot = New<TNode>();
  for (int i = 0; i < 256; ++i) {
    TNode* p = New<TLeaf>();
    pRoot->AddChild(p);
    p->Release();
  }
  Write(pRoot, &hr);
  EXPECT_EQ(hr, E_FAIL);  // 256 objects of one class
  pRoot->Release();

  // A reader whose map holds a class nobody knows cannot make its objects.
  TNode* pNode = New<TNode>();
  const std::vector<uint8_t> bytes = Write(pNode);
  pNode->Release();
  static const GUID kUnknown = {0xDEADBEEF, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  const GUID* const kOtherMap[] = {&CLSID_TEmpty, &CLSID_TLeaf, &kUnknown, nullptr};
  QebPtr<XValidatingObjectInputStream> pOther = XValidatingObjectInputStream::Create();
  pOther->SetMap(kOtherMap);
  IXSerializable* pRead = nullptr;
  EXPECT_EQ(ReadWith(static_cast<IXObjectInputStream*>(pOther.Get()), bytes.data(), bytes.size(), &pRead), E_FAIL);
  EXPECT_EQ(pRead, nullptr);
}

TEST_F(XValidatingObjectStreamTest, CorruptCompactInputFails) {
  SampleGraph g;
  const std::vector<uint8_t> good = Write(g.pRoot);
  DebugCapture capture;
  IXSerializable* pRoot = nullptr;
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_LT(Read(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(n)), &pRoot), 0) << n;
    Drop(pRoot);
  }
  std::vector<uint8_t> bad = good;
  bad[0] = 0xD2;
  EXPECT_EQ(Read(bad, &pRoot), E_FAIL);
  bad = good;
  bad[2] = 200;  // a type table longer than the map allows
  EXPECT_LT(Read(bad, &pRoot), 0);
  for (size_t i = 0; i < good.size(); ++i) {
    bad = good;
    bad[i] ^= 0x5A;
    Read(bad, &pRoot);
    Drop(pRoot);
  }
}
