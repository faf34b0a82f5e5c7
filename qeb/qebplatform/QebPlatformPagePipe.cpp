#include "qeb/qebplatform/QebPlatformPagePipe.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

// The spin lock: a busy exchange, never held across a call into other code.
class PagePipe::Lock {
 public:
  explicit Lock(std::atomic<uint32_t>& word) : m_Word(word) {
    // Spin on a plain read so waiting threads do not fight over the cache
    // line, and give the core away when the holder was descheduled.
    while (m_Word.exchange(1, std::memory_order_acquire) == 1)
      while (m_Word.load(std::memory_order_relaxed) == 1) std::this_thread::yield();
  }
  ~Lock() { m_Word.store(0, std::memory_order_release); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  std::atomic<uint32_t>& m_Word;
};

PagePipe::~PagePipe() {
  Drain();
  std::free(m_pBegin);
}

void PagePipe::Grow() {
  const uint32_t uOld = m_Limit;
  const uint32_t uNew = uOld + kGrowSlots;
  DataPageImpl** pRing = static_cast<DataPageImpl**>(std::realloc(m_pBegin, uNew * sizeof(DataPageImpl*)));
  if (pRing == nullptr) std::abort();  // out of memory: nothing sane to do with the pages
  m_pBegin = pRing;
  m_Limit = uNew;
  if (uOld == 0) {
    std::memset(m_pBegin, 0, uNew * sizeof(DataPageImpl*));
    m_Head = m_Tail = 0;
    return;
  }
  // The ring was full (head == tail): the run from head to the old end
  // moves up by the growth, and the freed slots open at the tail.
  std::memmove(m_pBegin + m_Head + kGrowSlots, m_pBegin + m_Head, (uOld - m_Head) * sizeof(DataPageImpl*));
  m_Head += kGrowSlots;
  if (m_Head == m_Limit) m_Head = 0;
  std::memset(m_pBegin + m_Tail, 0, kGrowSlots * sizeof(DataPageImpl*));
}

void PagePipe::Push(ImplPtr<DataPageImpl>& DataPage) {
  if (!DataPage) {
    QEB_ASSERT(DataPage != 0);
    return;
  }
  QEB_ASSERT(DataPage->GetRefs() == 1 && "(*DataPage)->GetRefs() == 1");
  DataPageImpl* pPage = DataPage.Detach();
  const Lock lock(m_Lock);
  if (m_pBegin == nullptr || m_pBegin[m_Tail] != nullptr) Grow();
  m_pBegin[m_Tail] = pPage;
  if (++m_Tail == m_Limit) m_Tail = 0;
}

bool PagePipe::Pop(ImplPtr<DataPageImpl>& DataPage) {
  DataPageImpl* pPage = nullptr;
  {
    const Lock lock(m_Lock);
    if (m_pBegin != nullptr && m_pBegin[m_Head] != nullptr) {
      pPage = m_pBegin[m_Head];
      m_pBegin[m_Head] = nullptr;
      if (++m_Head == m_Limit) m_Head = 0;
    }
  }
  DataPage = ImplPtr<DataPageImpl>::Adopt(pPage);
  if (pPage == nullptr) return false;
  QEB_ASSERT(DataPage->GetRefs() == 1 && "(*DataPage)->GetRefs() == 1");
  return true;
}

uint32_t PagePipe::Drain() {
  uint32_t uCount = 0;
  ImplPtr<DataPageImpl> page;
  while (Pop(page)) ++uCount;
  return uCount;
}

bool PagePipe::IsEmpty() const {
  const Lock lock(m_Lock);
  return m_pBegin == nullptr || m_pBegin[m_Head] == nullptr;
}

uint32_t PagePipe::GetCapacity() const {
  const Lock lock(m_Lock);
  return m_Limit;
}

}  // namespace QebPlatform
