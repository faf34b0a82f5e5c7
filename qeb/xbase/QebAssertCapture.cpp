/*
 * Keeps a stack of live captures linked through m_pOuter and routes assertion reports to the top
 * one. The global lock guards the stack, each capture's own lock guards its records, and Hook
 * takes them in that order. Nested captures must be destroyed innermost first, since each
 * destructor puts back the outer pointer and hook it saved.
 */
#include "qeb/xbase/QebAssertCapture.h"

#include <cstring>

namespace {

std::mutex g_CaptureLock;
QebAssertCapture* g_pCurrentCapture = nullptr;

}  // namespace

QebAssertCapture::QebAssertCapture() {
  std::lock_guard<std::mutex> guard(g_CaptureLock);
  m_pOuter = g_pCurrentCapture;
  g_pCurrentCapture = this;
  m_pfnPrevious = QebSetAssertHook(&QebAssertCapture::Hook);
}

QebAssertCapture::~QebAssertCapture() {
  // Waits for a Hook call in progress, which holds this lock while it writes to the capture's
  // records.
  std::lock_guard<std::mutex> guard(g_CaptureLock);
  g_pCurrentCapture = m_pOuter;
  QebSetAssertHook(m_pfnPrevious);
}

void QebAssertCapture::Hook(const char* pszReport, const char* pszFile, int32_t iLine, const char* pszExpression) {
  std::lock_guard<std::mutex> guard(g_CaptureLock);
  QebAssertCapture* pCapture = g_pCurrentCapture;
  if (!pCapture) return;
  std::lock_guard<std::mutex> inner(pCapture->m_Lock);
  pCapture->m_Records.push_back(QebAssertRecord{pszReport, pszFile, iLine, pszExpression});
}

uint32_t QebAssertCapture::Count() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return static_cast<uint32_t>(m_Records.size());
}

std::vector<QebAssertRecord> QebAssertCapture::Records() const {
  std::lock_guard<std::mutex> guard(m_Lock);
  return m_Records;
}

bool QebAssertCapture::HasExpression(const char* pszText) const {
  std::lock_guard<std::mutex> guard(m_Lock);
  for (const QebAssertRecord& record : m_Records)
    if (record.strExpression.find(pszText) != std::string::npos) return true;
  return false;
}

void QebAssertCapture::Clear() {
  std::lock_guard<std::mutex> guard(m_Lock);
  m_Records.clear();
}
