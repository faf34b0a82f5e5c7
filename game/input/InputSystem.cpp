/*
 * Keeps the registry of channels, devices and sources, along with the keys and colour to
 * highlight. All functions work on one shared Registry object that is created on first use. Names
 * are unique within each table regardless of case, which the add functions ensure by searching
 * first. Two revision counters rise when the channels or the sources change, so a caller can
 * compare a remembered number to learn whether its indices or pointers are out of date.
 */
#include "game/input/InputSystem.h"

#include <string>
#include <vector>

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/StandardWrappers.h"

namespace InputSystemState {

// The tables of counted pointers hold a reference to each entry, which keeps it alive while it is
// registered. Devices have no revision counter of their own.
struct Registry {
  std::vector<std::string> Channels;
  std::vector<QebPtr<InputDevice>> Devices;
  std::vector<QebPtr<InputSource>> Sources;
  std::vector<uint16_t> HighlightKeys;
  uint32_t uHighlightColour = 0;
  bool bHighlightDirty = false;
  uint32_t uSourceRevision = 0;
  uint32_t uChannelRevision = 0;
  InputSystem::LightingHooks Lighting;
};

Registry& Get() {
  // A function-local static is built at the first call, so the registry can be used from other
  // static initialisers whatever their order.
  static Registry s_Registry;
  return s_Registry;
}

// The line is passed in so that the report names the caller's line and not this one.
void Report(int32_t iLine, const char* pszExpression) {
  QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), iLine, pszExpression);
}

// Removal keeps the tables packed by moving the last entry into the hole,
// so later searches see the new order.
template <typename T, typename U>
bool RemoveSwap(std::vector<QebPtr<T>>& table, const U* pItem) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].Get() != pItem) continue;
    // Holds the entry until the table is packed again. It is let go on return, which may delete
    // the item, so the caller's pointer is only good afterwards if the caller has its own
    // reference.
    QebPtr<T> pRemoved = table[i];
    // Removing B from A, B, C, D leaves A, D, C. When the entry is the last one it is assigned to
    // itself and then dropped.
    table[i] = table.back();
    table.pop_back();
    return true;
  }
  return false;
}

}  // namespace InputSystemState

void InputSystem::Initialise() {
  // New devices start with no references, so these locals own them: one that AddDevice refuses is
  // deleted on return. In a second call the names are already taken and the registered devices
  // stay, but the channels are still cleared.
  const QebPtr<InputDevice> pKeyboard = InputDevice::CreateKeyboard();
  const QebPtr<InputDevice> pMouse = InputDevice::CreateMouse();
  const QebPtr<InputDevice> pPad = InputDevice::CreateGamePad();
  AddDevice(pKeyboard.Get());
  AddDevice(pMouse.Get());
  AddDevice(pPad.Get());
  ClearChannels();
}

void InputSystem::Shutdown() {
  InputSystemState::Registry& r = InputSystemState::Get();
  r.Sources.clear();
  r.Devices.clear();
  // Counted even when there were no sources. The channels and the highlight keys are left as they
  // are.
  ++r.uSourceRevision;
}

// Makes a snapshot: channels added later do not appear in the device. A channel's index becomes
// its action's code, so looking up an action by name gives back the channel. The device is
// returned with no references, for the caller to hold.
InputDevice* InputSystem::CreateChannelDevice(const char* pszName) {
  InputDevice* pDevice = new InputDevice(pszName);
  for (uint32_t i = 0; i < GetChannelCount(); ++i) pDevice->AddAction(GetChannelName(i), i);
  return pDevice;
}

int32_t InputSystem::AddChannel(const char* pszName) {
  if (pszName == nullptr) return -1;
  const int32_t iFound = FindChannel(pszName);
  // Adding a known name is harmless and gives its existing index, even when the table is full,
  // because the search comes before the limit test.
  if (iFound >= 0) return iFound;
  std::vector<std::string>& channels = InputSystemState::Get().Channels;
  if (channels.size() >= static_cast<size_t>(kMaxChannels)) {
    InputSystemState::Report(__LINE__, "g_ChannelCount < g_ChannelLimit");
    return -1;
  }
  channels.emplace_back(pszName);
  ++InputSystemState::Get().uChannelRevision;
  return static_cast<int32_t>(channels.size() - 1);
}

int32_t InputSystem::FindChannel(const char* pszName) {
  if (pszName == nullptr) return -1;
  const std::vector<std::string>& channels = InputSystemState::Get().Channels;
  for (size_t i = 0; i < channels.size(); ++i)
    if (QebStricmp(channels[i].c_str(), pszName) == 0) return static_cast<int32_t>(i);
  return -1;
}

uint32_t InputSystem::GetChannelCount() {
  return static_cast<uint32_t>(InputSystemState::Get().Channels.size());
}

// The text belongs to the table and may move when a channel is added, so it should not be kept
// across AddChannel or ClearChannels.
const char* InputSystem::GetChannelName(uint32_t uChannel) {
  const std::vector<std::string>& channels = InputSystemState::Get().Channels;
  if (uChannel < channels.size()) return channels[uChannel].c_str();
  InputSystemState::Report(__LINE__, "Index < g_ChannelCount");
  return nullptr;
}

// Every index handed out before loses its meaning here, which the raised revision makes visible.
void InputSystem::ClearChannels() {
  InputSystemState::Get().Channels.clear();
  ++InputSystemState::Get().uChannelRevision;
}

uint32_t InputSystem::GetChannelRevision() { return InputSystemState::Get().uChannelRevision; }

