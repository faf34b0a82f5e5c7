// XTrie: a map from names to stored item pointers, walked one character per
// step so that resolving a name costs no string comparisons.
//
// The alphabet has 37 symbols: the 26 letters (either case), the 10 digits,
// and one symbol shared by space, the double quote and ! # % & ' ( ) * - . /
// : ; @ \ ^ _ |. Any other character is invalid and makes a look-up fail.
// Nodes come from banks of kNodesPerBank, at most kMaxBanks banks
// (about 20 MB); a trie that needs more refuses further names. Not
// thread-safe: build it before concurrent readers look names up.
//
// Item is the stored type; GetName is a functor type whose call operator
// answers the item's name (const char*). The trie stores pointers and never
// owns the items.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebAssert.h"

namespace XTrieAlphabet {

inline constexpr int32_t kSymbolCount = 37;
inline constexpr int32_t kTerminator = 38;
inline constexpr int32_t kInvalid = 39;

// The symbol of one character byte.
constexpr int32_t SymbolOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a';
  if (c >= '0' && c <= '9') return 26 + (c - '0');
  if (c == 0) return kTerminator;
  switch (c) {
    case ' ':
    case '"':
    case '!':
    case '#':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '@':
    case '\\':
    case '^':
    case '_':
    case '|':
      return 36;
    default:
      return kInvalid;
  }
}

}  // namespace XTrieAlphabet

template <class Item, class GetName>
class XTrie {
 public:
  enum Result : int32_t {
    kResult_Success = 0,
    kResult_NotFound = 1,      // the path or the item does not exist
    kResult_InvalidName = -1,  // a character outside the alphabet
    kResult_AlreadyStored = -2,
    kResult_OutOfNodes = -3,
    kResult_Enumerating = -4,
  };
  static constexpr uint32_t kNodesPerBank = 1024;
  static constexpr uint32_t kMaxBanks = 128;

  XTrie() { m_uRoot = NewNode(); }
  XTrie(const XTrie&) = delete;
  XTrie& operator=(const XTrie&) = delete;

  // Stores the item at the end of its name's path. A name already holding
  // an item is refused and the first item kept.
  Result Insert(Item* pItem) {
    if (m_nEnumerating != 0) {
      QebAssertFailed("XTrie.h", __LINE__, "You can't modify the contents of a trie whilst enumerating it");
      return kResult_Enumerating;
    }
    const char* pszName = pItem != nullptr ? GetName()(*pItem) : nullptr;
    if (pszName == nullptr) return kResult_InvalidName;
    // Check the whole name first so that a refused name leaves no nodes.
    for (const char* p = pszName; *p; ++p)
      if (XTrieAlphabet::SymbolOf(static_cast<unsigned char>(*p)) == XTrieAlphabet::kInvalid)
        return kResult_InvalidName;
    uint32_t uNode = m_uRoot;
    for (const char* p = pszName; *p; ++p) {
      const int32_t iSymbol = XTrieAlphabet::SymbolOf(static_cast<unsigned char>(*p));
      uint32_t uChild = NodeAt(uNode).m_auChildren[iSymbol];
      if (uChild == 0) {
        uChild = NewNode();
        if (uChild == 0) return kResult_OutOfNodes;
        NodeAt(uNode).m_auChildren[iSymbol] = uChild;
      }
      uNode = uChild;
    }
    Node& end = NodeAt(uNode);
    if (end.m_pItem != nullptr) return kResult_AlreadyStored;
    end.m_pItem = pItem;
    ++m_uCount;
    return kResult_Success;
  }

  // The item stored under the name (letter case ignored).
  Result Find(const char* pszName, Item*& pOut) const {
    if (pszName == nullptr) return kResult_InvalidName;
    uint32_t uNode = m_uRoot;
    for (const char* p = pszName; *p; ++p) {
      const int32_t iSymbol = XTrieAlphabet::SymbolOf(static_cast<unsigned char>(*p));
      if (iSymbol == XTrieAlphabet::kInvalid) return kResult_InvalidName;
      uNode = NodeAt(uNode).m_auChildren[iSymbol];
      if (uNode == 0) return kResult_NotFound;
    }
    Item* pItem = NodeAt(uNode).m_pItem;
    if (pItem == nullptr) return kResult_NotFound;
    pOut = pItem;
    return kResult_Success;
  }

  uint32_t GetCount() const { return m_uCount; }
  uint32_t GetNodeCount() const { return m_uNodes; }

  // Calls fn(Item&) for every stored item, in symbol order of the names.
  template <class Fn>
  void ForEach(Fn&& fn) const {
    ++m_nEnumerating;
    Visit(m_uRoot, fn);
    --m_nEnumerating;
  }

 private:
  struct Node {
    uint32_t m_auChildren[XTrieAlphabet::kSymbolCount];  // 0: none (node 0 is the root, never a child)
    Item* m_pItem;
  };

  Node& NodeAt(uint32_t u) { return m_apBanks[u / kNodesPerBank][u % kNodesPerBank]; }
  const Node& NodeAt(uint32_t u) const { return m_apBanks[u / kNodesPerBank][u % kNodesPerBank]; }

  // A cleared node's index; 0 when every bank is used (the root takes 0, so
  // 0 is never a valid new child).
  uint32_t NewNode() {
    const uint32_t uBank = m_uNodes / kNodesPerBank;
    if (uBank >= kMaxBanks) {
      QebAssertFailed("XTrie.h", __LINE__, "You've run out of nodes!");
      return 0;
    }
    if (!m_apBanks[uBank]) m_apBanks[uBank] = std::make_unique<Node[]>(kNodesPerBank);
    const uint32_t u = m_uNodes++;
    Node& node = NodeAt(u);
    for (uint32_t& uChild : node.m_auChildren) uChild = 0;
    node.m_pItem = nullptr;
    return u;
  }

  template <class Fn>
  void Visit(uint32_t uNode, Fn& fn) const {
    const Node& node = NodeAt(uNode);
    if (node.m_pItem != nullptr) fn(*node.m_pItem);
    for (uint32_t uChild : node.m_auChildren)
      if (uChild != 0) Visit(uChild, fn);
  }

  std::unique_ptr<Node[]> m_apBanks[kMaxBanks];
  uint32_t m_uNodes = 0;
  uint32_t m_uCount = 0;
  uint32_t m_uRoot = 0;
  mutable int32_t m_nEnumerating = 0;
};
