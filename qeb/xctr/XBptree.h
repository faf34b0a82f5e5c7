// XBptree: an ordered map kept as a B+-tree with nodes of up to N keys.
//
// Keys are ordered by Less (pointer keys by address: pass a comparator of
// the raw pointers). Values are stored by value, so a QebPtr value keeps a
// reference on its object while it is in the map. Look-ups and inserts cost
// O(log n). Removal takes the pair out of its leaf and never merges nodes:
// a map that shrinks keeps its height until it is emptied (then it starts
// over from one leaf). Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

template <class K, class V, uint32_t N = 8, class Less = std::less<K>>
class XBptree {
  static_assert(N >= 3, "a node must hold at least three keys");

 public:
  enum Result : int32_t {
    kResult_Success = 0,
    kResult_AlreadyExists = -1,
    kResult_NotFound = -2,
  };

  XBptree() : m_pRoot(std::make_unique<Node>(true)) {}
  XBptree(const XBptree&) = delete;
  XBptree& operator=(const XBptree&) = delete;

  // Adds the pair; a key already present is refused and its value kept.
  Result Insert(const K& key, V value) {
    Split split;
    const Result r = InsertInto(*m_pRoot, key, value, split);
    if (r != kResult_Success) return r;
    if (split.m_pRight) {
      auto pRoot = std::make_unique<Node>(false);
      pRoot->m_aKeys[0] = std::move(split.m_Separator);
      pRoot->m_apChildren[0] = std::move(m_pRoot);
      pRoot->m_apChildren[1] = std::move(split.m_pRight);
      pRoot->m_uCount = 1;
      m_pRoot = std::move(pRoot);
    }
    ++m_uSize;
    return kResult_Success;
  }

  // Takes the pair out of the map, handing its value to out.
  Result Remove(const K& key, V& out) {
    Node* pLeaf = FindLeaf(key);
    const uint32_t i = LowerBound(*pLeaf, key);
    if (i == pLeaf->m_uCount || Less()(key, pLeaf->m_aKeys[i])) return kResult_NotFound;
    out = std::move(pLeaf->m_aValues[i]);
    for (uint32_t j = i + 1; j < pLeaf->m_uCount; ++j) {
      pLeaf->m_aKeys[j - 1] = std::move(pLeaf->m_aKeys[j]);
      pLeaf->m_aValues[j - 1] = std::move(pLeaf->m_aValues[j]);
    }
    --pLeaf->m_uCount;
    pLeaf->m_aKeys[pLeaf->m_uCount] = K();
    pLeaf->m_aValues[pLeaf->m_uCount] = V();
    if (--m_uSize == 0) Clear();
    return kResult_Success;
  }

  // Copies the value of the key to out.
  Result Find(const K& key, V& out) const {
    const V* pValue = Lookup(key);
    if (pValue == nullptr) return kResult_NotFound;
    out = *pValue;
    return kResult_Success;
  }

  // The stored value of the key, or null; valid until the map changes.
  const V* Lookup(const K& key) const {
    const Node* pLeaf = const_cast<XBptree*>(this)->FindLeaf(key);
    const uint32_t i = LowerBound(*pLeaf, key);
    if (i == pLeaf->m_uCount || Less()(key, pLeaf->m_aKeys[i])) return nullptr;
    return &pLeaf->m_aValues[i];
  }

  // Drops every pair (and the references they hold).
  void Clear() {
    m_pRoot = std::make_unique<Node>(true);
    m_uSize = 0;
  }

  uint32_t GetSize() const { return m_uSize; }
  uint32_t GetHeight() const {
    uint32_t h = 1;
    for (const Node* p = m_pRoot.get(); !p->m_bLeaf; p = p->m_apChildren[0].get()) ++h;
    return h;
  }

