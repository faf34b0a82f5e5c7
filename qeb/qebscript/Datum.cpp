/*
 * Keeps trees of reference-counted nodes that are searched by name, dotted path or sorted order,
 * and the block pool those nodes live in. InitSystem must run before the first node is made;
 * operator new then takes a block from the pool, and a node goes back there when its last
 * reference is released. A new node starts with no references, and the parent that takes it in
 * adds one. Public operations hold one recursive lock, so they can call each other freely. Helpers
 * such as ReleaseLocked, CopyToLocked, FindPath and FindChildImpl take no lock and rely on their
 * caller holding it.
 */
#include "qeb/qebscript/Datum.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qeb/qebscript/ScriptLock.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace QebScript {

int32_t g_DatumRefs = 0;
// A plain count despite its name: TakeBlockLocked raises it and GiveBlockLocked lowers it, both
// under the lock. ShutdownSystem frees the chunks only when it is zero.
int32_t g_DatumLock = 0;

namespace {

// Node pool: blocks of one node, taken 1024 at a time from the heap and
// given back only when the data system shuts down.
constexpr uint32_t kBlocksPerChunk = 1024;
// Rounded up to the strictest alignment so that blocks laid end to end all stay aligned. With an
// alignment of 16, a size of 100 gives (100 + 15) & ~15 = 112. The mask works because alignments
// are powers of two.
constexpr size_t kBlockSize = (sizeof(Datum) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

// Overlays a block while it is free, so the free list needs no memory of its own; the link is
// overwritten once a node is built there.
struct FreeBlock {
  FreeBlock* pNext;
};
struct NodeChunk {
  NodeChunk* pNext;
  // followed by kBlocksPerChunk blocks, suitably aligned
};
constexpr size_t kChunkHeader = (sizeof(NodeChunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

FreeBlock* s_pFreeList = nullptr;
NodeChunk* s_pChunks = nullptr;

// The one lock of every node of every tree; never destroyed, so a thread
// that still holds a node at exit finds it.
ScriptLock& TheLock() {
  // Built on first use, so it exists even for a call made while other static objects are still
  // being constructed.
  static ScriptLock* p = new ScriptLock();
  return *p;
}

// Called with the lock held when the free list has run out. A failed malloc returns false with
// both lists unchanged.
bool TakeChunk() {
  void* mem = std::malloc(kChunkHeader + kBlockSize * kBlocksPerChunk);
  if (!mem) return false;
  NodeChunk* chunk = static_cast<NodeChunk*>(mem);
  chunk->pNext = s_pChunks;
  s_pChunks = chunk;
  char* first = static_cast<char*>(mem) + kChunkHeader;
  // Chained so that the last block of the chunk is handed out first.
  for (uint32_t i = 0; i < kBlocksPerChunk; ++i) {
    FreeBlock* b = reinterpret_cast<FreeBlock*>(first + kBlockSize * i);
    b->pNext = s_pFreeList;
    s_pFreeList = b;
  }
  return true;
}

}  // namespace

// Reports a failed check with the text the engine reports for it.
#define QEB_DATUM_CHECK(condition, text) \
  do {                                   \
    if (!(condition)) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text); \
  } while (0)

// ---------------------------------------------------------------------------
// The child list
// ---------------------------------------------------------------------------

void Datum::Array::Reserve(uint32_t nCapacity) {
  // The count is taken first because it is computed from m_Head and m_Tail, which are replaced
  // below. The capacity never shrinks here.
  uint32_t count = GetCount();
  if (nCapacity <= GetCapacity()) return;
  // malloc and copy rather than realloc: the old block stays valid until the
  // elements are moved.
  Datum** p = static_cast<Datum**>(std::malloc(sizeof(Datum*) * size_t(nCapacity)));
  // Thrown before any member changes, so the list is still whole after a failure.
  if (!p) throw std::bad_alloc();
  // An empty list may have a null m_Head, which memcpy must not be given even for zero bytes.
  if (count) std::memcpy(p, m_Head, sizeof(Datum*) * count);
  std::free(m_Head);
  m_Head = p;
  m_Tail = m_Head + count;
  m_End = m_Head + nCapacity;
}

// The + 1 lets an empty list start growing: capacities run 0, 1, 3, 7, 15.
void Datum::Array::Grow() { Reserve(GetCapacity() * 2 + 1); }

// Stores the pointer without touching the node's reference count; callers such as AddChild and
// CopyToLocked account for the reference.
void Datum::Array::Append(Datum* p) {
  QEB_ASSERT(m_Head <= m_Tail);
  if (m_Tail == m_End) Grow();
  *m_Tail++ = p;
}

void Datum::Array::InsertAt(uint32_t nIndex, Datum* p) {
  QEB_ASSERT(m_Head <= m_Tail);
  Datum** Pos = m_Head + nIndex;
  QEB_ASSERT((Pos >= m_Head) && (Pos <= m_Tail));
  // Past the assertion, an index beyond the end is clamped and becomes an append.
  if (nIndex > GetCount()) nIndex = GetCount();
  if (m_Tail == m_End) Grow();
  // m_Tail still has its old value here, so GetCount() - nIndex is the number of elements to
  // shift: inserting at 1 in a list of 4 moves 3 pointers up. Grow has to come first, as the move
  // writes one slot past the old tail.
  std::memmove(m_Head + nIndex + 1, m_Head + nIndex, sizeof(Datum*) * (GetCount() - nIndex));
  m_Head[nIndex] = p;
  ++m_Tail;
}

void Datum::Array::RemoveOrdered(uint32_t nIndex) {
  QEB_ASSERT(m_Head <= m_Tail);
  if (nIndex >= GetCount()) return;
  // Closes the gap and keeps the order: removing index 1 of 5 moves the 3 pointers after it. The
  // removed node's reference is left for the caller to release.
  std::memmove(m_Head + nIndex, m_Head + nIndex + 1, sizeof(Datum*) * (GetCount() - nIndex - 1));
  --m_Tail;
}

void Datum::Array::RemoveUnordered(uint32_t nIndex) {
  QEB_ASSERT(m_Head <= m_Tail);
  if (nIndex >= GetCount()) return;
  // The last element fills the hole, so this takes constant time but changes the order of the
  // children.
  m_Head[nIndex] = *(m_Tail - 1);
  --m_Tail;
}

// Frees the pointer array only. References held through it must have been released before, as
// ReleaseChildren does.
void Datum::Array::Free() {
  std::free(m_Head);
  m_Head = m_Tail = m_End = nullptr;
}

// ---------------------------------------------------------------------------
// The data system
// ---------------------------------------------------------------------------

ScriptLock* Datum::GetLock() { return &TheLock(); }

// Calls are counted, and only the one that raises the count from zero initialises the lock. Each
// call is paired with one ShutdownSystem.
void Datum::InitSystem() {
  Spool::Start();
  ScriptLockGuard guard(&TheLock());
  if (g_DatumRefs++ == 0) TheLock().Initialise();
}

void Datum::ShutdownSystem() {
  bool bLast = false;
  {
    ScriptLockGuard guard(&TheLock());
    // The test for a positive count keeps it from going below zero.
    if (g_DatumRefs > 0 && --g_DatumRefs == 0) {
      bLast = true;
      QEB_ASSERT(g_DatumLock == 0);
      // Nodes still alive keep their blocks: freeing the pool under them
      // would leave them dangling. The pool is then kept for a later start.
      if (g_DatumLock == 0) {
        while (s_pChunks) {
          NodeChunk* next = s_pChunks->pNext;
          std::free(s_pChunks);
          s_pChunks = next;
        }
        // The free blocks lay inside the chunks just freed, so the list must be emptied with them;
        // the next allocation then takes a new chunk.
        s_pFreeList = nullptr;
      }
    }
  }
  // Runs after the guard's scope has closed, because the guard still has to unlock the lock that
  // Delete acts on.
  if (bLast) TheLock().Delete();
  Spool::Stop();
}

namespace {

// A node block from the pool; the caller holds the lock.
void* TakeBlockLocked() {
  QEB_ASSERT(g_DatumRefs != 0);
  // A new chunk is requested only when no returned block is left. The throw comes before the count
  // is raised, so g_DatumLock stays exact after a failure.
  if (!s_pFreeList && !TakeChunk()) throw std::bad_alloc();
  FreeBlock* b = s_pFreeList;
  s_pFreeList = b->pNext;
  ++g_DatumLock;
  return b;
}

// A node block back to the pool; the caller holds the lock.
void GiveBlockLocked(void* p) {
  FreeBlock* b = static_cast<FreeBlock*>(p);
  b->pNext = s_pFreeList;
  s_pFreeList = b;
  --g_DatumLock;
}

}  // namespace

void* Datum::operator new(size_t nSize) {
  ScriptLockGuard guard(&TheLock());
  // A derived class inherits this operator and may be larger than a Datum; the pool has a single
  // block size, so such a request is refused.
  if (nSize > kBlockSize) throw std::bad_alloc();
  return TakeBlockLocked();
}

void Datum::operator delete(void* p) {
  if (!p) return;
  ScriptLockGuard guard(&TheLock());
  GiveBlockLocked(p);
}

// ---------------------------------------------------------------------------
// Life cycle
// ---------------------------------------------------------------------------

Datum::Datum() : m_nRefs(0), m_nLine(0), m_uTag(0) {}

// The texts go with their tokens (their counts are atomic and need no
// lock); only a node that still has children takes the lock, once, for its
// whole subtree.
Datum::~Datum() {
  // Tests the array and not the count: a list emptied by RemoveAllChildren still owns its storage
  // and must go on to Free.
  if (m_Children.m_Head == nullptr) return;
  ScriptLockGuard guard(&TheLock());
  ReleaseChildren();
  m_Children.Free();
}

// The caller holds the lock: the subtree is let go without taking it again
// for each node.
void Datum::ReleaseChildren() {
  // Goes from last to first and lowers the tail before each release, so the list never shows a
  // child that may already be destroyed. The array itself is kept for reuse.
  while (m_Children.m_Tail != m_Children.m_Head) {
    Datum* child = *(m_Children.m_Tail - 1);
    --m_Children.m_Tail;
    if (child) ReleaseLocked(child);
  }
}

// Drops one reference and destroys the node when that was the last one. Through ReleaseChildren
// this recurses down the tree, but a child that is also held elsewhere merely loses one reference
// and survives with its own subtree.
void Datum::ReleaseLocked(Datum* p) {
  QEB_ASSERT(p->m_nRefs > 0);
  if (p->m_nRefs <= 0) return;
  if (--p->m_nRefs != 0) return;
  // Children first, so that the destructor finds none and takes no lock.
  p->ReleaseChildren();
  p->m_Children.Free();
  // The destructor is called by hand and the block returned directly, since a delete expression
  // would go through operator delete and take the lock once more per node.
  p->~Datum();
  GiveBlockLocked(p);
}

void Datum::AddRef() {
  ScriptLockGuard guard(&TheLock());
  ++m_nRefs;
}

void Datum::Release() {
  // The guard refers to the global lock and not to this node, so it can still unlock after the
  // node has been destroyed.
  ScriptLockGuard guard(&TheLock());
  ReleaseLocked(this);
}

int32_t Datum::GetRefCount() const {
  ScriptLockGuard guard(&TheLock());
  return m_nRefs;
}

QebPtr<Datum> Datum::Clone(bool bCopyText) const {
  ScriptLockGuard guard(&TheLock());
  // The pointer takes its reference before the copy starts, so a bad_alloc halfway releases the
  // partial tree.
  QebPtr<Datum> p(new Datum());
  CopyToLocked(p, bCopyText);
  return p;
}

void Datum::CopyTo(Datum* pDest, bool bCopyText) const {
  ScriptLockGuard guard(&TheLock());
  if (!pDest) return;
  CopyToLocked(pDest, bCopyText);
}

// The whole copy under the one lock the caller holds: each new node comes
// straight from the pool with its parent's reference.
void Datum::CopyToLocked(Datum* pDest, bool bCopyText) const {
  // With bCopyText each token is built anew from its type and text; otherwise the tokens are
  // assigned as they are.
  if (bCopyText) {
    pDest->m_Name.Set(m_Name.GetType(), m_Name.GetText());
    pDest->m_Value.Set(m_Value.GetType(), m_Value.GetText());
    pDest->m_Source.Set(m_Source.GetType(), m_Source.GetText());
  } else {
    pDest->m_Name = m_Name;
    pDest->m_Value = m_Value;
    pDest->m_Source = m_Source;
  }
  pDest->m_nLine = m_nLine;
  pDest->m_uTag = m_uTag;
  // Reserves the source's capacity, so a destination that starts without children never has to
  // grow in the loop. Children the destination already has are kept, and the copies follow them.
  pDest->m_Children.Reserve(m_Children.GetCapacity());
  for (Datum** p = m_Children.m_Head; p != m_Children.m_Tail; ++p) {
    // The global placement form is needed because the class's own operator new hides it. The block
    // is already counted in g_DatumLock.
    Datum* copy = ::new (TakeBlockLocked()) Datum();
    copy->m_nRefs = 1;
    // Attached before its own children are copied, so a failure deeper down leaves this copy owned
    // by its parent.
    pDest->m_Children.Append(copy);
    (*p)->CopyToLocked(copy, bCopyText);
  }
}

// ---------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------

uint32_t Datum::GetChildCount() const {
  ScriptLockGuard guard(&TheLock());
  return m_Children.GetCount();
}

uint32_t Datum::GetChildCapacity() const {
  ScriptLockGuard guard(&TheLock());
  return m_Children.GetCapacity();
}

Datum* Datum::GetChild(int nIndex) const {
  ScriptLockGuard guard(&TheLock());
  int Index = nIndex;
  QEB_DATUM_CHECK((0 <= Index) && (Index < int(m_Children.GetCount())), "(0 <= Index) && (Index < GetCount())");
  // Tested again after the check so that, if the report returns, a bad index gives null and no
  // read outside the array.
  if (Index < 0 || Index >= int(m_Children.GetCount())) return nullptr;
  return m_Children.m_Head[Index];
}

Datum* Datum::GetChild(uint32_t uIndex) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t Index = uIndex;
  QEB_DATUM_CHECK(Index < m_Children.GetCount(), "Index < GetCount()");
  if (Index >= m_Children.GetCount()) return nullptr;
  return m_Children.m_Head[Index];
}

Datum* Datum::AddChild(Datum* pChild) {
  ScriptLockGuard guard(&TheLock());
  if (!pChild) return nullptr;
  // Appended before AddRef, so a failed growth leaves the child's count unchanged. Adding the same
  // node twice is accepted and takes two references.
  m_Children.Append(pChild);
  pChild->AddRef();
  return pChild;
}

Datum* Datum::Insert(const char* pszName, const char* pszText) {
  ScriptLockGuard guard(&TheLock());
  Datum* d = new Datum();
  d->m_Name.Set(kToken_Text, pszName);
  d->m_Value.Set(kToken_Text, pszText);
  // The new node has no references yet, so the one AddChild takes is its only one, and removing it
  // from this parent destroys it unless the caller has added another.
  return AddChild(d);
}

Datum* Datum::Insert(const char* pszName, const Token& value) {
  ScriptLockGuard guard(&TheLock());
  Datum* d = new Datum();
  d->m_Name.Set(kToken_Text, pszName);
  d->m_Value = value;
  return AddChild(d);
}

Datum* Datum::Insert(const Token& name, const char* pszText) {
  ScriptLockGuard guard(&TheLock());
  Datum* d = new Datum();
  d->m_Name = name;
  d->m_Value.Set(kToken_Text, pszText);
  return AddChild(d);
}

Datum* Datum::Insert(const Token& name, const Token& value) {
  ScriptLockGuard guard(&TheLock());
  Datum* d = new Datum();
  d->m_Name = name;
  d->m_Value = value;
  return AddChild(d);
}

Datum* Datum::InsertAt(int nIndex, const char* pszName, const char* pszText) {
  ScriptLockGuard guard(&TheLock());
  Datum* d = new Datum();
  d->m_Name.Set(kToken_Text, pszName);
  d->m_Value.Set(kToken_Text, pszText);
  return InsertChild(nIndex, d);
}

// An index equal to the count is valid and appends. With a bad index, a node nobody references is
// deleted, so the caller must not use pChild after a null return unless it holds a reference.
Datum* Datum::InsertChild(int nIndex, Datum* pChild) {
  ScriptLockGuard guard(&TheLock());
  if (!pChild) return nullptr;
  int Index = nIndex;
  QEB_DATUM_CHECK((0 <= Index) && (Index <= int(m_Children.GetCount())), "(Pos >= m_Head) && (Pos <= m_Tail)");
  if (Index < 0 || Index > int(m_Children.GetCount())) {
    // Keep the node from leaking when it was made for this call.
    if (pChild->m_nRefs == 0) delete pChild;
    return nullptr;
  }
  m_Children.InsertAt(uint32_t(Index), pChild);
  pChild->AddRef();
  return pChild;
}

void Datum::SetChild(int nIndex, Datum* pChild) {
  ScriptLockGuard guard(&TheLock());
  int Index = nIndex;
  QEB_DATUM_CHECK((0 <= Index) && (Index < int(m_Children.GetCount())), "(Pos >= m_Head) && (Pos < m_Tail)");
  if (Index < 0 || Index >= int(m_Children.GetCount()) || !pChild) return;
  // Referenced before the old child is released: if both are the same node with a count of 1, it
  // goes 1, 2, 1 and survives, where the reverse order would destroy it. A null pChild has already
  // returned, leaving the slot as it was.
  pChild->AddRef();
  Datum* old = m_Children.m_Head[Index];
  m_Children.m_Head[Index] = pChild;
  if (old) old->Release();
}

// Matches by address and replaces the first occurrence only. Nothing happens if pOld is not a
// child or the replacement is null.
void Datum::ReplaceChild(Datum* pOld, Datum* pReplacement) {
  ScriptLockGuard guard(&TheLock());
  for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
    if (m_Children.m_Head[i] == pOld) {
      SetChild(int(i), pReplacement);
      return;
    }
  }
}

