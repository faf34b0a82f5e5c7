// A sound placed in a level: its idle event plays at the node over and
// over until the trigger is destroyed; each message with a response plays
// that response's event once at the node. Events come from the engine's
// audio manager; on the null output none exists and nothing plays.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "qeb/xsound/XSoundInstance.h"

// One sound event ("SoundEventDef"); copies share the instance.
struct WS_SoundEventDef {
  std::string m_soundName;
  XSoundInstancePtr m_pInstance;
  int32_t m_PadIndex = -1;
};

class WS_RSGNodeSound : public WS_RSGNodeTrigger, public WS_IEventResponder {
 public:
  WS_RSGNodeSound();
  ~WS_RSGNodeSound() override;

  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                     float fParentAngle) override;
  bool OnRTMessage(const RT_Message& message) override;

  void AddResponse(uint32_t uMessageHash) override { m_SoundActions.emplace(uMessageHash, WS_SoundEventDef()); }
  void RemoveResponse(uint32_t uMessageHash) override { m_SoundActions.erase(uMessageHash); }
  bool HasResponse(uint32_t uMessageHash) const override { return m_SoundActions.count(uMessageHash) != 0; }

  void CopyNode(const WS_RSGNodeSound& source);
  void SetResponseSoundName(uint32_t uMessageHash, const std::string& strName);
  void SetResponsePadIndex(uint32_t uMessageHash, int32_t iPadIndex);

  WS_SoundEventDef& GetIdleSoundEvent() { return m_IdleSoundEvent; }
  const std::map<uint32_t, WS_SoundEventDef>& GetSoundActions() const { return m_SoundActions; }

 private:
  WS_SoundEventDef m_IdleSoundEvent;
  std::map<uint32_t, WS_SoundEventDef> m_SoundActions;
};
