/*
 * Maps names to untyped pointers with a trie whose nodes live in banks and are addressed by
 * integer handles. Each character is first folded to a small symbol, so lookups ignore letter case
 * and do not tell the accepted punctuation marks apart. Insert, find and remove follow the child
 * handles from m_iRoot, one level per character, and a node with a null pValue is just a step on
 * the way to longer names. FindPrefixValue walks the same way and then searches the subtree below
 * for a value that the caller's match function accepts.
 */
#include "qeb/xrm/XResourceTrie.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace XResourceTrieAlphabet {

namespace {
// symbol turns a character into its child index; character turns an index back into one
// representative character.
struct Maps {
  std::array<uint8_t, 256> symbol{};
  std::array<char, kSymbols> character{};
};

constexpr Maps MakeMaps() {
  Maps m;
  // Needed because zero is the symbol of 'A'; unlisted characters would otherwise pass as that
  // letter.
  for (auto& u : m.symbol) u = kInvalid;
  for (int c = 'A'; c <= 'Z'; ++c) {
    m.symbol[static_cast<size_t>(c)] = static_cast<uint8_t>(c - 'A');
    m.symbol[static_cast<size_t>(c - 'A' + 'a')] = static_cast<uint8_t>(c - 'A');
    m.character[static_cast<size_t>(c - 'A')] = static_cast<char>(c);
  }
  for (int c = '0'; c <= '9'; ++c) {
    // Digits follow the 26 letters, so '7' becomes 33.
    m.symbol[static_cast<size_t>(c)] = static_cast<uint8_t>(26 + c - '0');
    m.character[static_cast<size_t>(26 + c - '0')] = static_cast<char>(c);
  }
  // All of these share symbol 36, so "a-b" and "A.B" are the same key, and the symbol reads back
  // as '.'.
  for (char c : {' ', '!', '"', '#', '%', '&', '\'', '(', ')', '*', '-', '.', '/', ':', ';', '@', '\\', '^', '_', '|'})
    m.symbol[static_cast<uint8_t>(c)] = 36;
  m.character[36] = '.';
  m.symbol[0] = kEnd;
  return m;
}

// Built at compile time: a look-up costs one table read.
constexpr Maps c_Maps = MakeMaps();

// An index without a character still holds the zero it was initialised with, which stops the build
// at the assert below.
constexpr bool InverseMapComplete() {
  for (char c : c_Maps.character)
    if (c == 0) return false;
  return true;
}
static_assert(InverseMapComplete(), "The Trie alphabet has been expanded, but the inverse map hasn't been updated");

const Maps& GetMaps() { return c_Maps; }
}  // namespace

// The cast keeps characters above 127 from becoming negative indices where char is signed.
uint8_t Symbol(char c) { return GetMaps().symbol[static_cast<uint8_t>(c)]; }
char Character(uint8_t uSymbol) { return uSymbol < kSymbols ? GetMaps().character[uSymbol] : '\0'; }

}  // namespace XResourceTrieAlphabet

namespace XA = XResourceTrieAlphabet;

XTrieBase::XTrieBase() { m_iRoot = AllocateNode(); }

// The banks go with their unique_ptrs. The stored values are plain pointers and are not deleted.
XTrieBase::~XTrieBase() = default;

uint32_t XTrieBase::GetBankCount() const {
  uint32_t uCount = 0;
  for (const auto& p : m_ppBanks) uCount += p ? 1u : 0u;
  return uCount;
}

XTrieBase::Node* XTrieBase::GetNode(int32_t iHandle) const {
  if (iHandle < 0) return nullptr;
  // A handle is bank times kNodesPerBank plus index. With 100 nodes per bank, for example, handle
  // 205 would be node 5 of bank 2.
  const uint32_t uBank = static_cast<uint32_t>(iHandle) / kNodesPerBank;
  const uint32_t uIndex = static_cast<uint32_t>(iHandle) % kNodesPerBank;
  QEB_ASSERT(uBank < kMaxBanks);
  if (uBank >= kMaxBanks) return nullptr;
  QEB_ASSERT(m_ppBanks[uBank]);
  if (!m_ppBanks[uBank]) return nullptr;
  QEB_ASSERT(!m_ppBanks[uBank]->GetFreeFlag(uIndex));
  return &m_ppBanks[uBank]->nodes[uIndex];
}

uint32_t XTrieBase::CountFreeNodes() const {
  uint32_t uFree = 0;
  // A bank not built yet counts as fully free, because AllocateNode builds it when it gets there.
  for (uint32_t i = 0; i < m_uBankLimit; ++i)
    uFree += m_ppBanks[i] ? static_cast<uint32_t>(m_ppBanks[i]->free.count()) : kNodesPerBank;
  return uFree;
}