void Datum::RemoveChild(int nIndex) {
  ScriptLockGuard guard(&TheLock());
  int Index = nIndex;
  QEB_DATUM_CHECK((0 <= Index) && (Index < int(m_Children.GetCount())), "(Pos >= m_Head) && (Pos < m_Tail)");
  if (Index < 0 || Index >= int(m_Children.GetCount())) return;
  Datum* child = m_Children.m_Head[Index];
  // Taken out of the list before the release, which may destroy the child.
  m_Children.RemoveOrdered(uint32_t(Index));
  if (child) child->Release();
}

void Datum::RemoveChild(const char* pszName) {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  // The search leaves the iterator one past the hit: a match at index 2 gives it = 3, so index 2
  // is removed. Later children of the same name stay.
  if (FindChildImpl(pszName, it)) RemoveChild(int(it - 1));
}

void Datum::RemoveChild(const Token& name) {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  if (FindChildImpl(name, it)) RemoveChild(int(it - 1));
}

void Datum::RemoveChild(Datum* pChild) {
  ScriptLockGuard guard(&TheLock());
  for (uint32_t i = 0; i < m_Children.GetCount(); ++i) {
    if (m_Children.m_Head[i] == pChild) {
      RemoveChild(int(i));
      return;
    }
  }
}

void Datum::RemoveAllChildren() {
  ScriptLockGuard guard(&TheLock());
  ReleaseChildren();
}

