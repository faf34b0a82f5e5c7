// One live emitter: the engine object that makes an emitter definition run.
// The particle service creates it from a clone of a definition, keeps it in
// its list and updates it once per frame with its clock; whoever asked for
// it steers it (on and off, place, turn, wind, life span).
//
// Kinds, by the definition's class: XMissileTrailEmitter lays particles
// along the path it travelled; XBasicEmitter and its other subclasses emit
// at a rate; XSnowEmitter rides above the camera. The rain, respawning and
// multiple-animation-set classes have no run time: such an emitter gets no
// state, reports it once and shows nothing.
//
// A definition with a secondary template gives each particle an emitter of
// its own, which follows it; one with a particle-death template starts an
// emitter where each particle dies. Both are made through the particle
// service on the first frame (one per slot, on the layer
// kCarriedEmitterLayer) and go when this emitter goes.
//
// Where particles live: with EmitterUsesWorldSpace the definition's
// EmitterXForm is the emitter's place and particles are born at world
// positions; otherwise particles live in the emitter's own frame, whose
// position and rotation the entity keeps (the renderer adds them).
//
// What is drawn: Init gives the definition a new particle set
// (XPsParticleSet, with the emitter's light as an XPsLight "<Name>_Light"
// when it has one) and asks the graphical resource manager for a
// "ParticleInstance" on the emitter's layer, whose shape of the particle
// shader library "PS_<ShaderResource>_<TextureResource>" takes the set as
// its geometry. After every frame the set gets the frame's particles. In
// local space the instance carries the emitter's place and turn. Without a
// resource manager (headless) no instance is asked for: the emitter runs
// undrawn.
//
// Reference counted (not atomic: one thread, the service's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebPtr.h"

class XParticleEmitter;
class XCustomInstance;
class XPsParticleSet;
class XPsShape;
struct BaseEmitterState;
struct EmitterParticleSet;

class XEmitterEntity : public IXUnknown {
 public:
  enum Kind : int32_t { kKindNone = 0, kKindBasic, kKindMissileTrail, kKindSnow };
  static constexpr const char* kCarriedEmitterLayer = "DRL_RenderGeometry_GameSheep";

  XEmitterEntity();
  ~XEmitterEntity() override;
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override;
  uint32_t Release() override;

  // Takes the definition (a reference), the id and the scene layer the
  // particles are drawn on, and creates the kind's state at fNow.
  // iTotalMemory: the particle memory the other emitters use.
  void Init(XParticleEmitter* pDefinition, int32_t iId, const char* pszLayer, float fNow, int32_t iTotalMemory);
  // One frame at the service's clock; bPaused: the service's pause.
  void Update(float fNow, bool bPaused);

  void SetActive(bool bActive, bool bReset);
  void SetPosition(const float afPosition[3]);
  // Euler angles in radians.
  void SetRotation(const float afAngles[3]);
  void SetWindVector(const float afWind[3]);
  void SetLifeSpan(float fSeconds, float fNow);
  void SetEdges(int32_t iEdges);
  void EnableWindLimit(float fStrength, float fSpeed);
  void ApplyWindGust();
  void SetPaused(bool bPaused) { m_bPaused = bPaused; }
  // The colour every particle is drawn times (the effect colour), folded
  // into the particle set's colours and alphas.
  void SetTint(const float afColour[4]);
  const float* GetTint() const { return m_afTint; }
  // The entity is finished: the service drops it on its next frame.
  void SetFinished() { m_bFinished = true; }

  int32_t GetParticleCount() const;
  bool IsActive() const;
  // The emitter's place: the entity's own position in local space, else the
  // translation of EmitterXForm.
  void GetPosition(float afOut[3]) const;
  void GetRotation(float afOut[3]) const;

  int32_t GetId() const { return m_iId; }
  Kind GetKind() const { return m_eKind; }
  bool IsInitialised() const { return m_bInitFlag; }
  bool IsExpired() const { return m_bEmitterExpired; }
  bool IsFinished() const { return m_bFinished; }
  bool IsListed() const { return m_bListed; }
  void SetListed(bool bListed) { m_bListed = bListed; }
  const std::string& GetLayer() const { return m_strLayer; }
  XParticleEmitter* GetDefinition() const { return m_pDefinition.Get(); }
  BaseEmitterState* GetState() const;
  // The simulation's arrays, or null without a state.
  const EmitterParticleSet* GetParticleSet() const;
  // The definition's particle set as last given the frame's particles
  // (null before Init), the instance that draws it and its shape (null
  // headless).
  XPsParticleSet* GetPsParticleSet() const;
  XCustomInstance* GetInstance() const { return m_pInstance.Get(); }
  XPsShape* GetShape() const { return m_pShape; }
  // Writes the frame's particles and draw settings into the particle set.
  void PublishParticleSet();
  int32_t GetMemoryBytes() const;

 private:
  // One emitter per slot from the template, stopped until its slot is born.
  void MakeCarriedEmitters(std::vector<QebPtr<XEmitterEntity>>& emitters, XParticleEmitter* pTemplate);
  // The emitter has finished: so have the ones its particles carried.
  void Expire();
  // The particle set, its light and the instance that draws it.
  bool MakeGraphics(const char* pszLayer);
  // The shape's bounding sphere about the emitter's place.
  void PlaceBounds();

  uint32_t m_uRefs = 0;
  int32_t m_iId = -1;
  bool m_bInitFlag = false;
  bool m_bEmitterExpired = false;
  bool m_bFinished = false;
  bool m_bPaused = false;
  bool m_bListed = false;
  Kind m_eKind = kKindNone;
  QebPtr<XParticleEmitter> m_pDefinition;
  QebPtr<XCustomInstance> m_pInstance;
  XPsShape* m_pShape = nullptr;             // the instance's (not counted)
  std::string m_strLayer;
  float m_afPosition[3] = {0.0f, 0.0f, 0.0f};  // local space: the emitter's frame
  float m_afRotation[3] = {0.0f, 0.0f, 0.0f};
  float m_afTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_fGustStrength = 0.0f;
  bool m_bGustSway = false;
};
