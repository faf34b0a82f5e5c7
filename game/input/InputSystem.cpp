#include "game/input/InputSystem.h"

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

}  // namespace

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

void InputSystem::Shutdown() {
  Sources().clear();
  Devices().clear();
}