// Unlike RemoveAllChildren, this also gives up the array, so the capacity returns to zero.
void Datum::ClearChildren() {
  ScriptLockGuard guard(&TheLock());
  ReleaseChildren();
  m_Children.Free();
}

// The iterator is the index at which to resume. For children a, b, a and the name a, successive
// calls from 0 hit index 0 (iterator 1), then index 2 (iterator 3), then return null. A null name
// is searched as an empty one.
Datum* Datum::FindChildImpl(const char* pszName, uint32_t& uIterator) const {
  if (!pszName) pszName = "";
  uint32_t h = Token::CalcHash(pszName);
  uint32_t count = m_Children.GetCount();
  for (;;) {
    uint32_t i = uIterator;
    if (i >= count) return nullptr;
    uIterator = i + 1;
    Datum* c = m_Children.m_Head[i];
    // The cheap hash test spares most text comparisons; the text still decides, as different names
    // can share a hash.
    if (c->m_Name.GetHash() == h && QebStricmp(pszName, c->m_Name.GetText()) == 0) return c;
  }
}

Datum* Datum::FindChildImpl(const Token& name, uint32_t& uIterator) const {
  uint32_t count = m_Children.GetCount();
  for (;;) {
    uint32_t i = uIterator;
    if (i >= count) return nullptr;
    uIterator = i + 1;
    Datum* c = m_Children.m_Head[i];
    if (c->m_Name == name) return c;
  }
}

