#include "qeb/qebscript/ScriptLock.h"

#include "qeb/xbase/QebAssert.h"

namespace QebScript {

ScriptLockGuard::ScriptLockGuard(ScriptLock* pAsync) noexcept : m_pAsync(pAsync) {
  QEB_ASSERT(pAsync);
  if (m_pAsync) m_pAsync->Enter();
}

ScriptLockGuard::~ScriptLockGuard() {
  if (m_pAsync) m_pAsync->Leave();
}

}  // namespace QebScript
