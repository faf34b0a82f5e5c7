// The particle service: the engine service task that owns every live
// particle emitter. Asked for an emitter with a definition, it clones the
// definition, wraps the clone in an emitter entity and keeps the entity in
// its active list; it advances every active emitter once per frame with its
// own particle clock (logical time that passes while not paused) and drops
// emitters one frame after they finished. It holds the settings that apply
// to all emitters at once: the rate modifier, the ground level, the pause
// flag and the particle memory the emitters count against their budget.
//
// Drawing: each emitter's particles are the definition's particle set,
// which its "ParticleInstance" resource shows with the particle shape of
// the shader library its definition names ("PS_<shader>_<texture>"); the
// OpenGL draw action's particle batch draws it. The service builds those
// instances through its three creation callbacks. Without a resource
// manager (headless runs) emitters simulate and draw nothing.
//
// One instance at a time (GetInstance). Updated by the task manager: the
// logical pass advances the clock, the graphical pass (main thread)
// updates and draws; game code calls it during those passes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

class XParticleEmitter;
class XEmitterEntity;
class XInteriorNode;

class ParticleService : public Service {
  QEB_DECLARE_CLASS_RECORD(ParticleService, XServiceClass)

 public:
  ParticleService();
  ~ParticleService() override;
  static ParticleService* GetInstance() { return c_pInstance; }

  // A new emitter from a clone of the definition, drawn on the scene layer
  // ("pass:layer"); the entity comes with a reference for the caller. Null
  // for a null definition. With a secondary template each particle carries
  // an emitter of a clone of it; with a particle-death template one starts
  // where each particle dies (world-space definitions only). bFlag is not
  // read.
  QebPtr<XEmitterEntity> CreateEmitter(XParticleEmitter* pDefinition, const char* pszLayer, bool bFlag = true,
                                       XParticleEmitter* pSecondary = nullptr, XParticleEmitter* pDeath = nullptr);
  // Finished emitters are never kept for a restart in this system: the
  // entity is not in the idle list, which is reported ("list").
  void RestartEmitter(XEmitterEntity* pEntity);
  // Finishes every active emitter; the next Update marks them done and the
  // one after drops them.
  void FinishAll();
  // A negative modifier is reported and taken as 0.
  void SetRateModifier(float fRate);
  float GetRateModifier() const { return m_fEmitterRateModifier; }
  // The height below which the particles of emitters that allow it die
  // (the sea's surface); no height before the first is set.
  void SetGroundLevel(float fLevel);
  bool HasGroundLevel() const { return m_bGroundLevelSet; }
  float GetGroundLevel() const { return m_fGroundLevel; }
  void SetPaused(bool bPaused) { m_bPaused = bPaused; }
  bool IsPaused() const { return m_bPaused; }
  float GetClock() const { return m_fClock; }
  int32_t GetParticleMemory() const { return m_iParticleMemory; }
  int32_t GetActiveCount() const { return m_iActiveCount; }
  int32_t GetTotalParticleCount() const;
  // Where the service says, once, that its first particles live (null:
  // nowhere).
  using LogSink = void (*)(const char* pszLine);
  static void SetLogSink(LogSink pfnSink) { s_pfnLogSink = pfnSink; }
  static void Log(const char* pszLine) {
    if (s_pfnLogSink != nullptr) s_pfnLogSink(pszLine);
  }
  // Emitters made since birth, and the most particles live at once after
  // a frame.
  int32_t GetEmittersMade() const { return m_iNextEmitterId; }
  int32_t GetPeakParticleCount() const { return m_iPeakParticles; }
  // The active entity of that id (a new reference), or null.
  QebPtr<XEmitterEntity> FindEmitter(int32_t iId) const;

  // The named-definition registry: definitions read from effect files of
  // one folder and kept under a name. Not used by the game.
  void SetDefinitionDirectory(const char* pszFolder) { m_strDefinitionDirectory = pszFolder ? pszFolder : ""; }
  const std::string& GetDefinitionDirectory() const { return m_strDefinitionDirectory; }
  // Reads "<folder>/<name>" (an object archive whose root is an emitter
  // definition that passes XParticleEmitter::AcceptLoaded); null, reported,
  // when it cannot.
  QebPtr<XParticleEmitter> LoadDefinition(const char* pszName) const;
  // Loads the definition named by the decimal text of each signed byte and
  // keeps it under that text, replacing what was kept.
  void PreloadDefinitions(const uint8_t* pCodes, uint32_t uCount);
  // A fresh clone of the kept definition, or null.
  QebPtr<XParticleEmitter> FindDefinition(const char* pszName) const;
  size_t GetDefinitionCount() const { return m_NamedDefinitions.size(); }

  // The frame update at the given clock.
  float Update(float fNow) override;
  // Advances the clock by the logical time passed (not while paused).
  float LogicalUpdate(float fTime) override;
  // Update with the clock.
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates | kWantsGraphicalUpdates; }
  HRESULT OnMessage(Message* pMsg) override;

  // The particle shader library (a group of particle shapes); the caller
  // keeps it alive.
  void SetShaderLibrary(XInteriorNode* pLibrary) { m_pShaderLibrary = pLibrary; }
  XInteriorNode* GetShaderLibrary() const { return m_pShaderLibrary; }
  // The shape an emitter's instance asks for ("PS_<shader>_<texture>"), set
  // by the entity just before it asks.
  static void SetCurrentShaderName(const char* pszName) { s_strCurrentShaderName = pszName ? pszName : ""; }
  static const std::string& GetCurrentShaderName() { return s_strCurrentShaderName; }

  // The creation callbacks of the "ParticleInstance" resource:
  // the descriptor's object, a group "PartServiceROOT" copied for each
  // instance; each instance's copy gets a clone of the library's shape of
  // the current shader name (the first shape when none has it); releasing
  // an instance needs nothing.
  static HRESULT CreateParticleDesc(IXUnknown* pTarget);
  static HRESULT CreateParticleInst(IXUnknown* pTarget);
  static HRESULT DeleteParticleInstance(IXUnknown* pTarget);

 private:
  struct Entry {
    QebPtr<XEmitterEntity> m_pEmitter;
    bool m_bDone = false;
  };
  // The clone of a definition (held), or null when the object is none.
  static QebPtr<XParticleEmitter> CloneDefinition(const XParticleEmitter* pDefinition);

  static inline ParticleService* c_pInstance = nullptr;
  static inline LogSink s_pfnLogSink = nullptr;
  static inline std::string s_strCurrentShaderName;

  bool m_bPaused = false;
  // The active list, oldest first (updated newest first, as a list whose
  // head is the newest entry).
  std::vector<Entry> m_Active;
  int32_t m_iActiveCount = 0;
  int32_t m_iParticleMemory = 0;
  int32_t m_iNextEmitterId = 0;
  float m_fClock = 0.0f;
  float m_fLastLogicalTime = 0.0f;
  bool m_bGroundLevelSet = false;
  float m_fGroundLevel = 0.0f;
  float m_fEmitterRateModifier = 1.0f;
  XInteriorNode* m_pShaderLibrary = nullptr;
  int32_t m_iPeakParticles = 0;
  std::string m_strDefinitionDirectory;
  std::map<std::string, QebPtr<XParticleEmitter>> m_NamedDefinitions;
};