Datum* Datum::FindChild(const char* pszName, int* pIterator) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  // Other negative values turn into very large indexes and so find nothing.
  if (pIterator && *pIterator != -1) it = uint32_t(*pIterator);
  Datum* r = FindChildImpl(pszName, it);
  if (pIterator) *pIterator = int(it);
  return r;
}

Datum* Datum::FindChild(const char* pszName, uint32_t* pIterator) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  if (pIterator && *pIterator != 0xFFFFFFFFu) it = *pIterator;
  Datum* r = FindChildImpl(pszName, it);
  if (pIterator) *pIterator = it;
  return r;
}

// A literal nullptr would fit the int and uint32_t pointer overloads equally well; this exact
// match settles the call.
Datum* Datum::FindChild(const char* pszName, std::nullptr_t) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  return FindChildImpl(pszName, it);
}

Datum* Datum::FindChild(const Token& name, int* pIterator) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  if (pIterator && *pIterator != -1) it = uint32_t(*pIterator);
  Datum* r = FindChildImpl(name, it);
  if (pIterator) *pIterator = int(it);
  return r;
}

Datum* Datum::FindChild(const Token& name, uint32_t* pIterator) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  if (pIterator && *pIterator != 0xFFFFFFFFu) it = *pIterator;
  Datum* r = FindChildImpl(name, it);
  if (pIterator) *pIterator = it;
  return r;
}

