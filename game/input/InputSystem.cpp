#include "game/input/InputSystem.h"

#include <string>

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

std::vector<QebPtr<InputDevice>>& Devices() {
  static std::vector<QebPtr<InputDevice>> s_Devices;
  return s_Devices;
}

std::vector<QebPtr<InputSource>>& Sources() {
  static std::vector<QebPtr<InputSource>> s_Sources;
  return s_Sources;
}

std::vector<std::string>& Channels() {
  static std::vector<std::string> s_Channels;
  return s_Channels;
}

}  // namespace

int32_t InputSystem::AddChannel(const char* pszName) {
  if (pszName == nullptr) return -1;
  const int32_t iFound = FindChannel(pszName);
  if (iFound >= 0) return iFound;
  if (Channels().size() >= static_cast<size_t>(kMaxChannels)) return -1;
  Channels().emplace_back(pszName);
  return static_cast<int32_t>(Channels().size() - 1);
}

int32_t InputSystem::FindChannel(const char* pszName) {
  if (pszName == nullptr) return -1;
  const std::vector<std::string>& channels = Channels();
  for (size_t i = 0; i < channels.size(); ++i)
    if (QebStricmp(channels[i].c_str(), pszName) == 0) return static_cast<int32_t>(i);
  return -1;
}

HRESULT InputSystem::AddDevice(InputDevice* pDevice) {
  if (!pDevice || FindDevice(pDevice->GetName())) return E_FAIL;
  Devices().emplace_back(pDevice);
  return 0;
}

HRESULT InputSystem::AddSource(InputSource* pSource) {
  if (!pSource || FindSource(pSource->GetName())) return E_FAIL;
  Sources().emplace_back(pSource);
  return 0;
}

InputDevice* InputSystem::FindDevice(const char* pszName) {
  if (!pszName) return nullptr;
  for (const auto& p : Devices())
    if (QebStricmp(p->GetName(), pszName) == 0) return p.Get();
  return nullptr;
}

InputSource* InputSystem::FindSource(const char* pszName) {
  if (!pszName) return nullptr;
  for (const auto& p : Sources())
    if (QebStricmp(p->GetName(), pszName) == 0) return p.Get();
  return nullptr;
}

bool InputSystem::RemoveDevice(const InputDevice* pDevice) {
  auto& devices = Devices();
  for (auto it = devices.begin(); it != devices.end(); ++it) {
    if (it->Get() != pDevice) continue;
    devices.erase(it);
    return true;
  }
  return false;
}

bool InputSystem::RemoveSource(const InputSource* pSource) {
  auto& sources = Sources();
  for (auto it = sources.begin(); it != sources.end(); ++it) {
    if (it->Get() != pSource) continue;
    sources.erase(it);
    return true;
  }
  return false;
}

uint32_t InputSystem::GetChannelCount() { return static_cast<uint32_t>(Channels().size()); }

const char* InputSystem::GetChannelName(uint32_t uChannel) {
  return uChannel < Channels().size() ? Channels()[uChannel].c_str() : nullptr;
}

void InputSystem::Shutdown() {
  Sources().clear();
  Devices().clear();
  Channels().clear();
}