int32_t XTrieBase::AllocateNode() {
  for (uint32_t i = 0; i < m_uBankLimit; ++i) {
    if (!m_ppBanks[i]) {
      m_ppBanks[i] = std::make_unique<Bank>();
      m_ppBanks[i]->free.set();
    }
    Bank& rBank = *m_ppBanks[i];
    // This check also guarantees that the search for a free bit below ends.
    if (rBank.free.none()) continue;
    uint32_t uIndex = 0;
    while (!rBank.free.test(uIndex)) ++uIndex;
    rBank.free.reset(uIndex);
    Node& rNode = rBank.nodes[uIndex];
    // A reused node still holds its old contents, since FreeNode only sets the free bit.
    rNode.pValue = nullptr;
    rNode.children.fill(kNoNode);
    ++m_uNodes;
    return static_cast<int32_t>(i * kNodesPerBank + uIndex);
  }
  QebAssertFailed(__FILE__, __LINE__, "You've run out of nodes!");
  return kNoNode;
}

void XTrieBase::FreeNode(int32_t iHandle) {
  const uint32_t uBank = static_cast<uint32_t>(iHandle) / kNodesPerBank;
  if (iHandle < 0 || uBank >= kMaxBanks || !m_ppBanks[uBank]) {
    QebAssertFailed(__FILE__, __LINE__, "This node is not part of our banks");
    return;
  }
  m_ppBanks[uBank]->free.set(static_cast<uint32_t>(iHandle) % kNodesPerBank);
  --m_uNodes;
}

HRESULT XTrieBase::InsertValue(const char* pszName, void* pValue) {
  if (m_bEnumerating) QebAssertFailed(__FILE__, __LINE__, "You can't modify the contents of a trie whilst enumerating it");
  // A null value is refused because null marks a node that has no entry.
  if (!pszName || !pValue) return E_FAIL;
  if (m_iRoot == kNoNode) m_iRoot = AllocateNode();
  if (m_iRoot == kNoNode) return E_FAIL;
  // Check the whole name and count the nodes it needs before creating any,
  // so that a refused name leaves the trie as it was.
  uint32_t uNeeded = 0;
  int32_t iNode = m_iRoot;
  for (const char* p = pszName; *p; ++p) {
    const uint8_t uSymbol = XA::Symbol(*p);
    if (uSymbol >= XA::kSymbols) return E_FAIL;
    // After the first missing child every later character needs a node too. With "CAT" stored,
    // "CARTS" finds C and A and then counts 3.
    if (uNeeded == 0) {
      const int32_t iChild = GetNode(iNode)->children[uSymbol];
      if (iChild != kNoNode) {
        iNode = iChild;
        continue;
      }
    }
    ++uNeeded;
  }
  // The whole path exists already: a value there means a duplicate, which is refused and keeps the
  // old value. "CA" beside "CAT" is still accepted.
  if (uNeeded == 0 && GetNode(iNode)->pValue) return E_FAIL;
  // With enough nodes counted here, AllocateNode in the second pass does not run out halfway.
  if (uNeeded > CountFreeNodes()) return E_FAIL;
  iNode = m_iRoot;
  for (const char* p = pszName; *p; ++p) {
    const uint8_t uSymbol = XA::Symbol(*p);
    int32_t iChild = GetNode(iNode)->children[uSymbol];
    if (iChild == kNoNode) {
      iChild = AllocateNode();
      GetNode(iNode)->children[uSymbol] = iChild;
    }
    iNode = iChild;
  }
  GetNode(iNode)->pValue = pValue;
  ++m_uEntries;
  return 0;
}

// Returns 0 when found, 1 when the name has no entry, and E_FAIL for a null name or a character
// outside the alphabet. As 1 is not negative, a test for hr < 0 does not catch a missing name.
// ppValue may be null to ask only whether the name exists.
HRESULT XTrieBase::FindValue(const char* pszName, void** ppValue) const {
  if (ppValue) *ppValue = nullptr;
  if (!pszName) return E_FAIL;
  int32_t iNode = m_iRoot;
  if (iNode == kNoNode) return 1;
  for (const char* p = pszName; *p; ++p) {
    const uint8_t uSymbol = XA::Symbol(*p);
    if (uSymbol >= XA::kSymbols) return E_FAIL;
    iNode = GetNode(iNode)->children[uSymbol];
    if (iNode == kNoNode) return 1;
  }
  void* pValue = GetNode(iNode)->pValue;
  if (!pValue) return 1;
  if (ppValue) *ppValue = pValue;
  return 0;
}