Datum* Datum::FindChild(const Token& name, std::nullptr_t) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  return FindChildImpl(name, it);
}

// The assertion does not change the result: if it returns or is compiled out, the caller still
// receives null for a missing child.
#define QEB_DATUM_GET_CHILD(expr)   \
  Datum* Child = (expr);            \
  QEB_ASSERT(Child != 0);           \
  return Child

Datum* Datum::GetChild(const char* pszName, int* pIterator) const { QEB_DATUM_GET_CHILD(FindChild(pszName, pIterator)); }
Datum* Datum::GetChild(const char* pszName, uint32_t* pIterator) const {
  QEB_DATUM_GET_CHILD(FindChild(pszName, pIterator));
}
Datum* Datum::GetChild(const char* pszName, std::nullptr_t) const { QEB_DATUM_GET_CHILD(FindChild(pszName, nullptr)); }
Datum* Datum::GetChild(const Token& name, int* pIterator) const { QEB_DATUM_GET_CHILD(FindChild(name, pIterator)); }
Datum* Datum::GetChild(const Token& name, uint32_t* pIterator) const { QEB_DATUM_GET_CHILD(FindChild(name, pIterator)); }
Datum* Datum::GetChild(const Token& name, std::nullptr_t) const { QEB_DATUM_GET_CHILD(FindChild(name, nullptr)); }

