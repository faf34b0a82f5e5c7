#include "game/input/UserMan.h"

#include <string>

#include "game/input/LogicalGuiInput.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XtsString.h"

namespace {

HRESULT UserManOnInputMessage(void* pReceiver, Message* pMsg) {
  if (pReceiver == nullptr || pMsg == nullptr || pMsg->GetType() != kMsgKeyboard) return 0;
  const auto* pKey = static_cast<const KeyboardMessage*>(pMsg);
  static_cast<UserMan*>(pReceiver)->OnKey(pKey->GetKeyCode(), pKey->IsPressed());
  return 0;
}

}  // namespace

UserMan* UserMan::GetInstance() {
  static UserMan s_Instance;
  return &s_Instance;
}

bool UserMan::IsPeepActive(uint32_t uPeep) const { return uPeep < kMaxPeeps && m_Peeps[uPeep].bActive; }

Sibling UserMan::GetPeepSibling(uint32_t uPeep) const {
  return uPeep < kMaxPeeps ? m_Peeps[uPeep].sibling : Sibling();
}

uint32_t UserMan::GetTeamPeep(uint32_t uTeam) const { return uTeam < kMaxTeams ? m_TeamPeeps[uTeam] : kNoPeep; }

QebPlatform::Gamer UserMan::GetTeamPlatformUser(uint32_t uTeam) const {
  const uint32_t uPeep = GetTeamPeep(uTeam);
  return uPeep < kMaxPeeps ? m_Peeps[uPeep].sibling.GetGamer() : QebPlatform::Gamer();
}

Sibling UserMan::GetTeamSibling(uint32_t uTeam) const { return GetPeepSibling(GetTeamPeep(uTeam)); }

Sibling UserMan::FindSiblingByGamerCode(uint64_t uCode) const {
  if (uCode == 0) return Sibling();
  for (const Peep& peep : m_Peeps)
    if (peep.sibling.GetGamerCode() == uCode) return peep.sibling;
  return Sibling();
}

int32_t UserMan::GetPeepTeam(uint32_t uPeep) const {
  if (uPeep >= kMaxPeeps) return -1;
  for (uint32_t t = 0; t < kMaxTeams; ++t)
    if (m_TeamPeeps[t] == uPeep) return static_cast<int32_t>(t);
  return -1;
}

void UserMan::ActivateTeamUsers(int32_t iTeam) {
  const uint32_t uPeep = iTeam >= 0 ? GetTeamPeep(static_cast<uint32_t>(iTeam)) : kNoPeep;
  m_uActivatedUsers = uPeep < kMaxPeeps ? 1u << uPeep : 0u;
}

void UserMan::SetPeep(uint32_t uPeep, bool bActive, const Sibling& sibling) {
  if (uPeep >= kMaxPeeps) return;
  m_Peeps[uPeep].bActive = bActive;
  m_Peeps[uPeep].sibling = sibling;
}

void UserMan::SetTeamPeep(uint32_t uTeam, uint32_t uPeep) {
  if (uTeam < kMaxTeams) m_TeamPeeps[uTeam] = uPeep;
}

void UserMan::Clear() {
  for (Peep& p : m_Peeps) p = Peep();
  for (uint32_t& t : m_TeamPeeps) t = kNoPeep;
  m_uPrimaryPeep = kNoPeep;
  m_uActivatedUsers = GetAllUsersMask();
}

void UserMan::ConnectInput(InputService* pService) {
  DisconnectInput();
  if (pService == nullptr) return;
  m_pInputListener = std::make_unique<TaskListener>();
  pService->AddListener(this, m_pInputListener.get(), 0, &UserManOnInputMessage, 0);
}

void UserMan::DisconnectInput() {
  if (m_pInputListener && m_pInputListener->IsConnected()) BaseTask::RemoveListener(m_pInputListener.get());
  m_pInputListener.reset();
}

bool UserMan::IsInputConnected() const { return m_pInputListener && m_pInputListener->IsConnected(); }

