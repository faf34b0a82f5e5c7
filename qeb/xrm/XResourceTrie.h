// The name registry of the graphical resource manager: a trie over a
// 37-symbol alphabet that ignores letter case and treats every punctuation
// character it knows as one character (Foo_Bar, foo.bar and "FOO BAR" are
// one name). Nodes live in up to 128 banks of 1024, so a look-up walks one
// node per character and allocates nothing. The trie does not own the values.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

#include "qeb/xbase/QebDefs.h"

namespace XResourceTrieAlphabet {
inline constexpr uint32_t kSymbols = 37;
inline constexpr uint8_t kEnd = 38;
inline constexpr uint8_t kInvalid = 39;
// The symbol of a byte: 0-25 letters, 26-35 digits, 36 punctuation, 38 the
// terminating NUL, 39 anything else.
uint8_t Symbol(char c);
// The character that stands for a symbol (capital letters, digits, ".").
char Character(uint8_t uSymbol);
}  // namespace XResourceTrieAlphabet

// The untyped trie; XResourceTrie<T> gives it a value type.
class XTrieBase {
 public:
  static constexpr uint32_t kMaxBanks = 128;
  static constexpr uint32_t kNodesPerBank = 1024;
  static constexpr int32_t kNoNode = -1;

  XTrieBase();
  ~XTrieBase();
  XTrieBase(const XTrieBase&) = delete;
  XTrieBase& operator=(const XTrieBase&) = delete;

  // Stores the value under the name: E_FAIL when the name holds a value
  // already (the first stays), when it has a character outside the alphabet,
  // or when no node is free; a failed insert leaves the trie unchanged.
  HRESULT InsertValue(const char* pszName, void* pValue);
  // 0 with the value, 1 when the name holds none, E_FAIL for a character
  // outside the alphabet.
  HRESULT FindValue(const char* pszName, void** ppValue) const;
  // Removes the name's value and frees the nodes left empty: 0, 1 when the
  // name holds none, E_FAIL for a character outside the alphabet.
  HRESULT RemoveValue(const char* pszName);
  // Walks the subtree at the name (or at the deepest node on its path that
  // holds a value) depth first for a value that pfnMatch accepts: 0 with it,
  // 1 when none, E_INVALIDARG for a name of more than 255 characters or with
  // a character outside the alphabet.
  using MatchFunc = bool (*)(void* pValue, uint32_t uNameLength, const char* pszToken);
  HRESULT FindPrefixValue(const char* pszName, const char* pszToken, MatchFunc pfnMatch, void** ppValue) const;

  uint32_t GetEntryCount() const { return m_uEntries; }
  uint32_t GetNodeCount() const { return m_uNodes; }
  uint32_t GetBankCount() const;
  // Test hook: pretends that only this many banks exist (at most 128).
  void SetBankLimit(uint32_t uBanks) { m_uBankLimit = uBanks < kMaxBanks ? uBanks : kMaxBanks; }

 private:
  struct Node {
    void* pValue = nullptr;
    std::array<int32_t, XResourceTrieAlphabet::kSymbols> children;
  };
  struct Bank {
    std::array<Node, kNodesPerBank> nodes;
    std::bitset<kNodesPerBank> free;  // 1 = free
    bool GetFreeFlag(uint32_t uIndex) const { return free.test(uIndex); }
  };

  Node* GetNode(int32_t iHandle) const;
  int32_t AllocateNode();
  void FreeNode(int32_t iHandle);
  uint32_t CountFreeNodes() const;
  bool SearchSubtree(int32_t iHandle, uint32_t uNameLength, const char* pszToken, MatchFunc pfnMatch,
                     void** ppValue) const;

  std::array<std::unique_ptr<Bank>, kMaxBanks> m_ppBanks;
  int32_t m_iRoot = kNoNode;
  uint32_t m_uNodes = 0;
  uint32_t m_uEntries = 0;
  uint32_t m_uBankLimit = kMaxBanks;
  bool m_bEnumerating = false;
};

template <class T>
class XResourceTrie : public XTrieBase {
 public:
  // Stored under the value's own GetId.
  HRESULT Insert(T* pValue) { return pValue ? InsertValue(pValue->GetId(), pValue) : E_FAIL; }
  HRESULT Find(const char* pszName, T** ppValue) const {
    void* p = nullptr;
    HRESULT hr = FindValue(pszName, &p);
    if (ppValue) *ppValue = hr == 0 ? static_cast<T*>(p) : nullptr;
    return hr;
  }
  HRESULT Remove(const char* pszName) { return RemoveValue(pszName); }
  // The first value below the name whose own name, from the name's length
  // on, contains the token.
  HRESULT FindByPrefix(const char* pszName, const char* pszToken, T** ppValue) const {
    void* p = nullptr;
    HRESULT hr = FindPrefixValue(pszName, pszToken, &XResourceTrie::Match, &p);
    if (ppValue) *ppValue = hr == 0 ? static_cast<T*>(p) : nullptr;
    return hr;
  }

 private:
  static bool Match(void* pValue, uint32_t uNameLength, const char* pszToken);
};

bool XResourceTrieNameHasToken(const char* pszValueName, uint32_t uFrom, const char* pszToken);

template <class T>
bool XResourceTrie<T>::Match(void* pValue, uint32_t uNameLength, const char* pszToken) {
  return XResourceTrieNameHasToken(static_cast<T*>(pValue)->GetId(), uNameLength, pszToken);
}
