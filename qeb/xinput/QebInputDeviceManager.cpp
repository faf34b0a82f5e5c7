/*
 * Runs the default manager over a connected list that stays empty, so polling does nothing and
 * lookups find no device. Update reads the list through GetConnectedDevices, while the owner query
 * walks it directly. Both pass over null entries, which the interface allows.
 */
#include "qeb/xinput/QebInputDeviceManager.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xinput/QebInputUnit.h"

static const QebClassInfo s_QebInputDeviceManagerInfo = {"QebInputDeviceManager",
                                                         0,
                                                         sizeof(QebInputDeviceManager),
                                                         &CLSID_QebInputDeviceManager,
                                                         &g_QebInputUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
QebClass QebInputDeviceManager::c_class(&s_QebInputDeviceManagerInfo, &QebInputDeviceManager::c_class,
                                        &QebCreateTracked<QebInputDeviceManager>, kCategoryObject, nullptr);

HRESULT QebInputDeviceManager::Update() {
  unsigned uCount = 0;
  IQebInputDevice* const* ppDevices = GetConnectedDevices(&uCount);
  HRESULT hrLast = 0;
  for (unsigned i = 0; i < uCount; ++i) {
    if (!ppDevices[i]) continue;
    const HRESULT hr = ppDevices[i]->Poll(nullptr);
    // One failure does not stop the loop; the caller gets the last failure, not the first.
    if (FAILED(hr)) hrLast = hr;
  }
  return hrLast;
}

IQebInputDevice* const* QebInputDeviceManager::GetConnectedDevices(unsigned* pCount) {
  if (pCount) *pCount = static_cast<unsigned>(m_connectedDeviceList.size());
  // For an empty list this pointer may or may not be null, so callers must go by the count.
  return m_connectedDeviceList.data();
}

HRESULT QebInputDeviceManager::GetDeviceState(uint32_t, uint32_t, IXDeviceState** ppState) {
  if (ppState) *ppState = nullptr;
  return E_NOTIMPL;
}

IQebInputDevice* QebInputDeviceManager::GetConnectedDevice(unsigned uDeviceIndex) {
  if (uDeviceIndex >= m_connectedDeviceList.size())
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "uDeviceIndex<m_connectedDeviceList.size()");
  return uDeviceIndex < m_connectedDeviceList.size() ? m_connectedDeviceList[uDeviceIndex] : nullptr;
}

int32_t QebInputDeviceManager::GetLastContiguousOwner() {
  // Bit n stands for owner n. Owners 0, 1 and 3 give binary 1011; the count stops at the gap with
  // 2, and the result is 1. Without an owner 0 the result is -1.
  uint32_t uMask = 0;
  for (IQebInputDevice* pDevice : m_connectedDeviceList)
    if (pDevice && pDevice->IsOwned()) uMask |= 1u << (static_cast<uint32_t>(pDevice->GetOwner()) % 32u);
  // The bound of 32 keeps the shift valid when all bits are set; the result is then 31.
  int32_t iCount = 0;
  while (iCount < 32 && (uMask & (1u << iCount))) ++iCount;
  return iCount - 1;
}
