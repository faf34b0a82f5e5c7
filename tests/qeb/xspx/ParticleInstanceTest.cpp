// What an emitter draws with: its definition's particle set, the emitter's
// light, and the "ParticleInstance" resource built by the particle
// service's callbacks, whose shape is a clone of the shader library's entry
// "PS_<shader>_<texture>" (the first entry when none has that name) and
// takes the set as its geometry; the set gets each frame's particles, with
// the emitter's tint in their colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xspx/EmitterState.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xspx/XEmitterEntity.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace particleinstance {

// Emitter builds a basic definition, the fixture starts the class libraries, the resource manager
// and a particle service, and CreateEmitter on that service turns the definition into an entity
// with a particle set and an instance. The resource and its callbacks have to be registered, and
// the shader library set, before an emitter is created. Frame then moves the clock and updates the
// service, and ShapeOf walks from an entity's instance down to the shape under test. The cull test
// stands apart from the fixture: it builds its own service and pairs a hand-made set and shape for
// each definition it asks about.
QebPtr<XBasicEmitter> Emitter(const char* pszShader, const char* pszTexture) {
  QebPtr<XBasicEmitter> p;
  p.Attach(XSNewContainer<XBasicEmitter>());
  p->m_Rate = 10.0f;
  p->m_InitialEnergy = 5.0f;
  p->m_MaxParticles = 8;
  p->m_LifeSpan = -1.0f;
  p->m_InitialSize = 2.0f;
  p->m_InitialAlpha = 0.5f;
  p->m_FinalSpeedFactor = 1.0f;
  p->m_FinalSizeFactor = 1.0f;
  p->m_BoundsSphereRadius = 300.0f;
  p->m_ShaderResource = pszShader;
  p->m_TextureResource = pszTexture;
  return p;
}

class ParticleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fatal assertions further down end SetUp early, and googletest then skips the test body but
    // still runs TearDown.
    StartParticleLibraryOnce();
    xrmbundletest::StartClasses();
    // A fixed seed makes the random draws the same on each run.
    EmitterRnd::Seed(5);
    XGraphicalResourceManager::RegisterKindPool(kRDT_Custom, &XCustomDescriptor::GetPool());
    // Eight leaves room for the four emitters that the first test holds at once.
    scope.pGrm->SetMaxInstances(kRDT_Custom, 8);
    scope.Start();
    XBundleStringTableData tables;
    // Both names recur letter for letter in the RegisterCallback calls below, which tie them to
    // the service's functions.
    tables.callbackFunctions = {"CreateParticleDesc", "CreateParticleInst"};
    ASSERT_EQ(scope.pGrm->SetBundleStrings(tables), 0);
    ASSERT_EQ(scope.pGrm->RegisterCallback("CreateParticleDesc", &ParticleService::CreateParticleDesc), 0);
    ASSERT_EQ(scope.pGrm->RegisterCallback("CreateParticleInst", &ParticleService::CreateParticleInst), 0);
    pResource.Attach(xrmbundletest::NewCustom("ParticleInstance", 0, 1, -1, -1));
    ASSERT_EQ(pResource->Load(), 0);
    ASSERT_EQ(pResource->PostLoad(), 0);
    ASSERT_EQ(scope.pGrm->RegisterDescriptor(pResource.Get()), 0);
    pLibrary.Attach(XSNewContainer<XGroup>());
    // PS_Glow_Beam comes first on purpose: a match by name on PS_Smoke_Puff can then be told from
    // the fallback to the first entry.
    for (const char* pszName : {"PS_Glow_Beam", "PS_Smoke_Puff"}) {
      QebPtr<XPsShape> pShape;
      pShape.Attach(XSNewContainer<XPsShape>());
      pShape->m_Name = pszName;
      // The local pointer lets go of its shape at the end of each pass, so from then on the group
      // is what keeps it.
      XMFImpl::AppendInterface(pLibrary.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pShape.Get())));
    }
    pService = new ParticleService;
    pService->SetShaderLibrary(pLibrary.Get());
  }
  // The service goes before the resource its emitters draw with. The remaining members are
  // destroyed afterwards in reverse order of declaration, so scope, declared first, goes last.
  void TearDown() override {
    pService = nullptr;
    pResource = nullptr;
  }
  // LogicalUpdate takes the absolute time, not the step: two calls pass 0.25 and 0.5. Update gets
  // the service's own clock, which falls behind fTime once the service has been paused.
  void Frame() {
    fTime += 0.25f;
    pService->LogicalUpdate(fTime);
    pService->Update(pService->GetClock());
  }
  // The shape below the instance's copy of the resource's group.
  static XPsShape* ShapeOf(XEmitterEntity* pEntity) {
    XCustomInstance* pInstance = pEntity->GetInstance();
    // An emitter whose instance failed or was never made gives null, so callers check the result
    // before they use it.
    if (pInstance == nullptr || pInstance->GetRootNode() == nullptr) return nullptr;
    auto* pGroup = static_cast<XGroup*>(XSListEntry(pInstance->GetRootNode()->m_Children, 0));
    // The casts here are unchecked, so the name and the count confirm the expected layout. They
    // are EXPECTs because googletest's ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(pGroup->m_Name, XString("PartServiceROOT"));
    EXPECT_EQ(XSListCount(pGroup->m_Children), 1u);
    return static_cast<XPsShape*>(XSListEntry(pGroup->m_Children, 0));
  }

  xrmtest::GrmTestScope scope;
  QebPtr<XCustomDescriptor> pResource;
  QebPtr<XGroup> pLibrary;
  QebPtr<ParticleService> pService;
  float fTime = 0.0f;
};

