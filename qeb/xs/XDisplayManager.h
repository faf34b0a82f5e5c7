// The display manager: the singleton that owns the displays. It gives each
// a small unique id (the lowest free one, from 1), keeps them in a table by
// id, finds them by id or name, makes every later display share the first
// display's render context, and tracks the one current display between the
// begin and the end of its drawing. Main thread only; no locks.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XUID.h"

class XDisplayBase;
class XDisplayLogical;

class XDisplayManager {
 public:
  static constexpr uint32_t kDefaultDisplays = 100;
  static constexpr uint32_t kMaxIds = 1000;
  // BeginDisplay's answers besides 0: another display is current (worth
  // retrying once it ends), and an id that holds no display.
  static constexpr int32_t kBeginBusy = 10;
  static constexpr int32_t kBeginInvalid = 3;

  XDisplayManager() = default;
  ~XDisplayManager();
  XDisplayManager(const XDisplayManager&) = delete;
  XDisplayManager& operator=(const XDisplayManager&) = delete;

  // The manager, made and initialised for 100 displays on first use; null
  // when that initialisation fails (a later call tries again).
  static XDisplayManager* GetInstance();
  // The manager when it exists, without making one.
  static XDisplayManager* PeekInstance() { return c_pTheInstance; }
  // Destroys every display and the manager.
  static void Shutdown();

  // Room for uCount displays (ids 1 to uCount). 0; 3 for a count of 0 or
  // above 999; 1 when the id allocator cannot be set up.
  HRESULT Initialise(uint32_t uCount);
  // Registers a display and initialises it: its id, or 0. The manager owns
  // a registered display; one whose Initialise fails is taken out again
  // and stays the caller's.
  uint32_t Create(XDisplayBase* pDisplay, const char* pszName, void* pArgument1, void* pArgument2);
  // Registers a logical display drawing into the named display: its id, or
  // 0. The display is not initialised.
  uint32_t CreateLogical(XDisplayLogical* pLogicalDisplay, const char* pszName, const char* pszSharedFromDisplayName);
  // Destroys one display and frees its id (its owner is going away).
  bool Destroy(uint32_t uId);
  XDisplayBase* Get(uint32_t uId);
  // A null or empty name finds the default display (id 1).
  XDisplayBase* FindByName(const char* pszName);
  // The display in the table at that id, without any report.
  XDisplayBase* PeekEntry(uint32_t uId) const;
  // 0 when the display became (or already was) current; kBeginBusy while
  // another is current; kBeginInvalid for an id without a display.
  int32_t BeginDisplay(uint32_t uId);
  HRESULT EndDisplay();
  bool BeginLogicalDisplay(uint32_t uId);
  void EndLogicalDisplay();
  // Every logical display's Update, in id order, once per logic tick.
  HRESULT UpdateLogicalDisplays(float fTime);
  void DestroyAll();

  XDisplayBase* GetCurrent() const { return m_pCurrent; }
  bool IsInitialised() const { return m_bInitialised; }
  uint32_t GetCapacity() const { return m_uCapacity; }
  uint32_t GetDisplayCount();

 private:
  void DestroyEntry(uint32_t uId);
  uint32_t Register(XDisplayBase* pDisplay, const char* pszName);

  static inline XDisplayManager* c_pTheInstance = nullptr;
  bool m_bInitialised = false;
  [[maybe_unused]] uint8_t m_uFlagA = 1;
  [[maybe_unused]] uint8_t m_uFlagB = 0;
  XUID m_Ids;
  uint32_t m_uCapacity = 0;  // the allocator's: displays plus the reserved id 0
  std::unique_ptr<XDisplayBase*[]> m_pList;
  XDisplayBase* m_pCurrent = nullptr;
};