HRESULT XTrieBase::RemoveValue(const char* pszName) {
  if (m_bEnumerating) QebAssertFailed(__FILE__, __LINE__, "You can't modify the contents of a trie whilst enumerating it");
  if (!pszName || m_iRoot == kNoNode) return 1;
  // The path, root first: at most one node per character plus the root.
  const size_t uLength = std::strlen(pszName);
  std::unique_ptr<int32_t[]> path(new int32_t[uLength + 1]);
  path[0] = m_iRoot;
  for (size_t i = 0; i < uLength; ++i) {
    const uint8_t uSymbol = XA::Symbol(pszName[i]);
    if (uSymbol >= XA::kSymbols) return E_FAIL;
    path[i + 1] = GetNode(path[i])->children[uSymbol];
    if (path[i + 1] == kNoNode) return 1;
  }
  Node* pLast = GetNode(path[uLength]);
  if (!pLast->pValue) return 1;
  pLast->pValue = nullptr;
  --m_uEntries;
  // Goes from the last node back to the root, freeing nodes left without value and children.
  // Removing "CAR" beside "CAT" frees the R node and stops at A, which still leads to T.
  for (size_t i = uLength + 1; i-- > 0;) {
    Node* pNode = GetNode(path[i]);
    bool bEmpty = pNode->pValue == nullptr;
    for (int32_t iChild : pNode->children) bEmpty = bEmpty && iChild == kNoNode;
    if (!bEmpty) break;
    FreeNode(path[i]);
    if (i == 0) {
      // An emptied root is replaced at once, so later calls again start from an allocated node.
      m_iRoot = AllocateNode();
    } else {
      // The parent must lose this handle before the next round checks whether it has children
      // left.
      GetNode(path[i - 1])->children[XA::Symbol(pszName[i - 1])] = kNoNode;
    }
  }
  return 0;
}

bool XResourceTrieNameHasToken(const char* pszValueName, uint32_t uFrom, const char* pszToken) {
  if (!pszValueName || !pszToken) return false;
  // Keeps the start of the search inside the string. The comparison below is case-sensitive,
  // unlike the trie: "bar_low" from 3 contains "low" but not "LOW".
  if (std::strlen(pszValueName) < uFrom) return false;
  return std::strstr(pszValueName + uFrom, pszToken) != nullptr;
}

bool XTrieBase::SearchSubtree(int32_t iHandle, uint32_t uNameLength, const char* pszToken, MatchFunc pfnMatch,
                              void** ppValue) const {
  const Node* pNode = GetNode(iHandle);
  if (!pNode) return false;
  // A node's own value is tried before its children, and these in symbol order, so a shorter name
  // wins over the longer ones below it.
  if (pNode->pValue && pfnMatch(pNode->pValue, uNameLength, pszToken)) {
    *ppValue = pNode->pValue;
    return true;
  }
  for (int32_t iChild : pNode->children)
    if (iChild != kNoNode && SearchSubtree(iChild, uNameLength, pszToken, pfnMatch, ppValue)) return true;
  return false;
}

HRESULT XTrieBase::FindPrefixValue(const char* pszName, const char* pszToken, MatchFunc pfnMatch,
                                   void** ppValue) const {
  if (ppValue) *ppValue = nullptr;
  QEB_ASSERT(pszToken != 0);
  QEB_ASSERT(pszName != 0);
  if (!pszToken || !pszName || !ppValue) return E_INVALIDARG;
  QEB_ASSERT(std::strlen(pszToken) > 0);
  const size_t uLength = std::strlen(pszName);
  // Names of up to 255 characters are accepted.
  if (uLength > 255) {
    QEB_ASSERT(false);
    return E_INVALIDARG;
  }
  if (m_iRoot == kNoNode) return 1;
  int32_t iNode = m_iRoot;
  for (size_t i = 0; i < uLength; ++i) {
    const uint8_t uSymbol = XA::Symbol(pszName[i]);
    if (uSymbol >= XA::kSymbols) {
      QEB_ASSERT(false);
      return E_INVALIDARG;
    }
    const int32_t iChild = GetNode(iNode)->children[uSymbol];
    if (iChild == kNoNode) {
      // When the name runs past the stored path, the search goes on only from a node that holds a
      // value. With just "ROCK" stored, "ROCKY" searches from K, while "ROAD" stops at O and
      // returns 1.
      if (!GetNode(iNode)->pValue) return 1;
      break;
    }
    iNode = iChild;
  }
  // The match function gets the full length of the asked name, even if the walk ended earlier.
  return SearchSubtree(iNode, static_cast<uint32_t>(uLength), pszToken, pfnMatch, ppValue) ? 0 : 1;
}