// The third case takes its two words from different entries: no entry is called PS_Smoke_Beam, so
// half a match does not count and the first entry is used.
TEST_F(ParticleInstanceTest, TheShapeIsTheLibrarysEntryOfTheDefinitionsNamesElseTheFirst) {
  const struct {
    const char* pszShader;
    const char* pszTexture;
    const char* pszShape;
  } kCases[] = {{"Smoke", "Puff", "PS_Smoke_Puff"}, {"Glow", "Beam", "PS_Glow_Beam"}, {"Smoke", "Beam", "PS_Glow_Beam"},
                {"", "", "PS_Glow_Beam"}};
  std::vector<QebPtr<XEmitterEntity>> emitters;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszShape);
    QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(Emitter(c.pszShader, c.pszTexture).Get(), "L1");
    ASSERT_TRUE(pEntity && pEntity->IsInitialised());
    XPsShape* pShape = ShapeOf(pEntity.Get());
    ASSERT_NE(pShape, nullptr);
    EXPECT_EQ(pShape->m_Name, XString(c.pszShape));
    EXPECT_NE(pShape, XSListEntry(pLibrary->m_Children, 0)) << "a clone, not the library's own";
    EXPECT_NE(pShape, XSListEntry(pLibrary->m_Children, 1));
    // The same pointer, not an equal set: what the simulation writes is what the shape draws.
    EXPECT_EQ(pShape->m_pGeometry, pEntity->GetPsParticleSet());
    EXPECT_EQ(pShape->m_Bounds.Radius, 300.0f);
    // Holding all the emitters keeps their shapes alive together, so the address comparison after
    // the loop cannot be upset by reused memory. Emitters 1 and 2 are compared because both come
    // from PS_Glow_Beam.
    emitters.push_back(pEntity);
  }
  // Every emitter has its own instance and shape.
  EXPECT_NE(ShapeOf(emitters[1].Get()), ShapeOf(emitters[2].Get()));
  EXPECT_EQ(XSListCount(pLibrary->m_Children), 2u) << "the library is left as it was";
}