HRESULT InputSystem::AddDevice(InputDevice* pDevice) {
  // The null test must come first because the name is read from the device. A taken name fails
  // quietly, while a full table is also reported.
  if (!pDevice || FindDevice(pDevice->GetName())) return E_FAIL;
  std::vector<QebPtr<InputDevice>>& devices = InputSystemState::Get().Devices;
  if (devices.size() >= kMaxDevices) {
    InputSystemState::Report(__LINE__, "g_DeviceCount != g_DeviceLimit");
    return E_FAIL;
  }
  devices.emplace_back(pDevice);
  return 0;
}

HRESULT InputSystem::AddSource(InputSource* pSource) {
  if (!pSource || FindSource(pSource->GetName())) return E_FAIL;
  std::vector<QebPtr<InputSource>>& sources = InputSystemState::Get().Sources;
  if (sources.size() >= kMaxSources) {
    InputSystemState::Report(__LINE__, "g_SourceCount != g_SourceLimit");
    return E_FAIL;
  }
  sources.emplace_back(pSource);
  // Raised only once the source is in the table, so a refused one does not make callers refresh
  // for nothing.
  ++InputSystemState::Get().uSourceRevision;
  return 0;
}

// The pointer comes without a reference; a caller that keeps it beyond the device's removal needs
// its own.
InputDevice* InputSystem::FindDevice(const char* pszName) {
  if (!pszName) return nullptr;
  for (const QebPtr<InputDevice>& p : InputSystemState::Get().Devices)
    if (QebStricmp(p->GetName(), pszName) == 0) return p.Get();
  return nullptr;
}

InputSource* InputSystem::FindSource(const char* pszName) {
  if (!pszName) return nullptr;
  for (const QebPtr<InputSource>& p : InputSystemState::Get().Sources)
    if (QebStricmp(p->GetName(), pszName) == 0) return p.Get();
  return nullptr;
}

// Out of range gives null without a report, unlike GetChannelName. RemoveSource can move the last
// source to a lower index, so an index should not be kept across it.
InputSource* InputSystem::GetSource(uint32_t uIndex) {
  const std::vector<QebPtr<InputSource>>& sources = InputSystemState::Get().Sources;
  return uIndex < sources.size() ? sources[uIndex].Get() : nullptr;
}

uint32_t InputSystem::GetSourceCount() {
  return static_cast<uint32_t>(InputSystemState::Get().Sources.size());
}
uint32_t InputSystem::GetDeviceCount() {
  return static_cast<uint32_t>(InputSystemState::Get().Devices.size());
}

bool InputSystem::RemoveDevice(const InputDevice* pDevice) {
  // Sources made from the device hold their own reference, so they go on working after it leaves
  // the table.
  return InputSystemState::RemoveSwap(InputSystemState::Get().Devices, pDevice);
}

bool InputSystem::RemoveSource(const InputSource* pSource) {
  if (!InputSystemState::RemoveSwap(InputSystemState::Get().Sources, pSource)) return false;
  ++InputSystemState::Get().uSourceRevision;
  return true;
}

uint32_t InputSystem::GetSourceRevision() { return InputSystemState::Get().uSourceRevision; }

bool InputSystem::IsActionDownOnAnySource(const char* pszAction) {
  for (const QebPtr<InputSource>& p : InputSystemState::Get().Sources) {
    uint32_t uIndex = 0;
    // Only a full press counts: a trigger at 0.5 is not down. Sources whose device lacks the
    // action are passed over, and a null name gives false.
    if (SUCCEEDED(p->FindActionByName(pszAction, &uIndex)) && p->GetActionValue(uIndex) >= 1.0f) return true;
  }
  return false;
}

void InputSystem::AddHighlightKey(uint16_t uKey) {
  InputSystemState::Registry& r = InputSystemState::Get();
  // Set before the early returns, so a key already listed or one refused by a full list still
  // marks the highlight dirty.
  r.bHighlightDirty = true;
  if (r.HighlightKeys.size() >= kMaxHighlightKeys) return;
  for (const uint16_t u : r.HighlightKeys)
    if (u == uKey) return;
  r.HighlightKeys.push_back(uKey);
}

void InputSystem::ClearHighlightKeys() {
  InputSystemState::Registry& r = InputSystemState::Get();
  r.HighlightKeys.clear();
  r.bHighlightDirty = true;
}

uint32_t InputSystem::GetHighlightKeyCount() {
  return static_cast<uint32_t>(InputSystemState::Get().HighlightKeys.size());
}

uint16_t InputSystem::GetHighlightKey(uint32_t uIndex) {
  const std::vector<uint16_t>& keys = InputSystemState::Get().HighlightKeys;
  // 0xFFFF tells the caller that there is no key at that index.
  return uIndex < keys.size() ? keys[uIndex] : uint16_t{0xFFFF};
}

uint32_t InputSystem::GetHighlightColour() { return InputSystemState::Get().uHighlightColour; }
// Leaves the dirty flag as it was; in this class only the key list functions and SetHighlightDirty
// change it.
void InputSystem::SetHighlightColour(uint32_t uColour) { InputSystemState::Get().uHighlightColour = uColour; }
bool InputSystem::IsHighlightDirty() { return InputSystemState::Get().bHighlightDirty; }
void InputSystem::SetHighlightDirty(bool bDirty) { InputSystemState::Get().bHighlightDirty = bDirty; }
void InputSystem::SetLightingHooks(const LightingHooks& hooks) { InputSystemState::Get().Lighting = hooks; }
uint16_t (*InputSystem::GetLightingKeyQuery())(const char*) {
  const LightingHooks& hooks = InputSystemState::Get().Lighting;
  // Both hooks are tested before pfnIsLit is called, and it is asked on each call, so the result
  // can turn null when the lighting goes off.
  return hooks.pfnIsLit != nullptr && hooks.pfnKeyId != nullptr && hooks.pfnIsLit() ? hooks.pfnKeyId
                                                                                    : nullptr;
}