  // Calls fn(key, value) for every pair in key order.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    const Node* p = m_pRoot.get();
    while (!p->m_bLeaf) p = p->m_apChildren[0].get();
    for (; p != nullptr; p = p->m_pNext)
      for (uint32_t i = 0; i < p->m_uCount; ++i) fn(p->m_aKeys[i], p->m_aValues[i]);
  }

 private:
  struct Node {
    explicit Node(bool bLeaf) : m_bLeaf(bLeaf) {}
    bool m_bLeaf;
    uint32_t m_uCount = 0;
    K m_aKeys[N] = {};
    V m_aValues[N] = {};                        // leaves only
    std::unique_ptr<Node> m_apChildren[N + 1];  // inner nodes only: child i holds keys below key i
    Node* m_pNext = nullptr;                    // the next leaf in key order
  };
  struct Split {
    K m_Separator = {};
    std::unique_ptr<Node> m_pRight;
  };

  static uint32_t LowerBound(const Node& node, const K& key) {
    uint32_t i = 0;
    while (i < node.m_uCount && Less()(node.m_aKeys[i], key)) ++i;
    return i;
  }
  // The child of an inner node that holds the key: keys equal to a
  // separator live to its right.
  static uint32_t ChildIndex(const Node& node, const K& key) {
    uint32_t i = 0;
    while (i < node.m_uCount && !Less()(key, node.m_aKeys[i])) ++i;
    return i;
  }

  Node* FindLeaf(const K& key) {
    Node* p = m_pRoot.get();
    while (!p->m_bLeaf) p = p->m_apChildren[ChildIndex(*p, key)].get();
    return p;
  }

  Result InsertInto(Node& node, const K& key, V& value, Split& split) {
    if (node.m_bLeaf) {
      const uint32_t i = LowerBound(node, key);
      if (i < node.m_uCount && !Less()(key, node.m_aKeys[i])) return kResult_AlreadyExists;
      if (node.m_uCount == N) SplitLeaf(node, split);
      Node& target = split.m_pRight && !Less()(key, split.m_Separator) ? *split.m_pRight : node;
      const uint32_t j = LowerBound(target, key);
      for (uint32_t k = target.m_uCount; k > j; --k) {
        target.m_aKeys[k] = std::move(target.m_aKeys[k - 1]);
        target.m_aValues[k] = std::move(target.m_aValues[k - 1]);
      }
      target.m_aKeys[j] = key;
      target.m_aValues[j] = std::move(value);
      ++target.m_uCount;
      return kResult_Success;
    }
    const uint32_t c = ChildIndex(node, key);
    Split childSplit;
    const Result r = InsertInto(*node.m_apChildren[c], key, value, childSplit);
    if (r != kResult_Success || !childSplit.m_pRight) return r;
    if (node.m_uCount == N) SplitInner(node, split);
    Node& target =
        split.m_pRight && !Less()(childSplit.m_Separator, split.m_Separator) ? *split.m_pRight : node;
    const uint32_t j = ChildIndex(target, childSplit.m_Separator);
    for (uint32_t k = target.m_uCount; k > j; --k) {
      target.m_aKeys[k] = std::move(target.m_aKeys[k - 1]);
      target.m_apChildren[k + 1] = std::move(target.m_apChildren[k]);
    }
    target.m_aKeys[j] = std::move(childSplit.m_Separator);
    target.m_apChildren[j + 1] = std::move(childSplit.m_pRight);
    ++target.m_uCount;
    return kResult_Success;
  }

  static void SplitLeaf(Node& node, Split& split) {
    auto pRight = std::make_unique<Node>(true);
    const uint32_t uKeep = N / 2;
    for (uint32_t i = uKeep; i < N; ++i) {
      pRight->m_aKeys[i - uKeep] = std::move(node.m_aKeys[i]);
      pRight->m_aValues[i - uKeep] = std::move(node.m_aValues[i]);
      node.m_aKeys[i] = K();
      node.m_aValues[i] = V();
    }
    pRight->m_uCount = N - uKeep;
    node.m_uCount = uKeep;
    pRight->m_pNext = node.m_pNext;
    node.m_pNext = pRight.get();
    split.m_Separator = pRight->m_aKeys[0];
    split.m_pRight = std::move(pRight);
  }

  // The middle key moves up; the keys right of it go to the new node.
  static void SplitInner(Node& node, Split& split) {
    auto pRight = std::make_unique<Node>(false);
    const uint32_t uMid = N / 2;
    split.m_Separator = std::move(node.m_aKeys[uMid]);
    node.m_aKeys[uMid] = K();
    for (uint32_t i = uMid + 1; i < N; ++i) {
      pRight->m_aKeys[i - uMid - 1] = std::move(node.m_aKeys[i]);
      node.m_aKeys[i] = K();
    }
    for (uint32_t i = uMid + 1; i <= N; ++i)
      pRight->m_apChildren[i - uMid - 1] = std::move(node.m_apChildren[i]);
    pRight->m_uCount = N - uMid - 1;
    node.m_uCount = uMid;
    split.m_pRight = std::move(pRight);
  }

  std::unique_ptr<Node> m_pRoot;
  uint32_t m_uSize = 0;
};