TEST_F(ParticleInstanceTest, TheSimulationWritesTheSetsArraysTheTintGoesWithTheSetAndTheInstanceCarriesALocalEmitter) {
  QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(Emitter("Smoke", "Puff").Get(), "L2");
  ASSERT_TRUE(pEntity);
  // The second argument asks for a reset of the live particles, which is not wanted here.
  pEntity->SetActive(true, false);
  const float kTint[4] = {0.5f, 1.0f, 0.25f, 0.5f};
  pEntity->SetTint(kTint);
  const float kPlace[3] = {40.0f, -8.0f, 0.0f};
  pEntity->SetPosition(kPlace);
  // Four frames make 1 s, so a rate of 10 asks for ten births and the limit of 8 caps them. With
  // an energy of 5 none dies in that time.
  for (int i = 0; i < 4; ++i) Frame();
  const BaseEmitterState* pState = pEntity->GetState();
  ASSERT_GT(pState->nActiveCount, 1);
  XPsParticleSet* pSet = pEntity->GetPsParticleSet();
  ASSERT_NE(pSet, nullptr);
  // nLastActive is a slot index, so the arrays are one longer: a last slot of 7 means 8 elements.
  // It can exceed the live count when there are holes below it.
  const uint32_t n = static_cast<uint32_t>(pState->nLastActive + 1);
  ASSERT_EQ(XArrayCount<XCoord4f>(pSet->m_PositionSize), n);
  // The simulation writes the set's own arrays: the state's particles are
  // the drawn ones, nothing copied. The tint goes with the set, for the
  // draw to fold in; the definition has no colour change, so no colours.
  EXPECT_EQ(static_cast<const void*>(pState->m_Set.m_Positions.begin()), XArrayData<XCoord4f>(pSet->m_PositionSize));
  EXPECT_EQ(pState->m_Set.m_Alphas.begin(), XArrayData<float>(pSet->m_Alpha));
  EXPECT_EQ(XArrayCount<float>(pSet->m_Alpha), n);
  EXPECT_EQ(XArrayCount<XColor4f>(pSet->m_Color), 0u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(pSet->m_aTint[k], kTint[k]) << k;
  const XCoord4f* pParticles = XArrayData<XCoord4f>(pSet->m_PositionSize);
  // The fourth component, w, holds the particle's size.
  for (uint32_t i = 0; i < n; ++i) EXPECT_GE(pParticles[i].w, 0.0f);
  // Local space: the particles stay in the emitter's frame, which the
  // instance carries.
  EXPECT_EQ(pSet->m_ParticlesInWorldSpace, 0u);
  EXPECT_EQ(pEntity->GetInstance()->GetPosition(), (XVector3f{40.0f, -8.0f, 0.0f}));
}

TEST_F(ParticleInstanceTest, AWorldSpaceEmittersBoundsFollowItsPlace) {
  QebPtr<XBasicEmitter> pDef = Emitter("Smoke", "Puff");
  // This switch makes the particles carry world positions, the opposite of the local emitter in
  // the test before.
  pDef->m_EmitterUsesWorldSpace = 1;
  QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(pDef.Get(), "L1");
  const float kPlace[3] = {120.0f, 60.0f, -5.0f};
  pEntity->SetPosition(kPlace);
  Frame();
  const XPsShape* pShape = ShapeOf(pEntity.Get());
  ASSERT_NE(pShape, nullptr);
  EXPECT_EQ(pShape->m_Bounds.GetCentre(), (XVector3f{120.0f, 60.0f, -5.0f}));
  EXPECT_EQ(pShape->m_Bounds.Radius, 300.0f);
  // The place is already in the particles' positions, so moving the instance as well would apply
  // it twice.
  EXPECT_EQ(pEntity->GetInstance()->GetPosition(), (XVector3f{0.0f, 0.0f, 0.0f})) << "the instance stays put";
}

TEST_F(ParticleInstanceTest, WithoutALibraryTheInstanceFailsAndTheEmitterStaysUninitialised) {
  pService->SetShaderLibrary(nullptr);
  // The capture has to exist before CreateEmitter runs, or the two reports would not be recorded.
  // They are matched by the exact text of the asserted expression.
  QebAssertCapture reports;
  QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(Emitter("Smoke", "Puff").Get(), "L1");
  EXPECT_TRUE(reports.HasExpression("pCtr != 0"));
  EXPECT_TRUE(reports.HasExpression("hRes==S_OK"));
  ASSERT_TRUE(pEntity);
  EXPECT_FALSE(pEntity->IsInitialised());
  EXPECT_EQ(pEntity->GetPsParticleSet(), nullptr) << "the failed emitter's set is let go";
  EXPECT_EQ(ParticleService::CreateParticleInst(nullptr), S_OK) << "no instance: nothing to do";
}

TEST_F(ParticleInstanceTest, AnEmittersLightIsNamedAfterItAndSwitchedByItsRunningTime) {
  QebPtr<XBasicEmitter> pDef = Emitter("Smoke", "Puff");
  pDef->m_Name = "Blast";
  pDef->m_LifeSpan = 2.0f;
  pDef->m_HasADeferredLight = 1;
  QebPtr<XEmitterLightData> pLight;
  pLight.Attach(XSNewContainer<XEmitterLightData>());
  pLight->m_DefLightMode = kDefLightModeLightTurnOff;
  pLight->m_TurnOff = 1.5f;
  pLight->m_Radius = 64.0f;
  pLight->m_Colour[0] = 1.0f;
  pLight->m_Colour[1] = 0.5f;
  // The definition's field is assigned as a plain pointer, which counts no reference. Without the
  // AddRef, pLight and the definition would both release the single one.
  pDef->m_DeferredLight = pLight.Get();
  pLight->AddRef();  // the definition's
  QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(pDef.Get(), "L1");
  // A plain pointer into the emitter's set, good only while pEntity is held.
  const XPsLight* pSetLight = pEntity->GetPsParticleSet()->m_DeferredLight;
  ASSERT_NE(pSetLight, nullptr);
  EXPECT_EQ(pSetLight->m_Name, XString("Blast_Light"));
  EXPECT_EQ(pSetLight->m_Enable, 0u);
  EXPECT_EQ(pSetLight->m_isDirectional, 0u);
  EXPECT_EQ(pSetLight->m_Cutoff, -1.0f);
  EXPECT_EQ(pSetLight->m_Radius, 64.0f);
  // The third component was never assigned above, so its expected 0 is the light data's default.
  EXPECT_EQ(pSetLight->m_Colour, (XColor3f{1.0f, 0.5f, 0.0f}));
  pEntity->SetActive(true, false);
  std::vector<bool> lit;
  for (int i = 0; i < 8; ++i) {
    Frame();
    // The fifth frame ends at 1.25 s and is still lit; the sixth ends at exactly 1.5 s and is not.
    lit.push_back(pSetLight->m_Enable != 0);
  }
  // Lit while the running time is below 1.5 s (frames of 0.25 s).
  EXPECT_EQ(lit, (std::vector<bool>{true, true, true, true, true, false, false, false}));
  // A definition without light data has no light.
  EXPECT_EQ(pService->CreateEmitter(Emitter("Smoke", "Puff").Get(), "L1")->GetPsParticleSet()->m_DeferredLight,
            nullptr);
}

}  // namespace particleinstance

