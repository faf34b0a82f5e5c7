// The analytics manager's interface: how the application and the game
// report usage to an analytics service. Results are HRESULT-style codes
// (0 success, E_FAIL, E_NOTIMPL where a manager does not offer the
// operation; callers ignore them).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

inline constexpr GUID IID_IXAnalyticsManager = {
    0x441AFB3D, 0x78F7, 0x46B2, {0x97, 0x58, 0x19, 0xE6, 0x40, 0xC8, 0x23, 0x38}};

class IXAnalyticsManager : public IXTypedObject {
 public:
  // Takes the tree (may be null) and releases it whatever the outcome.
  virtual HRESULT Initialise(QebScript::Datum* pConfig) = 0;
  virtual HRESULT SetDisabled(uint8_t uDisabled) = 0;
  virtual HRESULT UseDevAnalytics() = 0;
  virtual HRESULT Shutdown() = 0;
  // Once per frame with the frame step in seconds.
  virtual HRESULT Update(float fElapsedSeconds) = 0;
  virtual bool IsBusy() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Resume() = 0;
  virtual HRESULT SendGameBooted(uint64_t uClientId) = 0;
  virtual HRESULT SetViewport(uint32_t uWidth, uint32_t uHeight) = 0;
  virtual HRESULT Reserved() = 0;
  virtual HRESULT SendScreenView(uint64_t uClientId, const char* pszScreen) = 0;
  // The label may be null; a value of -1 means none.
  virtual HRESULT SendEvent(uint64_t uClientId, const char* pszAction, const char* pszCategory,
                            const char* pszLabel, int32_t iValue) = 0;
  virtual HRESULT SendAchievement(uint64_t uClientId, const char* pszName) = 0;
  virtual HRESULT SendException(const char* pszDescription) = 0;
  virtual HRESULT Flush() = 0;
  // Takes over the caller's reference on the parameter tree.
  virtual HRESULT SendHit(uint64_t uClientId, QebScript::Datum* pParams) = 0;
  virtual HRESULT SetAppName(const char* pszName) = 0;
  virtual HRESULT SetAppId(const char* pszId) = 0;
};
