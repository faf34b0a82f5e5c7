// A fixed-capacity pool whose active elements form one list in allocation
// order. Elements are addressed by index so that the order of a match's
// damage never depends on where memory happened to be. The capacity is
// allocated once (Create) and never grows: a full pool refuses.
#pragma once

#include <cstdint>
#include <vector>

template <typename T>
class WS_DoubleLinkedList {
 public:
  static constexpr uint32_t kNil = 0xFFFFFFFFu;

  // Allocates the elements, each with its default values.
  void Create(uint32_t uMaxElements) {
    m_List.assign(uMaxElements, T());
    m_Links.assign(uMaxElements, Link());
    m_MaxElements = uMaxElements;
    LinkFreeList();
  }
  void Destroy() {
    m_List.clear();
    m_List.shrink_to_fit();
    m_Links.clear();
    m_Links.shrink_to_fit();
    m_MaxElements = 0;
    m_pFreeHead = m_pHead = m_pTail = m_pCursor = kNil;
    m_ActiveCount = 0;
    m_bChanged = 1;
  }
  bool IsCreated() const { return m_MaxElements != 0; }
  // Every element free, in array order; the active list empty.
  void LinkFreeList() {
    for (uint32_t i = 0; i < m_MaxElements; ++i) {
      m_Links[i].uNext = i + 1 < m_MaxElements ? i + 1 : kNil;
      m_Links[i].uPrevious = kNil;
    }
    m_pFreeHead = m_MaxElements > 0 ? 0 : kNil;
    m_pHead = m_pTail = m_pCursor = kNil;
    m_ActiveCount = 0;
    m_bChanged = 1;
  }
  // Appends a free element after the tail; kNil when the pool is full.
  uint32_t Allocate() {
    const uint32_t u = m_pFreeHead;
    if (u == kNil) return kNil;
    m_pFreeHead = m_Links[u].uNext;
    m_Links[u].uPrevious = m_pTail;
    m_Links[u].uNext = kNil;
    if (m_pTail != kNil) m_Links[m_pTail].uNext = u;
    else m_pHead = u;
    m_pTail = u;
    if (m_pCursor == kNil) m_pCursor = u;
    ++m_ActiveCount;
    m_bChanged = 1;
    return u;
  }
  // Unlinks an active element and puts it first on the free list.
  void Release(uint32_t u) {
    if (u >= m_MaxElements || m_ActiveCount == 0) return;
    const Link link = m_Links[u];
    if (link.uPrevious != kNil) m_Links[link.uPrevious].uNext = link.uNext;
    else m_pHead = link.uNext;
    if (link.uNext != kNil) m_Links[link.uNext].uPrevious = link.uPrevious;
    else m_pTail = link.uPrevious;
    if (m_pCursor == u) m_pCursor = link.uNext;
    m_Links[u].uNext = m_pFreeHead;
    m_Links[u].uPrevious = kNil;
    m_pFreeHead = u;
    --m_ActiveCount;
    m_bChanged = 1;
  }
  void ReleaseAll() {
    while (m_pHead != kNil) Release(m_pHead);
    m_pHead = m_pTail = m_pCursor = kNil;
  }

  T& operator[](uint32_t u) { return m_List[u]; }
  const T& operator[](uint32_t u) const { return m_List[u]; }
  // The element's index when it belongs to this pool, else kNil.
  uint32_t IndexOf(const T* p) const {
    if (p == nullptr || m_List.empty() || p < m_List.data() || p >= m_List.data() + m_MaxElements) return kNil;
    return static_cast<uint32_t>(p - m_List.data());
  }
  uint32_t Next(uint32_t u) const { return m_Links[u].uNext; }
  uint32_t Head() const { return m_pHead; }
  uint32_t Tail() const { return m_pTail; }
  uint32_t Cursor() const { return m_pCursor; }
  void SetCursor(uint32_t u) { m_pCursor = u; }
  bool IsChanged() const { return m_bChanged != 0; }
  void SetChanged(bool b) { m_bChanged = b ? 1 : 0; }
  uint32_t GetActiveCount() const { return m_ActiveCount; }
  uint32_t GetMaxElements() const { return m_MaxElements; }

 private:
  struct Link {
    uint32_t uNext = kNil;
    uint32_t uPrevious = kNil;
  };
  std::vector<T> m_List;
  std::vector<Link> m_Links;
  uint32_t m_pFreeHead = kNil;
  uint32_t m_pHead = kNil;
  uint32_t m_pTail = kNil;
  uint32_t m_pCursor = kNil;
  uint8_t m_bChanged = 0;
  uint32_t m_ActiveCount = 0;
  uint32_t m_MaxElements = 0;
};
