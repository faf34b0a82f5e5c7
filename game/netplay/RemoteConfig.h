// The remote configuration: the game's settings held by the web service
// (the request "GameConfig"), fetched once the player is logged in and kept
// as a tree until the service stops. A failed fetch is tried again 30 s of
// logical time later, without limit; a loaded configuration is not fetched
// again. No part of the game reads values from it yet.
//
// An engine service with one instance, on the logic tick.
#pragma once

#include <cstdint>

#include "game/netplay/NetIdleService.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

inline constexpr GUID CLSID_RemoteConfig = {
    0x5130C499, 0xE7E7, 0x4676, {0x80, 0x5D, 0xE8, 0xCD, 0x9B, 0x28, 0xF0, 0xF8}};

class RemoteConfig : public NetSingleService<RemoteConfig> {
  QEB_DECLARE_CLASS_RECORD(RemoteConfig, XServiceClass)

 public:
  static constexpr int32_t kState_WaitingForGamer = 0;
  static constexpr int32_t kState_FetchDue = 1;
  static constexpr int32_t kState_WaitingToRetry = 2;
  static constexpr int32_t kState_Loaded = 3;
  static constexpr float kRetrySeconds = 30.0f;

  RemoteConfig();
  ~RemoteConfig() override;

  float LogicalUpdate(float fTime) override;
  HRESULT OnMessage(Message* pMsg) override;
  // The task's birth gives the configuration a fresh empty tree; its death
  // lets it go.
  virtual void Start();
  virtual void Stop();

  int32_t GetState() const { return m_iState; }
  float GetRetryTime() const { return m_fRetryTime; }
  // The configuration as the service gave it (empty until loaded; null
  // before Start and after Stop).
  QebScript::Datum* GetConfig() const { return m_Config.Get(); }

 private:
  void Fetch(float fTime);

  int32_t m_iState = kState_WaitingForGamer;
  float m_fRetryTime = 0.0f;
  QebPtr<QebScript::Datum> m_Config;
};
