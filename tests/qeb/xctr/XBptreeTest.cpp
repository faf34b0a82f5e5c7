/*
 * Runs XBptree beside a std::map with the same operations and compares results, contents and key
 * order, then checks that stored smart pointers hold and drop their references.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XBptree.h"

namespace XBptreeTestItems {

// Reaching zero deletes nothing, so the objects can live on the stack and their counts can be read
// after the last release.
struct Counted {
  int m_nRefs = 0;
  void AddRef() { ++m_nRefs; }
  void Release() { --m_nRefs; }
};

}  // namespace XBptreeTestItems

TEST(XBptree, AgreesWithAnOrderedMapThroughInsertsFindsAndRemovals) {
  XBptree<uint32_t, uint32_t> tree;
  std::map<uint32_t, uint32_t> model;
  uint32_t x = 12345;
  for (int i = 0; i < 4000; ++i) {
    // Unsigned arithmetic wraps, and the fixed seed repeats the same sequence in each run. The low
    // two bits cycle through four values, so one step in four is a removal.
    x = x * 1103515245u + 12345u;
    const uint32_t k = (x >> 8) % 1500;
    if ((x & 3u) != 0) {
      // emplace keeps the value already stored, so the later Find checks also show that a refused
      // Insert did not overwrite it.
      const bool bNew = model.emplace(k, i).second;
      EXPECT_EQ(tree.Insert(k, uint32_t(i)), bNew ? tree.kResult_Success : tree.kResult_AlreadyExists);
    } else {
      uint32_t v = 0;
      const auto it = model.find(k);
      EXPECT_EQ(tree.Remove(k, v), it != model.end() ? tree.kResult_Success : tree.kResult_NotFound);
      if (it != model.end()) {
        EXPECT_EQ(v, it->second);
        model.erase(it);
      }
    }
  }
  EXPECT_EQ(tree.GetSize(), model.size());
  EXPECT_GE(tree.GetHeight(), 3u);
  for (uint32_t k = 0; k < 1500; ++k) {
    uint32_t v = 0xFFFFFFFFu;
    const auto it = model.find(k);
    ASSERT_EQ(tree.Find(k, v), it != model.end() ? tree.kResult_Success : tree.kResult_NotFound) << k;
    if (it != model.end()) {
      EXPECT_EQ(v, it->second);
    }
  }
  std::vector<uint32_t> keys;
  tree.ForEach([&](uint32_t k, uint32_t) { keys.push_back(k); });
  std::vector<uint32_t> expected;
  for (const auto& kv : model) expected.push_back(kv.first);
  EXPECT_EQ(keys, expected);
}

TEST(XBptree, HoldsAReferenceOnEachValueUntilRemovedOrCleared) {
  using XBptreeTestItems::Counted;
  Counted a, b;
  {
    XBptree<uint32_t, QebPtr<Counted>> tree;
    EXPECT_EQ(tree.Insert(1, QebPtr<Counted>(&a)), tree.kResult_Success);
    EXPECT_EQ(tree.Insert(2, QebPtr<Counted>(&b)), tree.kResult_Success);
    EXPECT_EQ(a.m_nRefs, 1);
    QebPtr<Counted> out;
    EXPECT_EQ(tree.Remove(1, out), tree.kResult_Success);
    EXPECT_EQ(out.Get(), &a);
    // Remove handed the value over to out, which holds the last reference until this line.
    out = nullptr;
    EXPECT_EQ(a.m_nRefs, 0);
    tree.Clear();
    EXPECT_EQ(b.m_nRefs, 0);
    // Shows that the tree is usable after Clear; this reference is dropped by the tree's
    // destructor.
    EXPECT_EQ(tree.Insert(2, QebPtr<Counted>(&b)), tree.kResult_Success);
  }
  EXPECT_EQ(b.m_nRefs, 0);
}