#undef QEB_DATUM_GET_CHILD

int Datum::FindIndex(const char* pszName) const {
  ScriptLockGuard guard(&TheLock());
  uint32_t it = 0;
  return FindChildImpl(pszName, it) ? int(it - 1) : -1;
}

// Takes one segment per round and follows the first child that matches it, without backtracking:
// for "a.b" with two children named a, a b found only under the second gives null. An empty
// segment, as in "a..b", looks for a child with an empty name.
const Datum* Datum::FindPath(const char* pszPath) const {
  const Datum* node = this;
  if (!pszPath) return node;
  const char* p = pszPath;
  if (!*p) return node;
  for (;;) {
    const char* end = p;
    while (*end && *end != '.') ++end;
    uint32_t n = uint32_t(end - p);
    uint32_t h = Token::CalcHash(p, n);
    const Datum* next = nullptr;
    for (Datum** c = node->m_Children.m_Head; c != node->m_Children.m_Tail; ++c) {
      const Token& name = (*c)->m_Name;
      // Equal over n characters and of exactly that length.
      if (name.GetHash() == h && name.GetLength() == n && QebStrnicmp(p, name.GetText(), n) == 0) {
        next = *c;
        break;
      }
    }
    if (!next) return nullptr;
    node = next;
    if (*end != '.') return node;
    p = end + 1;
    if (!*p) return node;  // a path ending in "." stops before the dot
  }
}

