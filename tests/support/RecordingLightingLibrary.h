// A lighting library that records what the lighting manager sends, for
// tests that drive device lighting end to end. Registering it under the
// vendor library's name makes the manager find a device; the registration
// ends with the object.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "sys/lighting/SysLighting.h"

namespace test_support {

class RecordingLightingLibrary {
 public:
  struct Call {
    int32_t iDevice;  // 1 keyboard, 2 mouse pad, 3 mouse, 4 headset, 5 keypad
    int32_t iType;
    std::vector<uint32_t> data;
  };

  // bComplete false leaves "QueryDevice" out, as a library too old to use.
  explicit RecordingLightingLibrary(const char16_t* pszName = u"RzChromaSDK.dll", bool bComplete = true,
                                    int32_t iInitResult = 0)
      : m_strName(pszName) {
    c_pCurrent = this;
    c_iInitResult = iInitResult;
    m_Entry.Init = [] {
      ++Current().m_iInits;
      return c_iInitResult;
    };
    m_Entry.UnInit = [] {
      ++Current().m_iUnInits;
      return 0;
    };
    m_Entry.CreateEffect = [](const void*, int32_t, const void*, void*) { return 0; };
    m_Entry.CreateKeyboardEffect = [](int32_t iType, const void* pData, void*) { return Record(1, iType, pData); };
    m_Entry.CreateMouseEffect = [](int32_t iType, const void* pData, void*) { return Record(3, iType, pData); };
    m_Entry.CreateHeadsetEffect = [](int32_t iType, const void* pData, void*) { return Record(4, iType, pData); };
    m_Entry.CreateMousepadEffect = [](int32_t iType, const void* pData, void*) { return Record(2, iType, pData); };
    m_Entry.CreateKeypadEffect = [](int32_t iType, const void* pData, void*) { return Record(5, iType, pData); };
    m_Entry.SetEffect = [](const void*) { return 0; };
    m_Entry.DeleteEffect = [](const void*) { return 0; };
    if (bComplete) m_Entry.QueryDevice = [](const void*, void*) { return 0; };
    sys::RegisterLightingLibrary(m_strName, &m_Entry);
  }
  ~RecordingLightingLibrary() {
    sys::RegisterLightingLibrary(m_strName, nullptr);
    c_pCurrent = nullptr;
  }
  RecordingLightingLibrary(const RecordingLightingLibrary&) = delete;
  RecordingLightingLibrary& operator=(const RecordingLightingLibrary&) = delete;

  const std::vector<Call>& Calls() const { return m_Calls; }
  void ClearCalls() { m_Calls.clear(); }
  int32_t Inits() const { return m_iInits; }
  int32_t UnInits() const { return m_iUnInits; }
  // The last data sent to a device with an effect type, or empty.
  std::vector<uint32_t> Last(int32_t iDevice, int32_t iType) const {
    for (auto it = m_Calls.rbegin(); it != m_Calls.rend(); ++it)
      if (it->iDevice == iDevice && it->iType == iType) return it->data;
    return {};
  }

 private:
  static RecordingLightingLibrary& Current() { return *c_pCurrent; }
  static int32_t Record(int32_t iDevice, int32_t iType, const void* pData) {
    // Type 8 carries the keyboard's colour and key grids, 3 the mouse's 30
    // LEDs, 2 the mouse pad's 15; type 0 carries nothing.
    size_t uCount = 0;
    if (iType == 8 && iDevice == 1) uCount = 2 * 6 * 22;
    if (iType == 3 && iDevice == 3) uCount = 30;
    if (iType == 2 && iDevice == 2) uCount = 15;
    Call call{iDevice, iType, std::vector<uint32_t>(uCount)};
    if (uCount != 0 && pData != nullptr) std::memcpy(call.data.data(), pData, uCount * sizeof(uint32_t));
    Current().m_Calls.push_back(std::move(call));
    return 0;
  }

  static inline RecordingLightingLibrary* c_pCurrent = nullptr;
  static inline int32_t c_iInitResult = 0;
  std::u16string m_strName;
  sys::LightingEntryPoints m_Entry;
  std::vector<Call> m_Calls;
  int32_t m_iInits = 0;
  int32_t m_iUnInits = 0;
};

}  // namespace test_support
