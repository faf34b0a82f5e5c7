/*
 * Lets a peep either report its channel changes to a callback or be driven by stored channel
 * values. Create builds a device, a source over it and a target. AttachLocal then puts the target
 * on a peep, while BindRemote pushes a binder whose recorded channels read the values SetValue
 * stores in the source. Create has to come first, since attaching, binding and storing do nothing
 * without these objects.
 */
#include "game/netplay/NetGameInput.h"

#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputMapGet.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"

namespace {

// Passes each channel change of the peep it is attached to on.
class NetGameTarget final : public InputTarget {
 public:
  explicit NetGameTarget(NetGameInput::ChangeSink pfnSink) : m_pfnSink(pfnSink) {}
  void SetChannelValue(uint32_t uChannel, float fValue) override {
    if (m_pfnSink != nullptr)
      m_pfnSink(static_cast<int32_t>(uChannel), fValue, UserMan::IsRecordedChannel(uChannel));
  }

 private:
  NetGameInput::ChangeSink m_pfnSink;
};

}  // namespace

NetGameInput::~NetGameInput() { Release(); }

void NetGameInput::Create(ChangeSink pfnSink) {
  // A repeated Create starts over: the earlier objects are uncoupled and unregistered before their
  // handles are overwritten.
  Release();
  m_pDevice = InputSystem::CreateChannelDevice(kName);
  m_pSource = new InputSource(kName, m_pDevice.Get());
  m_pTarget = new NetGameTarget(pfnSink);
  InputSystem::AddDevice(m_pDevice.Get());
  InputSystem::AddSource(m_pSource.Get());
}

void NetGameInput::Release() {
  // The source stands for all three objects, so a second Release, such as the destructor's after
  // an explicit one, does nothing.
  if (!m_pSource) return;
  InputSystem::RemoveSource(m_pSource.Get());
  InputSystem::RemoveDevice(m_pDevice.Get());
  // Both couplings are undone while the handles are still set, because DetachLocal passes
  // m_pTarget to name what it removes.
  UnbindRemote();
  DetachLocal();
  m_pTarget = nullptr;
  m_pSource = nullptr;
  m_pDevice = nullptr;
}

void NetGameInput::AttachLocal(PeepIndex uPeep) {
  DetachLocal();
  if (!m_pTarget || uPeep >= UserMan::kMaxPeeps) return;
  // The index is kept only on success, so DetachLocal does not try to remove a target that was not
  // added.
  if (UserMan::AddPeepTarget(uPeep, m_pTarget.Get())) m_uLocalPeep = uPeep;
}

void NetGameInput::DetachLocal() {
  if (m_uLocalPeep == UserMan::kNoPeep) return;
  UserMan::RemovePeepTarget(m_uLocalPeep, m_pTarget.Get());
  m_uLocalPeep = UserMan::kNoPeep;
}

void NetGameInput::BindRemote(PeepIndex uPeep) {
  UnbindRemote();
  if (!m_pSource || uPeep >= UserMan::kMaxPeeps || !UserMan::PushBinder(uPeep, false)) return;
  // Noted right after the push and before the early return below, so UnbindRemote pops the binder
  // even when no mapper was set.
  m_uRemotePeep = uPeep;
  InputBinder* pBinder = UserMan::GetPeepBinder(uPeep);
  if (pBinder == nullptr) return;
  const uint32_t uChannels = InputSystem::GetChannelCount();
  if (uChannels > 0) pBinder->EnsureSize(uChannels - 1);
  for (uint32_t c = 0; c < uChannels && c < pBinder->GetSize(); ++c) {
    if (UserMan::IsRecordedChannel(c))
      pBinder->SetChannelMapper(c, QebPtr<InputMapper>(new InputMapGet(m_pSource.Get(), c)).Get());
    else
      pBinder->SetChannelMapper(c, nullptr);
  }
}

void NetGameInput::UnbindRemote() {
  if (m_uRemotePeep == UserMan::kNoPeep) return;
  UserMan::PopBinderPlain(m_uRemotePeep);
  m_uRemotePeep = UserMan::kNoPeep;
}

void NetGameInput::SetValue(uint32_t uChannel, float fValue) {
  if (m_pSource && uChannel < m_pSource->GetActionCount()) m_pSource->SetActionValue(uChannel, fValue);
}

float NetGameInput::GetValue(uint32_t uChannel) const {
  return m_pSource && uChannel < m_pSource->GetActionCount() ? m_pSource->GetActionValue(uChannel) : 0.0f;
}

uint32_t NetGameInput::GetValueCount() const { return m_pSource ? m_pSource->GetActionCount() : 0u; }

void NetGameInput::ResetValues() {
  if (!m_pSource) return;
  for (uint32_t c = 0; c < m_pSource->GetActionCount(); ++c) m_pSource->SetActionValue(c, 0.0f);
}
