#include "common/ui/cVI2_InputSystem.h"

#include "common/ui/cVUZ_Report.h"

bool cVI2_InputSystem::Initialise() {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cVI2_InputSystem: least form, no input channel reaches the UI");
  }
  Reset();
  for (int32_t i = 0; i < kMaxUsers; ++i) m_Users[i].iIndex = i;
  m_bInitialised = true;
  return true;
}

void cVI2_InputSystem::Reset() {
  for (User& rUser : m_Users) rUser = User();
  m_bInitialised = false;
}

cVI2_InputSystem::User* cVI2_InputSystem::GetUser(int32_t iUser) {
  return (iUser >= 0 && iUser < kMaxUsers) ? &m_Users[iUser] : nullptr;
}