bool UserMan::BindKey(uint32_t uKeyCode, int32_t iChannel) {
  if (iChannel >= kMaxChannels) return false;
  for (uint32_t i = 0; i < m_uKeyBindings; ++i)
    if (m_KeyBindings[i].uKeyCode == uKeyCode) {
      if (iChannel < 0) m_KeyBindings[i] = m_KeyBindings[--m_uKeyBindings];
      else m_KeyBindings[i].iChannel = iChannel;
      return true;
    }
  if (iChannel < 0) return true;
  if (m_uKeyBindings == kMaxKeyBindings) return false;
  m_KeyBindings[m_uKeyBindings++] = KeyBinding{uKeyCode, iChannel};
  return true;
}

void UserMan::ClearKeyBindings() {
  m_uKeyBindings = 0;
  for (uint8_t& u : m_aKeysDown) u = 0;
}

uint32_t UserMan::GetKeyboardUser() const {
  for (uint32_t u = 0; u < kMaxPeeps; ++u)
    if ((m_uActivatedUsers & (1u << u)) != 0 && IsPeepActive(u)) return u;
  return kNoPeep;
}

void UserMan::OnKey(uint32_t uKeyCode, bool bPressed) {
  const uint32_t uUser = GetKeyboardUser();
  if (uUser == kNoPeep) return;
  int32_t iChannel = -1;
  for (uint32_t i = 0; i < m_uKeyBindings && iChannel < 0; ++i)
    if (m_KeyBindings[i].uKeyCode == uKeyCode) iChannel = m_KeyBindings[i].iChannel;
  if (iChannel < 0) return;
  uint8_t& uDown = m_aKeysDown[iChannel];
  if (bPressed) {
    if (uDown < 255) ++uDown;
  } else if (uDown > 0) {
    --uDown;
  }
  LogicalGuiInput::Event event;
  event.m_Kind = bPressed ? kKind_Pressed : kKind_Released;
  event.m_Channel = iChannel;
  event.m_Value = bPressed ? 1.0f : 0.0f;
  event.m_User = uUser;
  LogicalGuiInput::Get().QueueInput(event);
}

bool UserMan::IsAnyInputOnChannel(int32_t iChannel) const {
  if (iChannel < 0 || iChannel >= kMaxChannels) {
    QebAssertFailed("UserMan", __LINE__, "g_AnyInputHead + uInputChannel < g_AnyInputTail");
    return false;
  }
  return m_aKeysDown[iChannel] != 0;
}

void UserMan::ProcessPadBindings(QebPlatform::Matron& matron) {
  QebPlatform::Docket docket;
  while (matron.TakePage("PadBinding", docket)) {
    PadBinding entry;
    XtsString operation;
    uint32_t uPadIndex = 0xFFFFFFFFu;
    uint32_t uSibling = 0xFFFFFFFFu;
    docket.GetUint64("GamerCode", entry.uGamerCode);
    docket.GetString("Operation", operation);
    docket.GetUint32("PadIndex", uPadIndex);
    docket.GetBool("InvitePending", entry.bInvitePending);
    docket.GetUint32("ArgUint", uSibling);
    docket.GetUint64("LoginCode", entry.uLoginCode);
    docket.GetUint64("ServerCode", entry.uServerCode);
    // All bits set is "no pad" in the page's unsigned field.
    entry.nPadIndex = static_cast<int32_t>(uPadIndex);
    auto it = m_PadBindings.begin();
    while (it != m_PadBindings.end() && it->uGamerCode != entry.uGamerCode) ++it;
    const std::string op = operation.GetText() ? operation.GetText() : "";
    if (op == "Insert") {
      m_PadBindings.push_back(entry);
    } else if (op == "Remove" || op == "Update") {
      QEB_ASSERT(it != m_PadBindings.end() && "pIter != g_Map.GetTail()");
      if (it == m_PadBindings.end()) continue;
      if (op == "Remove") {
        // The last entry moves into the gap.
        if (it + 1 != m_PadBindings.end()) *it = m_PadBindings.back();
        m_PadBindings.pop_back();
      } else {
        it->nPadIndex = entry.nPadIndex;
        it->bInvitePending = entry.bInvitePending;
        it->nSibling = static_cast<int32_t>(uSibling);
        it->uServerCode = entry.uServerCode;
      }
    } else {
      QEB_ASSERT(false);
    }
  }
}
