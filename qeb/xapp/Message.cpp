#include "qeb/xapp/Message.h"

#include "qeb/xapp/MessagePool.h"
#include "qeb/xbase/QebAssert.h"

void* Message::operator new(size_t uSize) {
  MessagePool* pPool = MessagePool::GetInstance();
  QEB_ASSERT(pPool && "messages come from the task manager's message pool");
  if (!pPool) {
    // No task manager: a pool of its own, never the registered one. Each
    // message counts as a frame of its own, so the ring wraps freely and a
    // message stays intact until a full ring of later messages was made.
    static MessagePool* s_pFallback = [] {
      auto* p = new MessagePool(false);
      p->Init(MessagePool::kDefaultCapacity);
      return p;
    }();
    s_pFallback->ResetFrame();
    pPool = s_pFallback;
  }
  return pPool->Alloc(static_cast<uint32_t>(uSize));
}