const Datum* Datum::Find(const char* pszPath) const {
  ScriptLockGuard guard(&TheLock());
  return FindPath(pszPath);
}

Datum* Datum::Find(const char* pszPath) {
  ScriptLockGuard guard(&TheLock());
  return const_cast<Datum*>(FindPath(pszPath));
}

// Walks like FindPath but appends a node for each missing segment: "a.b.c" with only a present
// adds b under a and c under b. It never returns null, and a null or empty path gives this node.
Datum* Datum::FindOrCreate(const char* pszPath) {
  ScriptLockGuard guard(&TheLock());
  Datum* node = this;
  if (!pszPath || !*pszPath) return node;
  const char* p = pszPath;
  for (;;) {
    const char* end = p;
    while (*end && *end != '.') ++end;
    uint32_t n = uint32_t(end - p);
    uint32_t h = Token::CalcHash(p, n);
    Datum* next = nullptr;
    for (Datum** c = node->m_Children.m_Head; c != node->m_Children.m_Tail; ++c) {
      const Token& name = (*c)->m_Name;
      if (name.GetHash() == h && name.GetLength() == n && QebStrnicmp(p, name.GetText(), n) == 0) {
        next = *c;
        break;
      }
    }
    if (!next) {
      next = new Datum();
      // The length is passed because the segment ends at a dot inside the path, not at a
      // terminator.
      next->m_Name.Set(kToken_Text, p, n);
      node->AddChild(next);
    }
    node = next;
    if (*end != '.') return node;
    p = end + 1;
    if (!*p) return node;
  }
}

Datum* Datum::FindOrCreate(const char* pszPath, const char* pszText) {
  ScriptLockGuard guard(&TheLock());
  // An empty path yields this node, so its own value is then overwritten.
  Datum* d = FindOrCreate(pszPath);
  d->SetValueText(pszText);
  return d;
}

Datum* Datum::FindOrCreate(const char* pszPath, const Token& value) {
  ScriptLockGuard guard(&TheLock());
  Datum* d = FindOrCreate(pszPath);
  d->SetValue(value);
  return d;
}

void Datum::SortChildrenByName() {
  ScriptLockGuard guard(&TheLock());
  // std::sort is not stable, so children with equal names may change their relative order.
  std::sort(m_Children.m_Head, m_Children.m_Tail,
            [](const Datum* a, const Datum* b) { return Token::CompareNames(a->m_Name, b->m_Name) < 0; });
}

void Datum::SortChildrenByTag() {
  ScriptLockGuard guard(&TheLock());
  std::sort(m_Children.m_Head, m_Children.m_Tail, [](const Datum* a, const Datum* b) {
    // Compared as signed numbers, so a tag set to -1 comes before 0 and not after every positive
    // one.
    return int32_t(a->m_uTag) < int32_t(b->m_uTag);
  });
}

// Binary search that requires the children to be ordered by hash as an unsigned number, then by
// name ignoring case; adding, moving or renaming a child can break that order. uHash must be the
// hash of pszName. Among equal names it returns whichever one it meets, not necessarily the first.
// With no children hi starts at -1 and the result is -1.
int Datum::FindSortedIndex(const char* pszName, uint32_t uHash) const {
  ScriptLockGuard guard(&TheLock());
  if (!pszName) return -1;
  int lo = 0, hi = int(m_Children.GetCount()) - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    const Token& name = m_Children.m_Head[mid]->m_Name;
    uint32_t h = name.GetHash();
    int cmp = (uHash != h) ? (uHash < h ? -1 : 1) : QebStricmp(pszName, name.GetText());
    if (cmp == 0) return mid;
    if (cmp < 0)
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  return -1;
}

Datum* Datum::FindSorted(const char* pszName) const {
  ScriptLockGuard guard(&TheLock());
  // The outer guard keeps the list unchanged between finding the index and reading the slot.
  int i = FindSortedIndex(pszName, Token::CalcHash(pszName));
  return i < 0 ? nullptr : m_Children.m_Head[i];
}

