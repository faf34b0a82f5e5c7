// The bridge: the method object that links the matron with the store
// target. Opening it loads the target's configuration file, has the switch
// select the target and asks the target to open; while it is open the
// target reports the platform's logins to it. It closes with a kill request
// (or at once when the target stopped it).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class Matron;
class MatronImpl;

class BridgeImpl : public MethodImpl {
 public:
  BridgeImpl();
  ~BridgeImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Bridge; }
  bool HandlePage(DataPageImpl* pPage) override;

  // Keeps the matron and the target's name (empty: the matron's first
  // target, for an auto-bridge matron) and becomes the matron's child.
  void Attach(MatronImpl* pMatron, const char* pszTargetName);
  bool IsAutoPortal() const;
  bool IsAutoConfab() const;
  const std::vector<ImplPtr<LoginImpl>>& GetLogins() const { return m_Logins; }
  XtsString GetTargetName() const { return m_TargetName; }
  MatronImpl* GetMatron() const { return m_pMatron; }

 private:
  void StateInitial();
  void StateOpen();
  void StateWaitOpen();
  void StateRunning();
  void StateStopping();
  void StateWaitKill();
  void StopHandling();
  void FailAndStop(Result result);
  LoginImpl* FindLogin(uint64_t uCode, size_t* pIndex = nullptr) const;

  MatronImpl* m_pMatron = nullptr;  // counted
  XtsString m_TargetName;
  std::vector<ImplPtr<LoginImpl>> m_Logins;
  bool m_bStopReset = false;
  uint32_t m_uOpenAck = 0;
  uint32_t m_uKillAck = 0;
  uint32_t m_uStopRst = 0;
  uint32_t m_uInsertLogin = 0;
  uint32_t m_uUpdateLogin = 0;
  uint32_t m_uRemoveLogin = 0;
};

// The game's handle of the bridge.
class Bridge : public TypedHandle<BridgeImpl, kClassId_Bridge> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Bridge() = default;

  // A new bridge of the matron to the named target, started.
  void Open(const Matron& matron, const char* pszTargetName);
  void Close();
  // kResult_Success for an empty handle.
  Result GetResult() const;
  // The platform's logins, in arrival order.
  std::vector<Login> GetLogins() const;
  bool IsAutoPortal() const;
};

}  // namespace QebPlatform
