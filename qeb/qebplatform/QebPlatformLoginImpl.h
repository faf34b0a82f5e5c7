// Logins: the accounts signed in to the platform, as the target reports
// them to the bridge, and the game's handle of one.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class DataPageImpl;

class LoginImpl : public ObjectImpl {
 public:
  LoginImpl(uint64_t uCode, const XtsString& name);
  ~LoginImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Login; }

  uint64_t GetCode() const { return m_uCode; }
  XtsString GetName() const { return m_Name; }
  // The target's own record of the login (null until given).
  DataPageImpl* GetTargetData() const { return m_pTargetData; }
  void SetTargetData(DataPageImpl* pPage);

 private:
  uint64_t m_uCode;
  XtsString m_Name;
  DataPageImpl* m_pTargetData = nullptr;  // counted
};

class Login : public TypedHandle<LoginImpl, kClassId_Login> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Login() = default;

  // 0 for an empty handle.
  uint64_t GetCode() const;
  // "[Invalid Login]" for an empty handle.
  XtsString GetName() const;
  // Both set and of equal login codes.
  bool operator==(const Login& other) const;
  bool operator!=(const Login& other) const { return !(*this == other); }
};

}  // namespace QebPlatform
