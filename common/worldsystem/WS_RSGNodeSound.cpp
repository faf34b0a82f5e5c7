/*
 * Gives a level node its sounds: one idle sound kept playing from the node's updates, and
 * responses, keyed by message hash, that play a sound when their message arrives. Loading or the
 * setters supply names and pad indices; the instances are made from them later, through the audio
 * manager, when an update or a message needs them. Both kinds are placed at the node's world
 * position, which for the idle sound is refreshed on later updates.
 */
#include "common/worldsystem/WS_RSGNodeSound.h"

#include <json/json.h>

#include "common/worldsystem/WS_ActionMap.h"
#include "common/worldsystem/WS_Json.h"
#include "qeb/xsound/XAudioManager.h"

namespace WS_RSGNodeSoundImpl {
void ReadEventDef(const Json::Value& response, WS_SoundEventDef& def) {
  const Json::Value& d = WS_Json::Member(response, "SoundEventDef");
  def.m_soundName = WS_Json::GetString(d, "m_soundName", "");
  // A record without a pad index reads as none (-1).
  def.m_PadIndex = WS_Json::GetInt(d, "m_PadIndex", -1);
  // Update makes an idle instance only while none is held, so keeping the old one here would leave
  // the previous name's sound playing after a reload.
  def.m_pInstance.Release();
}

void WriteEventDef(Json::Value& response, const WS_SoundEventDef& def) {
  Json::Value& d = response["SoundEventDef"];
  d["m_soundName"] = def.m_soundName;
  d["m_PadIndex"] = def.m_PadIndex;
}

// Null without an audio manager or a name, so callers must test the result before use.
XSoundInstancePtr CreateSound(const std::string& strName) {
  IXAudioManager* pAudio = QebGetAudioManager();
  if (!pAudio || strName.empty()) return nullptr;
  return pAudio->CreateSound(strName.c_str(), nullptr);
}
}  // namespace WS_RSGNodeSoundImpl

WS_RSGNodeSound::WS_RSGNodeSound() { m_Colour = {181.0f / 255.0f, 230.0f / 255.0f, 29.0f / 255.0f, 1.0f}; }

WS_RSGNodeSound::~WS_RSGNodeSound() = default;

void WS_RSGNodeSound::ResetToDefaults() {
  WS_RSGNodeTrigger::ResetToDefaults();
  // The hashes stay: the node still answers the same messages, but with default definitions.
  for (auto& [uHash, def] : m_SoundActions) def = WS_SoundEventDef();
  m_IdleSoundEvent = WS_SoundEventDef();
  m_Colour = {181.0f / 255.0f, 230.0f / 255.0f, 29.0f / 255.0f, 1.0f};
}

XIDBase* WS_RSGNodeSound::Clone() const {
  auto* pNode = new WS_RSGNodeSound();
  pNode->CopyNode(*this);
  return pNode;
}

void WS_RSGNodeSound::CopyNode(const WS_RSGNodeSound& source) {
  if (&source == this) return;
  CopyTrigger(source);
  m_IdleSoundEvent = source.m_IdleSoundEvent;
  m_SoundActions = source.m_SoundActions;
}

// An unknown hash gets a new entry here, so the node starts answering that message.
void WS_RSGNodeSound::SetResponseSoundName(uint32_t uMessageHash, const std::string& strName) {
  m_SoundActions[uMessageHash].m_soundName = strName;
}

void WS_RSGNodeSound::SetResponsePadIndex(uint32_t uMessageHash, int32_t iPadIndex) {
  m_SoundActions[uMessageHash].m_PadIndex = iPadIndex;
}

// With a name set, the first update only creates the idle instance and the second plays it. If
// creation gives null, the next update tries again.
bool WS_RSGNodeSound::UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                                    float fParentAngle) {
  TriggerUpdateRuntime(pParentFlags, bParentActive, parentMatrix, fParentAngle);
  if (IXSoundInstance* pIdle = m_IdleSoundEvent.m_pInstance.Get()) {
    if (!m_bDestroyed) {
      // Checked at each update, so a sound that has run out is started again.
      if (!pIdle->IsPlaying()) pIdle->Play(m_IdleSoundEvent.m_PadIndex);
      pIdle->SetPosition(XVector3f{WorldX(), WorldY(), m_WorldMatrix.m43});
    } else if (pIdle->IsPlaying()) {
      pIdle->StopImmediately();
    }
  } else if (!m_IdleSoundEvent.m_soundName.empty()) {
    // Made now, started by a later update.
    m_IdleSoundEvent.m_pInstance = WS_RSGNodeSoundImpl::CreateSound(m_IdleSoundEvent.m_soundName);
  }
  return true;
}

bool WS_RSGNodeSound::OnRTMessage(const RT_Message& message) {
  const auto it = m_SoundActions.find(message.m_uNameHash);
  // A message without a response here never reaches the trigger's own handling.
  if (it == m_SoundActions.end()) return true;
  WS_RSGNodeTrigger::OnRTMessage(message);
  WS_SoundEventDef& response = it->second;
  // Each message makes a new instance, which replaces the one held from the previous message.
  response.m_pInstance = WS_RSGNodeSoundImpl::CreateSound(response.m_soundName);
  if (IXSoundInstance* pSound = response.m_pInstance.Get()) {
    pSound->SetPosition(XVector3f{WorldX(), WorldY(), m_WorldMatrix.m43});
    pSound->Play(response.m_PadIndex);
  }
  return true;
}

bool WS_RSGNodeSound::SerialiserIn(const Json::Value& value) {
  // If the trigger's part fails, the sound definitions keep their former values.
  if (!WS_RSGNodeTrigger::SerialiserIn(value)) return false;
  const Json::Value& s = WS_Json::Member(value, "WS_RSGNodeSound");
  WS_RSGNodeSoundImpl::ReadEventDef(WS_Json::Member(s, "m_IdleSoundEvent"), m_IdleSoundEvent);
  WS_ReadActions(WS_Json::Member(s, "m_SoundActions"), m_SoundActions, &WS_RSGNodeSoundImpl::ReadEventDef);
  return true;
}

bool WS_RSGNodeSound::SerialiserOut(Json::Value& value) const {
  if (!WS_RSGNodeTrigger::SerialiserOut(value)) return false;
  Json::Value& s = value["WS_RSGNodeSound"];
  WS_RSGNodeSoundImpl::WriteEventDef(s["m_IdleSoundEvent"], m_IdleSoundEvent);
  WS_WriteActions(s["m_SoundActions"], m_SoundActions, &WS_RSGNodeSoundImpl::WriteEventDef);
  return true;
}