namespace particleinstance {

// The cull-and-sort pass skips an emitter's shape while its definition has
// nothing to show: a basic emitter without a live particle, and the kinds
// without a run time; snow and trails are always filed.
TEST(ParticleCullTest, ABasicEmitterWithoutLiveParticlesIsSkippedAndTheOthersByKind) {
  StartParticleLibraryOnce();
  XS_RegisterCullSortMethods();
  // There is no resource manager here, so emitters get a set but no instance; that is why the
  // shapes are put together by hand below.
  QebPtr<ParticleService> pService = new ParticleService;
  IXUnknown* pObject = XCullSortAction::c_class.CreateInstance();
  ASSERT_NE(pObject, nullptr);
  QebPtr<XCullSortAction> a = static_cast<XCullSortAction*>(static_cast<IXAction*>(pObject));
  a->SetBinCount(4);
  QebPtr<XCamera> pCamera = new XCamera;
  for (uint32_t i = 0; i < 4; ++i) {
    a->SetBinSortMode(i, XCullSortAction::kSortNone);
    a->SetBinCamera(i, pCamera.Get());
  }
  // The two geometry classes go to bins 2 and 3, so adding those two counts finds the shape
  // whichever class it is filed under.
  a->SetGeomClassBin(0, 2);
  a->SetGeomClassBin(1, 3);
  // The shape of the emitter's set, as its instance holds it.
  const auto filed = [&](XParticleEmitter* pDef) {
    QebPtr<XPsParticleSet> pSet;
    pSet.Attach(XSNewContainer<XPsParticleSet>());
    // No reference is added for the definition, so it must outlive the call; the callers below
    // hold it in their own pointers.
    pSet->m_pEmitter = pDef;
    QebPtr<XPsShape> pShape;
    pShape.Attach(XSNewContainer<XPsShape>());
    // The shape's geometry pointer needs a reference of its own, besides the one pSet releases
    // when the lambda returns.
    pSet->AddRef();
    pShape->m_pGeometry = pSet.Get();
    // Without the reset, items filed by earlier calls would be counted again; with it the result
    // is 0 or 1.
    a->Reset();
    EXPECT_EQ(a->Apply(pShape.Get()), 0);
    return a->GetBinItemCount(2) + a->GetBinItemCount(3);
  };
  QebPtr<XBasicEmitter> pBasic = Emitter("Smoke", "Puff");
  QebPtr<XEmitterEntity> pEntity = pService->CreateEmitter(pBasic.Get(), "L1");
  // The emitter runs on its own copy of the definition, so the live particles are seen through
  // this one and not through pBasic.
  XParticleEmitter* pLive = pEntity->GetDefinition();
  EXPECT_EQ(filed(pLive), 0u) << "nothing born yet";
  pEntity->SetActive(true, false);
  // A single step of 0.5 s at a rate of 10 asks for five particles.
  pService->LogicalUpdate(0.5f);
  pService->Update(pService->GetClock());
  ASSERT_GT(pEntity->GetParticleCount(), 0);
  // Set and shape are built anew in each call, so the changed answer comes from the definition's
  // live particles alone.
  EXPECT_EQ(filed(pLive), 1u);
  // The other kinds by their class.
  QebPtr<XSnowEmitter> pSnow;
  pSnow.Attach(XSNewContainer<XSnowEmitter>());
  EXPECT_EQ(filed(pSnow.Get()), 1u);
  QebPtr<XMissileTrailEmitter> pTrail;
  pTrail.Attach(XSNewContainer<XMissileTrailEmitter>());
  EXPECT_EQ(filed(pTrail.Get()), 1u);
  QebPtr<XRespawningParticleEmitter> pRespawning;
  pRespawning.Attach(XSNewContainer<XRespawningParticleEmitter>());
  // This definition went through no service and has no live particles, yet unlike the snow and
  // trail ones it is skipped.
  EXPECT_EQ(filed(pRespawning.Get()), 0u);
  QebPtr<XMultipleAnimSetEmitter> pSets;
  pSets.Attach(XSNewContainer<XMultipleAnimSetEmitter>());
  EXPECT_EQ(filed(pSets.Get()), 0u);
  QebPtr<XRainEmitter> pRain;
  pRain.Attach(XSNewContainer<XRainEmitter>());
  EXPECT_EQ(filed(pRain.Get()), 1u) << "the definition's own answer";
  // pRain went only through filed, never through CreateEmitter, so its state does not come from
  // the creation of an emitter.
  EXPECT_NE(pRain->GetState(), nullptr) << "it was given a state";
}

}  // namespace particleinstance
