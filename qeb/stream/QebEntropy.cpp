/*
 * Collects timing samples in a shared pool and draws random bytes from it. Samples arrive through
 * Sink or the feeding functions, which fold them in at a moving index. A draw stirs and mixes the
 * pool, copies bytes out, then XORs in bytes from the system source. One recursive lock guards the
 * pool state, while the system source is an atomic pointer used outside that lock.
 */
#include "qeb/stream/QebEntropy.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTigerHash.h"

namespace {

struct Pool {
  // Recursive because a draw holds it while QebStirEntropy feeds samples back through Sink into
  // QebAddEntropy, which locks again on the same thread.
  std::recursive_mutex lock;
  uint8_t bytes[kEntropyPoolSize] = {};
  uint32_t uIndex = 0;
  uint8_t uAccumulator = 0;
  uint32_t uBitCount = 0;
  uint32_t uByteCount = 0;
};

Pool& ThePool() {
  static Pool* p = new Pool();  // never destroyed: samples may arrive at exit
  return *p;
}

bool SystemRandom(void* pDest, uint32_t nCount) {
  auto* p = static_cast<uint8_t*>(pDest);
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // advances by what arrived and retries on EINTR.
  while (nCount) {
    ssize_t n = ::getrandom(p, nCount, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    nCount -= uint32_t(n);
  }
  return true;
}

std::atomic<QebEntropySystemSource> s_pfnSystemSource{&SystemRandom};

void AddSampleLocked(Pool& pool, uint8_t b) {
  // Only bytes whose two lowest bits differ contribute, with their lowest bit.
  if (((b ^ (b >> 1)) & 1u) == 0) return;
  // Samples 01 and 02 append a 1 and a 0, while 00 and 03 were dropped above. Eight shifts push
  // out all older bits, so the accumulator needs no clearing.
  pool.uAccumulator = uint8_t((pool.uAccumulator << 1) | (b & 1u));
  if (++pool.uBitCount == 8) {
    pool.bytes[pool.uIndex] ^= pool.uAccumulator;
    pool.uIndex = (pool.uIndex + 1) % kEntropyPoolSize;
    ++pool.uByteCount;
    pool.uBitCount = 0;
  }
}

void Sink(const void* pData, uint32_t uSize) { QebAddEntropy(pData, uSize); }

// Mixes the whole pool: every 24-byte slice in order is XORed with the Tiger
// digest of the pool as it stands (the last slice takes 16 bytes).
void MixLocked(Pool& pool) {
  // Each digest covers the slices already changed in this pass, so the order matters. 170 full
  // slices reach offset 4080.
  for (uint32_t offset = 0; offset < kEntropyPoolSize; offset += 24) {
    XTigerHash hash;
    hash.Update(pool.bytes, kEntropyPoolSize);
    const uint8_t* digest = hash.Finalise();
    const uint32_t n = (kEntropyPoolSize - offset) < 24 ? (kEntropyPoolSize - offset) : 24;
    for (uint32_t i = 0; i < n; ++i) pool.bytes[offset + i] ^= digest[i];
  }
}

const bool s_bRegistered = (QebSetEntropySink(&Sink), true);

}  // namespace

// A draw may run from another file's static initialiser before s_bRegistered is set, so draws call
// this as well.
void QebRegisterEntropyPool() {
  static const bool s_bOnce = (QebSetEntropySink(&Sink), true);
  (void)s_bOnce;
  (void)s_bRegistered;
}

void QebAddEntropy(const void* pBytes, uint32_t nCount) {
  if (!pBytes) return;
  Pool& pool = ThePool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock);
  const auto* p = static_cast<const uint8_t*>(pBytes);
  for (uint32_t i = 0; i < nCount; ++i) AddSampleLocked(pool, p[i]);
}

void QebAddEntropySample(uint8_t uSample) {
  Pool& pool = ThePool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock);
  AddSampleLocked(pool, uSample);
}

void QebAddEntropyByte(uint8_t uByte) {
  Pool& pool = ThePool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock);
  pool.bytes[pool.uIndex] ^= uByte;
  pool.uIndex = (pool.uIndex + 1) % kEntropyPoolSize;
}

uint32_t QebGetEntropyByteCount() {
  Pool& pool = ThePool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock);
  return pool.uByteCount;
}

HRESULT QebGetEntropyBytes(void* pDest, uint32_t nCount) {
  if (!pDest) return nCount ? E_POINTER : S_OK;
  QebRegisterEntropyPool();
  auto* out = static_cast<uint8_t*>(pDest);
  Pool& pool = ThePool();
  {
    std::lock_guard<std::recursive_mutex> guard(pool.lock);
    // The count does not limit a draw; it stops at zero instead of wrapping, so 10 counted bytes
    // less a draw of 32 leave 0.
    pool.uByteCount = pool.uByteCount > nCount ? pool.uByteCount - nCount : 0;
    uint32_t owed = nCount;
    uint8_t* dst = out;
    // Each pass stirs and mixes again, so a request for 5000 bytes takes 4096 from one pool state
    // and 904 from the next.
    while (owed) {
      QebStirEntropy();  // its samples come back through the sink, under this lock
      MixLocked(pool);
      const uint32_t n = owed < kEntropyPoolSize ? owed : kEntropyPoolSize;
      std::memcpy(dst, pool.bytes, n);
      dst += n;
      owed -= n;
    }
  }
  // The pool's bytes alone never make a key: XOR the system's random bytes in.
  uint8_t system[256];
  uint32_t done = 0;
  const QebEntropySystemSource pfnSource = s_pfnSystemSource.load();
  while (done < nCount) {
    const uint32_t n = (nCount - done) < sizeof(system) ? (nCount - done) : uint32_t(sizeof(system));
    if (!pfnSource(system, n)) {
      // Clears the whole request, including parts already combined, so a failed draw leaves no
      // pool bytes with the caller.
      std::memset(out, 0, nCount);
      std::memset(system, 0, sizeof(system));
      return E_FAIL;
    }
    for (uint32_t i = 0; i < n; ++i) out[done + i] ^= system[i];
    done += n;
  }
  std::memset(system, 0, sizeof(system));
  return S_OK;
}

void QebSetEntropySystemSourceForTesting(QebEntropySystemSource pfnSource) {
  s_pfnSystemSource.store(pfnSource ? pfnSource : &SystemRandom);
}

void QebGetEntropyPoolForTesting(uint8_t* pPool, uint32_t* puIndex, uint32_t* puBitCount) {
  Pool& pool = ThePool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock);
  if (pPool) std::memcpy(pPool, pool.bytes, kEntropyPoolSize);
  if (puIndex) *puIndex = pool.uIndex;
  if (puBitCount) *puBitCount = pool.uBitCount;
}

void QebResetEntropyPoolForTesting() {
  Pool& pool = ThePool();
  std::lock_guard<std::recursive_mutex> guard(pool.lock);
  std::memset(pool.bytes, 0, sizeof(pool.bytes));
  pool.uIndex = 0;
  pool.uAccumulator = 0;
  pool.uBitCount = 0;
  pool.uByteCount = 0;
}