Datum* Datum::FindSorted(const Token& name) const {
  ScriptLockGuard guard(&TheLock());
  int i = FindSortedIndex(name.GetText(), name.GetHash());
  return i < 0 ? nullptr : m_Children.m_Head[i];
}

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

Token Datum::GetName() const {
  ScriptLockGuard guard(&TheLock());
  // Returned by value, so the caller has a Token of its own once the lock is released.
  return m_Name;
}
const char* Datum::GetNameText() const {
  ScriptLockGuard guard(&TheLock());
  // The pointer outlives the lock but belongs to the node's token: it must not be used after the
  // name is replaced or the node destroyed. Where another thread may do that, use GetName.
  return m_Name.GetText();
}
uint32_t Datum::GetNameHash() const {
  ScriptLockGuard guard(&TheLock());
  return m_Name.GetHash();
}
uint32_t Datum::GetNameLength() const {
  ScriptLockGuard guard(&TheLock());
  return m_Name.GetLength();
}
Token Datum::GetValue() const {
  ScriptLockGuard guard(&TheLock());
  return m_Value;
}
const char* Datum::GetValueText() const {
  ScriptLockGuard guard(&TheLock());
  return m_Value.GetText();
}
uint32_t Datum::GetValueLength() const {
  ScriptLockGuard guard(&TheLock());
  return m_Value.GetLength();
}
Token Datum::GetSource() const {
  ScriptLockGuard guard(&TheLock());
  return m_Source;
}
const char* Datum::GetSourceText() const {
  ScriptLockGuard guard(&TheLock());
  return m_Source.GetText();
}
int32_t Datum::GetLine() const {
  ScriptLockGuard guard(&TheLock());
  return m_nLine;
}

void Datum::SetName(const char* pszName) {
  ScriptLockGuard guard(&TheLock());
  m_Name.Set(kToken_Text, pszName);
}
void Datum::SetName(const char* pszName, uint32_t nLength) {
  ScriptLockGuard guard(&TheLock());
  m_Name.Set(kToken_Text, pszName, nLength);
}
void Datum::SetName(const Token& name) {
  ScriptLockGuard guard(&TheLock());
  m_Name = name;
}
void Datum::SetValueText(const char* pszText) {
  ScriptLockGuard guard(&TheLock());
  m_Value.Set(kToken_Text, pszText);
}
void Datum::SetValueText(const char* pszText, uint32_t nLength) {
  ScriptLockGuard guard(&TheLock());
  m_Value.Set(kToken_Text, pszText, nLength);
}
void Datum::SetValue(const Token& value) {
  ScriptLockGuard guard(&TheLock());
  m_Value = value;
}
void Datum::SetSource(const Token& source) {
  ScriptLockGuard guard(&TheLock());
  m_Source = source;
}
void Datum::SetLine(int32_t nLine) {
  ScriptLockGuard guard(&TheLock());
  m_nLine = nLine;
}

uint8_t Datum::GetTagUint8() const {
  ScriptLockGuard guard(&TheLock());
  // Keeps the low 8 bits: a tag set to 300 (0x12C) reads as 0x2C, which is 44.
  return uint8_t(m_uTag);
}
int32_t Datum::GetTagInt32() const {
  ScriptLockGuard guard(&TheLock());
  return int32_t(m_uTag);
}
float Datum::GetTagFloat() const {
  ScriptLockGuard guard(&TheLock());
  float f;
  // Reinterprets the bits without converting the number. The node does not record which type was
  // stored, so a tag must be read as it was set: 1.0f read through GetTagInt32 gives 1065353216.
  std::memcpy(&f, &m_uTag, sizeof(f));
  return f;
}
void Datum::SetTag(uint8_t uTag) {
  ScriptLockGuard guard(&TheLock());
  // Writes the whole word, so the upper 24 bits of an earlier tag are cleared.
  m_uTag = uTag;
}
void Datum::SetTag(int32_t nTag) {
  ScriptLockGuard guard(&TheLock());
  m_uTag = uint32_t(nTag);
}
void Datum::SetTag(float fTag) {
  ScriptLockGuard guard(&TheLock());
  std::memcpy(&m_uTag, &fTag, sizeof(fTag));
}

}  // namespace QebScript
