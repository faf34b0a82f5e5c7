// An application for tests: it records the ids of the messages it is sent,
// in order, and keeps the time scale it is given.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/Message.h"

// Lifetime is not counted: AddRef and Release return 1 and never delete, so whoever creates the
// object must keep it alive while it is in use. Calls that return 0 have no effect.
class RecordingApp : public IXApplication {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  QebClass* GetClass() override { return nullptr; }
  HRESULT AddArchive(const XString&) override { return 0; }
  HRESULT AddStorage(IXStorage*, bool) override { return 0; }
  // Only the id is copied. Pool messages are overwritten once the ring wraps, so a kept pointer
  // would not stay valid.
  HRESULT OnMessage(Message* pMsg) override {
    ids.push_back(pMsg->GetId());
    return 0;
  }
  // Returns the scale it replaces: the first SetTimeScale(0.5f) gives back 1.0.
  float SetTimeScale(float fScale) override {
    const float fOld = timeScale;
    timeScale = fScale;
    return fOld;
  }
  float GetTimeScale() override { return timeScale; }
  HRESULT SetTime(float) override { return 0; }
  HRESULT Pause() override { return 0; }
  HRESULT Resume() override { return 0; }
  HRESULT RequestQuit() override { return 0; }
  bool IsQuitRequested() override { return false; }
  HRESULT Run() override { return 0; }
  HRESULT Init(const DefaultQebAppInit_t&) override { return 0; }
  HRESULT Shutdown() override { return 0; }
  HRESULT RequestDisplayReset() override { return 0; }

  std::vector<uint16_t> ids;
  float timeScale = 1.0f;
};
