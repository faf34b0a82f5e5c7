// The fixed instance pool of one resource kind. Every instance is built when
// the pool is sized (once, at start-up); taking and giving back an instance
// is a pop and a push on the free stack, the most recently freed first.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XResourceInstance.h"

class IXResourcePool {
 public:
  virtual ~IXResourcePool() = default;
  // Rebuilds the pool with this many instances (at most 65,535): E_FAIL,
  // reported, while any instance is in use; the pool is then unchanged.
  virtual HRESULT SetMaxInstances(uint32_t uCount) = 0;
  virtual uint16_t GetMaxInstances() const = 0;
  virtual uint16_t GetNumFreeInstances() const = 0;
  uint16_t GetNumAllocatedInstances() const {
    return static_cast<uint16_t>(GetMaxInstances() - GetNumFreeInstances());
  }
  // Pops the next free instance; null when none is free.
  virtual XResourceInstance* TakeInstance() = 0;
  // Pushes the instance's pool index back.
  virtual void GiveBack(XResourceInstance* pInstance) = 0;
  // The instance at a pool index, or null past the end.
  virtual XResourceInstance* GetInstance(uint32_t uIndex) const = 0;
};

template <class TInstance>
class XResourcePool final : public IXResourcePool {
 public:
  HRESULT SetMaxInstances(uint32_t uCount) override {
    if (m_uSize != m_uAvailable) {
      QEB_ASSERT(false);
      return E_FAIL;
    }
    if (uCount > 0xFFFF) uCount = 0xFFFF;
    m_pInstances.reset();
    m_pFree.reset();
    m_uSize = m_uAvailable = static_cast<uint16_t>(uCount);
    if (uCount == 0) return 0;
    m_pInstances = std::make_unique<TInstance[]>(uCount);
    m_pFree = std::make_unique<uint16_t[]>(uCount);
    for (uint32_t i = 0; i < uCount; ++i) {
      m_pInstances[i].SetPoolIndex(static_cast<uint16_t>(i));
      m_pFree[i] = static_cast<uint16_t>(i);
    }
    return 0;
  }
  uint16_t GetMaxInstances() const override { return m_uSize; }
  uint16_t GetNumFreeInstances() const override { return m_uAvailable; }
  XResourceInstance* TakeInstance() override {
    if (m_uAvailable == 0) return nullptr;
    return &m_pInstances[m_pFree[--m_uAvailable]];
  }
  void GiveBack(XResourceInstance* pInstance) override {
    if (!pInstance || m_uAvailable >= m_uSize) {
      QEB_ASSERT(false);
      return;
    }
    m_pFree[m_uAvailable++] = pInstance->GetPoolIndex();
  }
  XResourceInstance* GetInstance(uint32_t uIndex) const override {
    return uIndex < m_uSize ? &m_pInstances[uIndex] : nullptr;
  }

 private:
  std::unique_ptr<TInstance[]> m_pInstances;
  std::unique_ptr<uint16_t[]> m_pFree;
  uint16_t m_uSize = 0;
  uint16_t m_uAvailable = 0;
};

// The pool statics of a descriptor kind, one pool per instance class: a kind's
// descriptor class derives from XResourceKindPool<its instance, its kind>.
// GetPool and RegisterPool are defined where the instance class is complete:
// the kind's source file instantiates the template
// ("template class XResourceKindPool<...>;") and its header declares it
// extern, so that callers need only a declaration of the instance class.
template <class TInstance, int32_t kKind>
class XResourceKindPool {
 public:
  // The kind's pool, made empty on first use.
  static IXResourcePool& GetPool();
  // Hands the pool to the manager unless the kind has one already.
  static void RegisterPool();
  // Rebuilds the pool (E_FAIL, reported, while any instance is in use).
  static HRESULT SetMaxInstances(uint32_t uCount) { return GetPool().SetMaxInstances(uCount); }
  static uint32_t GetNumAllocatedInstances() { return GetPool().GetNumAllocatedInstances(); }
  static uint32_t GetInstanceListSize() { return GetPool().GetMaxInstances(); }
};

template <class TInstance, int32_t kKind>
IXResourcePool& XResourceKindPool<TInstance, kKind>::GetPool() {
  static XResourcePool<TInstance> s_Pool;
  return s_Pool;
}

template <class TInstance, int32_t kKind>
void XResourceKindPool<TInstance, kKind>::RegisterPool() {
  if (!XGraphicalResourceManager::GetKindPool(kKind)) XGraphicalResourceManager::RegisterKindPool(kKind, &GetPool());
}
