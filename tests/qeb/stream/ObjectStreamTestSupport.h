// Helpers of the object stream tests: writing a graph to bytes, reading it
// back, capturing the debug output, and a stream that fails after a limit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ObjectStreamTestClasses.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XLog.h"

namespace objtest {

inline std::vector<uint8_t> StreamBytes(IXMemoryMappedStream* pStream) {
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

// Writes the graph with the writer; the bytes, or empty with *phr set.
inline std::vector<uint8_t> WriteWith(IXObjectOutputStream* pWriter, IXSerializable* pRoot, HRESULT* phr = nullptr) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  pWriter->SetStream(pStream);
  const HRESULT hr = pWriter->WriteObject(pRoot, "root");
  if (phr) *phr = hr;
  pWriter->SetStream(nullptr);
  return StreamBytes(pStream);
}

// Reads a graph from the bytes with the reader; the root (one reference for
// the caller) goes to *ppRoot.
inline HRESULT ReadWith(IXObjectInputStream* pReader, const void* pData, size_t uSize, IXSerializable** ppRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize)));
  pReader->SetStream(pStream);
  *ppRoot = nullptr;
  const HRESULT hr = pReader->ReadObject(ppRoot, nullptr, 0);
  pReader->SetStream(nullptr);
  return hr;
}

inline TNode* AsNode(IXSerializable* p) { return static_cast<TNode*>(p); }

// Captures the debug output and assertion reports while alive.
class DebugCapture {
 public:
  DebugCapture() {
    s_strText.clear();
    m_pfnOld = QebSetDebugPrintfSink([](uint32_t, const char* psz) { s_strText += psz; });
    m_pfnOldAssert = QebSetAssertHook([](const char*, const char*, int32_t, const char* pszExpr) {
      s_strText += "assert:";
      s_strText += pszExpr;
      s_strText += "\n";
    });
  }
  ~DebugCapture() {
    QebSetDebugPrintfSink(m_pfnOld);
    QebSetAssertHook(m_pfnOldAssert);
  }
  const std::string& Text() const { return s_strText; }

 private:
  static inline std::string s_strText;
  QebDebugPrintfSink m_pfnOld = nullptr;
  QebAssertHook m_pfnOldAssert = nullptr;
};

// A stream that takes at most uLimit bytes, then writes short (or fails with
// hrFail when set).
class LimitedStream : public QebObject<IXStream, QEB::OnStackNoRefCnt> {
 public:
  QEB_BEGIN_INTERFACE_MAP(LimitedStream)
  QEB_INTERFACE_ENTRY(IID_IXStream, IXStream)
  QEB_END_INTERFACE_MAP()
  explicit LimitedStream(uint32_t uLimit, HRESULT hrFail = S_OK) : m_uLimit(uLimit), m_hrFail(hrFail) {}
  HRESULT Read(void*, uint32_t, uint32_t* puRead) override {
    if (puRead) *puRead = 0;
    return E_FAIL;
  }
  HRESULT Write(const void* p, uint32_t n, uint32_t* puWritten) override {
    const uint32_t uTake = std::min<uint32_t>(n, m_uLimit - static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + uTake);
    if (puWritten) *puWritten = uTake;
    if (uTake < n && m_hrFail < 0) return m_hrFail;
    return S_OK;
  }
  HRESULT Seek(int32_t, uint32_t, uint32_t*) override { return E_FAIL; }
  HRESULT SetSize(uint32_t) override { return E_FAIL; }
  HRESULT Stat(XStreamStats*) override { return E_FAIL; }
  bool QueryFlag() override { return false; }
  std::vector<uint8_t> bytes;

 private:
  uint32_t m_uLimit;
  HRESULT m_hrFail;
};

// Releases the reference and breaks every cycle left by a test.
inline void Drop(IXSerializable*& p) {
  TNode::UnlinkAll();
  if (p) p->Release();
  p = nullptr;
}

// A small graph: root (TNode "root") with children a (TLeaf) and b (TNode),
// a linking to b (shared), b linking to itself, the root linking to a.
struct SampleGraph {
  TNode* pRoot;
  TNode* pA;
  TNode* pB;
  SampleGraph() {
    pRoot = New<TNode>();
    pA = New<TLeaf>();
    pB = New<TNode>();
    pRoot->strName = "root";
    pRoot->iValue = -123456;
    pRoot->fValue = 0.1f;
    pRoot->dValue = 2.5;
    pRoot->strLabel = "a<b&c'\"";
    pRoot->guid = {0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    pRoot->u8 = 200;
    pRoot->i8 = -100;
    pRoot->u16 = 65000;
    pRoot->i16 = -32000;
    pRoot->u32 = 0xFFFFFFF0u;
    pRoot->u64 = 0xFEDCBA9876543210ull;
    pRoot->i64 = -0x123456789ABCll;
    pRoot->bFlag = true;
    pRoot->eMode = 1;
    for (int i = 0; i < 100; ++i) pRoot->bytes.push_back(static_cast<uint8_t>(i * 7));
    pA->strName = "zeta";
    pB->strName = "alpha";
    pB->iValue = 42;
    pRoot->AddChild(pA);
    pRoot->AddChild(pB);
    pRoot->AddChild(nullptr);
    pRoot->SetLink(pA);
    pA->SetLink(pB);
    pB->SetLink(pB);
    pA->Release();  // the graph holds them
    pB->Release();
    pRoot->bKeep = pA->bKeep = pB->bKeep = true;
  }
  // Checks a read-back graph against this one.
  void ExpectEqual(IXSerializable* pRead) const {
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetClass(), &TNode::c_class);
    TNode* r = AsNode(pRead);
    EXPECT_TRUE(r->SameValues(*pRoot));
    ASSERT_EQ(r->children.size(), 3u);
    TNode* a = r->children[0];
    TNode* b = r->children[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(r->children[2], nullptr);
    EXPECT_EQ(a->GetClass(), &TLeaf::c_class);
    EXPECT_TRUE(a->SameValues(*pA));
    EXPECT_TRUE(b->SameValues(*pB));
    EXPECT_EQ(r->pLink, a);  // shared: the same object
    EXPECT_EQ(a->pLink, b);
    EXPECT_EQ(b->pLink, b);  // self reference
  }
  ~SampleGraph() {
    pRoot->bKeep = pA->bKeep = pB->bKeep = false;
    IXSerializable* p = pRoot;
    Drop(p);
  }
};

}  // namespace objtest
