// Particle effects placed in a level: an idle event that runs at the node
// while the trigger is not destroyed, and responses whose emitters are
// switched on at the node when their message fires. Every emitter takes the
// level's wind as an external force. An event names a particle list file
// under "particles:/", which names the effect files of its emitters.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"

// One particle event ("ParticleEventDef"); copies share the emitters.
struct WS_ParticleEventDef {
  std::string m_Filename;
  bool m_bLoaded = false;
  std::vector<uint32_t> m_Delays;
  // One emitter of the particle service per listed effect file, in list
  // order, and the definitions they were made from.
  std::vector<QebPtr<XEmitterEntity>> m_Emitters;
  std::vector<QebPtr<XParticleEmitter>> m_Effects;
  // Switches the emitters off (particles cleared), marks them finished and
  // lets them go; empties the record.
  void Release();
};

class WS_RSGNodeParticle : public WS_RSGNodeTrigger, public WS_IEventResponder {
 public:
  static constexpr uint32_t kMaxListedFiles = 24;
  // A particle list larger than this is not read.
  static constexpr uint32_t kMaxListBytes = 64u * 1024u;
  // Longer lines are cut to this many characters.
  static constexpr uint32_t kMaxLineLength = 255;

  WS_RSGNodeParticle();
  ~WS_RSGNodeParticle() override;

  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                     float fParentAngle) override;
  void PrepareRuntime() override;
  bool OnRTMessage(const RT_Message& message) override;

  void AddResponse(uint32_t uMessageHash) override {
    m_ParticleActions.emplace(uMessageHash, WS_ParticleEventDef());
  }
  void RemoveResponse(uint32_t uMessageHash) override { m_ParticleActions.erase(uMessageHash); }
  bool HasResponse(uint32_t uMessageHash) const override { return m_ParticleActions.count(uMessageHash) != 0; }

  void CopyNode(const WS_RSGNodeParticle& source);

  // Reads a particle list's text: effect files ("File = ", from the eighth
  // character) and delays ("Delay = ", seconds from the ninth character, to
  // whole milliseconds); comments start with "/". At most 24 files.
  static void ParseParticleList(const char* pText, uint32_t uLength, std::vector<std::string>& files,
                                std::vector<uint32_t>& delays);
  // The definition an effect file ("particles:/" + name, an XML object
  // archive) holds, or null (reported) when it cannot be read as one.
  static QebPtr<XParticleEmitter> LoadEffect(const std::string& strFile);
  // The emitters' render pass for a tier.
  static const char* GetPassName(int32_t iTier);

  WS_ParticleEventDef& GetIdleParticleEvent() { return m_IdleParticleEvent; }
  std::map<uint32_t, WS_ParticleEventDef>& GetParticleActions() { return m_ParticleActions; }

 private:
  bool LoadEvent(WS_ParticleEventDef& def);
  void ResetRecords();
  XVector3f WindForce() const;
  // On (particles kept), at the node, with the wind as its force.
  void StartEmitter(XEmitterEntity& emitter, const XVector3f& force) const;

  WS_ParticleEventDef m_IdleParticleEvent;
  std::map<uint32_t, WS_ParticleEventDef> m_ParticleActions;
};
