// The device-lighting manager: drives lit keyboards, mice and mouse pads
// through the vendor's lighting library, loaded by name at run time.
//
// Game code adds effects (a description on a target) and removes them by
// id. Added effects wait in a pending array until the next Update moves them
// to the active array; removals are queued the same way. Whenever something
// changed, Update repaints the device buffers layer by layer over the
// background colour and sends them to the library.
//
// The task manager creates the one manager and deletes it again at once
// when the library is not ready, so GetInstance is null on machines without
// lighting. Logic thread only.
#pragma once

#include <cstdint>

#include "game/audio/ChromaEffect.h"

namespace sys {
struct LightingLibrary;
}

class ChromaMan {
 public:
  static constexpr int32_t kMaxEffects = 50;
  static constexpr uint32_t kKeyboardRows = 6;
  static constexpr uint32_t kKeyboardColumns = 22;
  static constexpr uint32_t kMouseLEDs = 30;
  static constexpr uint32_t kMouseMatLEDs = 15;
  // A key-grid entry with this bit is lit with its colour.
  static constexpr uint32_t kKeyLit = 0x01000000u;
  // The library's name.
  static constexpr const char16_t* kLibraryName = u"RzChromaSDK.dll";

  // The buffer sent with a keyboard effect of type 8.
  struct KeyboardBuffer {
    uint32_t aColours[kKeyboardRows][kKeyboardColumns];
    uint32_t aKeys[kKeyboardRows][kKeyboardColumns];
  };

  ChromaMan();
  virtual ~ChromaMan();
  ChromaMan(const ChromaMan&) = delete;
  ChromaMan& operator=(const ChromaMan&) = delete;

  // The manager, or null when there is no lighting.
  static ChromaMan* GetInstance() { return c_pInstance; }
  // Makes the manager unless it exists; when its library is not ready it is
  // deleted again and the answer is null.
  static ChromaMan* Create();
  // Shuts the manager down and deletes it.
  static void Destroy();

  bool IsReady() const { return m_bReady; }
  // The new effect's id, or -1 when 50 effects are already pending.
  int32_t AddEffect(const ChromaEffect& effect);
  // The description on the whole keyboard grid, every mouse LED and the
  // whole mouse mat: three effects (a full pending array takes fewer).
  void AddEffectToEveryDevice(const ChromaEffectData& description);
  // Queues the id for removal at the next Update.
  void RemoveEffect(int32_t iId);
  // The active effect with that id, else the pending one, else null.
  ChromaEffect* FindEffect(int32_t iId);
  void Update(float fElapsed);
  void SetBackgroundColour(uint32_t uColour);
  void ResetBackgroundColour();
  uint32_t GetBackgroundColour() const { return m_BackgroundColour; }
  // Asks for the buffers to be repainted and sent at the next Update.
  void SetDirty() { m_bDirty = true; }
  bool IsDirty() const { return m_bDirty; }
  // Sends "no effect" to one device (1 keyboard, 2 mouse pad, 3 mouse,
  // 4 headset, 5 keypad) or, for 0, to all five; answers the library's
  // result.
  int32_t TurnOffDevice(int32_t iDevice);
  // Empties every effect, turns the devices off and releases the library.
  void Shutdown();

  // The lighting key code of a key name (compared in upper case); 0xFFFF
  // for none.
  static uint16_t GetKeyCode(const char* pszName);

  int32_t GetActiveCount() const { return m_ActiveCount; }
  int32_t GetPendingCount() const { return m_PendingCount; }
  int32_t GetRemovalCount() const { return m_RemovalCount; }
  const ChromaEffect& GetActive(int32_t iIndex) const { return m_aActive[iIndex]; }
  const KeyboardBuffer& GetKeyboardBuffer() const { return m_Keyboard; }
  const uint32_t* GetMouseBuffer() const { return m_aMouse; }
  const uint32_t* GetMouseMatBuffer() const { return m_aMouseMat; }

 private:
  bool LoadSDK();
  int32_t HighestId() const;
  bool IsActiveOrPending(int32_t iId) const;
  void Paint(const ChromaEffect& effect);
  void PaintSolid(const ChromaHardwareData& target, uint32_t uColour);
  void PaintFill(const ChromaHardwareData& target, const ChromaEffectData& description);
  void PaintRandom(const ChromaHardwareData& target);
  void Send();

  static inline ChromaMan* c_pInstance = nullptr;

  sys::LightingLibrary* m_pLibrary = nullptr;
  bool m_bReady = false;
  bool m_bDirty = false;
  uint32_t m_BackgroundColour = 0;
  ChromaEffect m_aActive[kMaxEffects];
  int32_t m_ActiveCount = 0;
  ChromaEffect m_aPending[kMaxEffects];
  int32_t m_PendingCount = 0;
  int32_t m_aRemovals[kMaxEffects] = {};
  int32_t m_RemovalCount = 0;
  KeyboardBuffer m_Keyboard = {};
  uint32_t m_aMouse[kMouseLEDs] = {};
  uint32_t m_aMouseMat[kMouseMatLEDs] = {};
};
