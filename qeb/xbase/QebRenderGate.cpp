/*
 * Runs the gate on two process-wide atomics, a closed flag and a count of renders, without a
 * mutex. Entering and leaving move the count, while the closer sets the flag and polls until the
 * count is zero.
 */
#include "qeb/xbase/QebRenderGate.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<bool> s_bRenderGateClosed{false};
std::atomic<uint32_t> s_uRendersInProgress{0};

}  // namespace

HRESULT QebRenderGate::Enter() {
  s_uRendersInProgress.fetch_add(1);
  if (s_bRenderGateClosed.load()) {
    // Takes back the count of the refused render, or the closer would wait for a render that never
    // started.
    s_uRendersInProgress.fetch_sub(1);
    return E_FAIL;
  }
  return S_OK;
}

void QebRenderGate::Leave() {
  uint32_t uCount = s_uRendersInProgress.load();
  // Never below zero, whatever an unmatched Leave does.
  while (uCount != 0 && !s_uRendersInProgress.compare_exchange_weak(uCount, uCount - 1)) {
  }
}

bool QebRenderGate::IsIdle() { return s_bRenderGateClosed.load() && s_uRendersInProgress.load() == 0; }

bool QebRenderGate::IsClosed() { return s_bRenderGateClosed.load(); }

uint32_t QebRenderGate::GetRendersInProgress() { return s_uRendersInProgress.load(); }

void QebRenderGate::Close() { s_bRenderGateClosed.store(true); }

bool QebRenderGate::CloseAndWait(uint32_t uTimeoutMs) {
  Close();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(uTimeoutMs);
  while (!IsIdle()) {
    // On a timeout the gate stays closed. A timeout of 0 checks once without sleeping.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void QebRenderGate::Open() { s_bRenderGateClosed.store(false); }
