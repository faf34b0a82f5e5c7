// TelnetService: the engine task that starts the telnet console unit
// (TelnetObject) when the task manager adds it and polls it on each update.
// Nothing adds it by default: the console stays dormant unless the
// application adds this service (and its setting asks for the console).
#pragma once

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_TelnetService = {
    0x261EA768, 0xE91B, 0x4F35, {0xA9, 0x90, 0xC8, 0xD4, 0xFE, 0x1B, 0x99, 0xF9}};

class TelnetService : public Service {
  QEB_DECLARE_CLASS_RECORD(TelnetService, XServiceClass)

 public:
  static constexpr float kPollDelay = 100.0f;

  TelnetService();
  ~TelnetService() override;

  static TelnetService* GetInstance() { return c_pTheInstance; }

  // Polls the console; kPollDelay.
  float Update(float fTime) override;
  // On its birth message: the service handling, then the console starts.
  HRESULT OnMessage(Message* pMsg) override;

 private:
  static TelnetService* c_pTheInstance;
};
