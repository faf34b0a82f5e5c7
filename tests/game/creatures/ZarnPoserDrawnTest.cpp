// The poser's drawing side: the creature's mesh instance and its control
// animations, the attachment slots (cosmetics, a held hat, the vital hat),
// the clip each body action plays, the tail, tints and team colour, the
// death plunger, and what the logic update marks for the mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/creatures/ZarnPoser.h"
#include "game/equipment/TweakCache.h"
#include "game/matchspec/MatchSpec.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

constexpr float kDrawnDt = 1.0f / 60.0f;

const char kDrawnGroups[] =
    "ZarnAnimationGroups = {\n"
    "Breathe = { Anim = \"Breathe\"; Speech = \"\"; }\n"
    "Dying = { Anim = \"Die\"; Speech = \"\"; Anim = \"DieSpin\"; Speech = \"\"; }\n"
    "Drowning = { Anim = \"Drown\"; Speech = \"\"; }\n"
    "RandomIdles = { Anim = \"IdleA\"; Speech = \"\"; }\n"
    "Dancing = { Anim = \"Dance\"; Speech = \"\"; }\n"
    "}\n";

// The attachment records the slots are tested with: one per slot, one that
// covers nothing and one without a resource.
const char kDrawnAttachments[] =
    "ZarnAttachments = {\n"
    "Cap = { Type = \"ZarnAttachment\"; Attachment = { Resource = \"Cap\"; MappedPath = \"bootData:/Attachments/\";"
    " Locator = \"Heads\"; CoversHead = true; } }\n"
    "Goggles = { Type = \"ZarnAttachment\"; Attachment = { Resource = \"Goggles\"; Locator = \"Head\";"
    " CoversEyes = true; CoversMouth = true; } }\n"
    "Tash = { Type = \"ZarnAttachment\"; Attachment = { Resource = \"Tash\"; Locator = \"Head\"; CoversMouth = true; } }\n"
    "NoHat = { Type = \"ZarnAttachment\"; Attachment = { Resource = \"\"; Locator = \"Head\"; } }\n"
    "Ghost = { Type = \"ZarnAttachment\"; Attachment = { Resource = \"\"; Locator = \"Head\"; CoversHead = true; } }\n"
    "}\n";

QebPtr<QebScript::Datum> DrawnParse(const char* pszText) {
  return QebScript::Datum::Parse("test", pszText, pszText + std::strlen(pszText));
}

struct DrawnDataSystem {
  DrawnDataSystem() { QebScript::Datum::InitSystem(); }
  ~DrawnDataSystem() { QebScript::Datum::ShutdownSystem(); }
};

template <class T>
T* DrawnAdd(XInteriorNode* pParent, const char* pszName, XVector3f v) {
  T* p = XSNewContainer<T>();
  p->m_Name = pszName;
  XTransform* pMove = XSNewContainer<XTransform>();
  pMove->SetTranslate(v);
  p->m_pCore = pMove;
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(p)));
  p->Release();
  return p;
}

// The clips of the test creature: every clip the poser names, one second
// each unless given. "Walk" moves the right wrist up 4 a second; "Breathe"
// holds it at 1 (so a pose shows which of the two it came from).
const struct DrawnClip {
  const char* pszName;
  float fLength;
} kDrawnClips[] = {
    {"Breathe", 2.0f}, {"Walk", 1.0f}, {"Fall", 1.0f}, {"Jump", 0.8f}, {"JumpUp", 0.8f}, {"Backflip", 1.0f},
    {"Forwardflip", 1.0f}, {"JumpStart", 0.3f}, {"Land", 0.5f}, {"SkidToStand", 0.5f}, {"Recover", 0.4f},
    {"Surrender", 2.0f}, {"RecoverBurried", 1.0f}, {"Electrocuted", 1.0f}, {"Blastflight", 1.0f}, {"Skid", 1.0f},
    {"Ninjarope", 1.0f}, {"Tarzan", 1.0f}, {"UnderWater", 1.0f}, {"UnderWaterMouth", 1.0f}, {"Vault", 1.0f},
    {"Die", 1.5f}, {"DieSpin", 2.5f}, {"Drown", 3.0f}, {"IdleA", 1.0f}, {"Dance", 1.0f},
    {"TintPoisoned", 2.0f}, {"TintElectrocuted", 2.0f}, {"TintElectrocutedToPoisoned", 2.0f}, {"TintBurnt", 3.0f},
    {"TintBurntToPoisoned", 3.0f}, {"TintNone", 2.0f}, {"TailAngle1", 2.0f}, {"TailAngle2", 2.0f},
    {"HeadRotX", 1.0f}, {"HeadRotY", 1.0f}, {"EyesUD", 1.0f}, {"EyesLR", 1.0f}, {"LeftArmRotY", 1.0f},
    {"LeftArmRotX", 1.0f}, {"RightArmRotY", 1.0f}, {"RightArmRotX", 1.0f}, {"PoseBlend", 1.0f},
    {"EmoteBlend", 1.0f}, {"Base", 1.0f}, {"Teeth", 1.0f}, {"Abductee", 1.0f}, {"A", 1.0f}, {"Cons", 1.0f},
    {"EI", 1.0f}, {"FV", 1.0f}, {"L", 1.0f}, {"MBP", 1.0f}, {"O", 1.0f}, {"QUW", 1.0f}, {"NoEyebrows", 1.0f},
    {"HopLeft", 0.5f}, {"HopRight", 0.5f}, {"Team1", 1.0f}, {"Team2", 1.0f}, {"Team3", 1.0f}, {"Team4", 1.0f},
    {"Team5", 1.0f}, {"Team6", 1.0f}, {"GunDraw", 0.3f}, {"GunHold", 1.0f}};

// The test creature's poisoned colour.
constexpr float kDrawnPoison[3] = {0.5f, 0.75f, 0.25f};

// A skinned-looking test creature: bones as groups with transform cores
// (Root, Head, Wrist_R), the locators under them, and the clips above.
QebPtr<XMeshDescriptor> DrawnZarnMesh() {
  XGroup* pRoot = XSNewContainer<XGroup>();
  pRoot->m_Name = "Zarn";
  XGroup* pWrist = DrawnAdd<XGroup>(pRoot, "Wrist_R", {5.0f, 6.0f, 0.0f});
  DrawnAdd<XGroup>(pWrist, "Hand_R", {0.0f, 0.0f, 0.0f});
  XGroup* pHead = DrawnAdd<XGroup>(pRoot, "HeadBone", {0.0f, 14.0f, 0.0f});
  DrawnAdd<XGroup>(pHead, "Head", {0.0f, 0.0f, 0.0f});
  DrawnAdd<XGroup>(pHead, "Heads", {0.0f, 1.5f, 0.0f});
  DrawnAdd<XGroup>(pHead, "Zarn1", {0.0f, 2.0f, 0.0f});
  // The body's colour channel and a skin shape in the tinted material.
  DrawnAdd<XGroup>(pRoot, ZarnPoser::kBodyTintChannel, {0.0f, 0.0f, 0.0f});
  auto* pBody = XSNewContainer<XSkinShape>();
  pBody->m_Name = "Body";
  auto* pMaterial = XSNewContainer<XSimpleShader>();
  pMaterial->m_Name = ZarnPoser::kBodyTintMaterial;
  pBody->m_pShader = pMaterial;  // the reference made is the shape's
  XGroup* pSkin = DrawnAdd<XGroup>(pRoot, "Skin", {0.0f, 0.0f, 0.0f});
  XMFImpl::AppendInterface(pSkin, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)));
  pBody->Release();
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(4);
  *pClips->GetAttribute(0) = XAnimAttribute{
      "Wrist_R", static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex()), 1, 0x01};
  const auto uScale = static_cast<uint8_t>(XTransform::c_class.FindField("Scale")->GetIndex());
  for (uint8_t uAxis = 0; uAxis < 3; ++uAxis)
    *pClips->GetAttribute(1u + uAxis) = XAnimAttribute{ZarnPoser::kBodyTintChannel, uScale, uAxis, 0x01};
  for (const DrawnClip& c : kDrawnClips) {
    const bool bWalk = std::strcmp(c.pszName, "Walk") == 0, bBreathe = std::strcmp(c.pszName, "Breathe") == 0;
    // The tints pose the channel in their colour, "TintNone" white.
    const bool bPoison = std::strcmp(c.pszName, "TintPoisoned") == 0, bNone = std::strcmp(c.pszName, "TintNone") == 0;
    if (bPoison || bNone) {
      XAnimChannelArray* pChannels = nullptr;
      pClips->AddClip(XAnimClipInfo{c.pszName, c.fLength}, &pChannels);
      for (uint32_t k = 0; k < 3; ++k) {
        const float f = bNone ? 1.0f : kDrawnPoison[k];
        (*pChannels)[1 + k].uFlags = XAnimChannelRecord::kMustContribute;
        (*pChannels)[1 + k].keys = {XAnimKey{0.0f, f, 1.0f, 0.0f, 1.0f, 0.0f},
                                    XAnimKey{c.fLength, f, 1.0f, 0.0f, 1.0f, 0.0f}};
      }
      continue;
    }
    if (!bWalk && !bBreathe) {
      pClips->AddClip(XAnimClipInfo{c.pszName, c.fLength}, nullptr);
      continue;
    }
    XAnimChannelArray* pChannels = nullptr;
    pClips->AddClip(XAnimClipInfo{c.pszName, c.fLength}, &pChannels);
    (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
    if (bWalk)
      (*pChannels)[0].keys = {XAnimKey{0.0f, 0.0f, 1.0f, 4.0f, 1.0f, 4.0f},
                              XAnimKey{1.0f, 4.0f, 1.0f, 4.0f, 1.0f, 4.0f}};
    else
      (*pChannels)[0].keys = {XAnimKey{0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                              XAnimKey{2.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}};
  }
  pClips->Optimise();
  return MeshOfGraph("Zarn", pRoot, pClips.Get());
}

// A mesh of one node, "Part", whose clips (one second each, still) bind to it.
QebPtr<XMeshDescriptor> DrawnPartMesh(const char* pszName, const std::vector<const char*>& clips) {
  XGroup* pRoot = XSNewContainer<XGroup>();
  pRoot->m_Name = pszName;
  DrawnAdd<XGroup>(pRoot, "Part", {0.0f, 1.0f, 0.0f});
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(1);
  *pClips->GetAttribute(0) =
      XAnimAttribute{"Part", static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex()), 1, 0x01};
  for (const char* pszClip : clips) pClips->AddClip(XAnimClipInfo{pszClip, 1.0f}, nullptr);
  pClips->Optimise();
  return MeshOfGraph(pszName, pRoot, pClips.Get());
}

// A started manager with the game layer, the test creature and the meshes
// that hang on it.
struct DrawnMeshes {
  explicit DrawnMeshes(bool bWithZarn = true) {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 32);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(ZarnPoser::kGameMidLayer);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    if (bWithZarn) meshes.push_back(DrawnZarnMesh());
    meshes.push_back(DrawnPartMesh("Gun", {"GunDraw", "GunHold"}));
    meshes.push_back(DrawnPartMesh("TopHat", {"GunDraw", "GunHold"}));
    meshes.push_back(DrawnPartMesh("IO_DeathPlunger_01", {"Die"}));
    for (const char* pszName : {"Cu_HatTarget_01", "Cap", "Goggles", "Tash"})
      meshes.push_back(LocatorTestMesh(pszName, {}));
    for (const QebPtr<XMeshDescriptor>& p : meshes) scope.pGrm->RegisterDescriptor(p);
  }
  xrmtest::GrmTestScope scope;
  std::vector<QebPtr<XMeshDescriptor>> meshes;
};

class ZarnPoserDrawnTest : public ::testing::Test {
 protected:
  DrawnDataSystem m_DataSystem;
  void SetUp() override {
    GameOptions::Create();
    m_pMeshes = std::make_unique<DrawnMeshes>();
    m_pGroups = new ResourceGroupMan;
    m_pGroups->Initialise();
    QebPtr<QebScript::Datum> pRecords = DrawnParse(kDrawnAttachments);
    for (uint32_t u = 0; u < pRecords->GetChildCount(); ++u)
      m_pGroups->AddResourceGroup(kResourceType_ZarnAttachment, pRecords->GetChild(u));
    if (!TweakCache::IsInitialised()) TweakCache::Initialise();
    m_pPoser = MakePoser();
    m_Asserts.Clear();
  }
  void TearDown() override {
    m_pPoser->ReleaseGraphics();
    m_pPoser = nullptr;
    m_pGroups = nullptr;
    m_pMeshes.reset();
    for (const QebPtr<QebScript::Datum>& p : m_Blocks) TweakCache::Unregister(p.Get());
  }
  static QebPtr<ZarnPoser> MakePoser() {
    QebPtr<ZarnPoser> p = new ZarnPoser;
    p->Initialize();
    p->LoadClipLibrary();
    QebPtr<QebScript::Datum> pRoot = DrawnParse(kDrawnGroups);
    p->LoadAnimGroups(pRoot.Get());
    p->LoadBodyClips();
    p->GetDataForTest().m_uZarnIndex = 3;
    p->RefreshRandomLatches();
    return p;
  }
  void Tick(float& t, uint32_t uFacing = 1, bool bVisible = true) {
    t += kDrawnDt;
    m_pPoser->SetLogicalTime(t);
    m_pPoser->LogicUpdate(0.0f, 0.0f, 5.0f, 6.0f, 0.0f, uFacing, bVisible, true);
  }
  XMeshInstance* Mesh() const { return m_pPoser->GetMeshInstance(); }
  // The graphics let go, their instances back in the pools.
  void Release() {
    m_pPoser->ReleaseGraphics();
    m_pMeshes->scope.pGrm->FlushPendingFrees();
  }
  uint32_t Clip(const char* pszName) const {
    uint32_t u = 0;
    EXPECT_EQ(Mesh()->FindAnimation(pszName, &u), 0) << pszName;
    return u;
  }
  float Weight(const char* pszName) const { return Mesh()->GetAnimationWeight(Clip(pszName)); }
  float Time(const char* pszName) const {
    return Mesh()->GetAnimInstance()->GetClipState(Clip(pszName))->fTimeOffset;
  }
  // Names of the creature's clips with a weight, but the tints and team
  // colour's and the tail's (which play under every action).
  std::vector<std::string> Weighted() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < Mesh()->GetAnimationCount(); ++i) {
      const std::string str = Mesh()->GetAnimationName(i).c_str();
      if (str.rfind("Tint", 0) == 0 || str.rfind("Team", 0) == 0 || str.rfind("TailAngle", 0) == 0) continue;
      if (Mesh()->GetAnimationWeight(i) > 0.0f) out.push_back(str);
    }
    return out;
  }
  uint32_t RegisterPose(const char* pszText) {
    m_Blocks.push_back(DrawnParse(pszText));  // the block is the file's root
    TweakCache::Register(m_Blocks.back().Get());
    return TweakCache::GetHash(m_Blocks.back().Get());
  }

  std::unique_ptr<DrawnMeshes> m_pMeshes;
  QebPtr<ResourceGroupMan> m_pGroups;
  QebPtr<ZarnPoser> m_pPoser;
  std::vector<QebPtr<QebScript::Datum>> m_Blocks;
  QebAssertCapture m_Asserts;
};

TEST_F(ZarnPoserDrawnTest, TheMeshIsMadeHiddenUnturnedWithItsControlAnimationsAndInTheUpdatePass) {
  const uint32_t uListed = m_pMeshes->scope.pGrm->GetUpdateListSize();
  // An empty class id is refused before anything is made.
  EXPECT_LT(m_pPoser->CreateMeshInstance("", ZarnPoser::kGameMidLayer), 0);
  EXPECT_EQ(m_pPoser->GetMeshInstance(), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 1u);
  m_Asserts.Clear();
  for (int32_t iRound = 0; iRound < 2; ++iRound) {
    m_pPoser->CreateMesh();
    XMeshInstance* pMesh = Mesh();
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(m_pPoser->GetClassId(), "Zarn");
    EXPECT_FALSE(pMesh->IsVisible());
    EXPECT_EQ(pMesh->GetRotation(), (XVector3f{0.0f, 0.0f, 0.0f}));
    for (int32_t i = 0; i < ZarnPoser::kNumControlAnims; ++i)
      EXPECT_EQ(m_pPoser->GetControlAnimation(i), Clip(ZarnPoser::kControlAnimNames[i])) << i;
    EXPECT_EQ(m_pPoser->GetHopAnimation(false), Clip("HopLeft"));
    EXPECT_EQ(m_pPoser->GetHopAnimation(true), Clip("HopRight"));
    // In the update pass once, and a played clip does not put it there again.
    EXPECT_EQ(m_pMeshes->scope.pGrm->GetUpdateListSize(), uListed + 1);
    pMesh->PlayAnimation(Clip("Walk"), 0.5f, 1.0f);
    EXPECT_EQ(m_pMeshes->scope.pGrm->GetUpdateListSize(), uListed + 1);
    m_pPoser->CreateMesh();  // made already: the same instance
    EXPECT_EQ(Mesh(), pMesh);
    // Released with the round's graphics; the next frame makes it again.
    Release();
    EXPECT_EQ(m_pPoser->GetMeshInstance(), nullptr);
    EXPECT_EQ(m_pMeshes->scope.pGrm->GetUpdateListSize(), uListed);
    m_pPoser->GraphicalUpdate(0.0f);
    ASSERT_NE(Mesh(), nullptr);
    EXPECT_EQ(m_pPoser->GetControlAnimation(0), Clip("HeadRotX"));
    Release();
  }
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

TEST_F(ZarnPoserDrawnTest, ABundleWithoutTheCreaturesMeshLeavesItUndrawnAndSaysSoOnce) {
  m_pPoser = nullptr;
  m_pMeshes = std::make_unique<DrawnMeshes>(false);
  m_pPoser = MakePoser();
  m_Asserts.Clear();
  float t = 1.0f;
  for (int32_t i = 0; i < 5; ++i) {
    Tick(t);
    m_pPoser->GraphicalUpdate(0.0f);
  }
  EXPECT_EQ(m_pPoser->GetMeshInstance(), nullptr);
  EXPECT_EQ(m_Asserts.Count(), 1u);
  // The logic goes on without it.
  m_pPoser->SetAction(ZarnPoser::kWalk);
  Tick(t);
  EXPECT_EQ(m_pPoser->GetAction(), ZarnPoser::kWalk);
}

TEST_F(ZarnPoserDrawnTest, EachAttachmentGoesInTheSlotItsRecordCoversAndARecordCoveringNothingIsRefused) {
  m_pPoser->CreateMesh();
  const struct {
    const char* pszId;
    bool bDone;
    int32_t iSlot;  // -1: no slot is written
    const char* pszLocator;
    bool bMesh;
  } cases[] = {
      {"Cap", true, 0, "Heads", true},     {"Goggles", true, 1, "Head", true},  // eyes before mouth
      {"Tash", true, 2, "Head", true},     {"NoHat", false, -1, "", false},     // covers nothing
      {"Unknown", false, -1, "", false},   {"", false, -1, "", false},
  };
  for (const auto& c : cases) {
    m_Asserts.Clear();
    EXPECT_EQ(m_pPoser->SetAttachment(c.pszId) >= 0, c.bDone) << c.pszId;
    if (c.iSlot < 0) continue;
    EXPECT_EQ(m_pPoser->GetAttachmentName(c.iSlot), c.pszId);
    EXPECT_EQ(m_pPoser->GetAttachmentLocator(c.iSlot), c.pszLocator);
    XResourceInstance* pMesh = m_pPoser->GetAttachmentMesh(c.iSlot);
    ASSERT_EQ(pMesh != nullptr, c.bMesh) << c.pszId;
    EXPECT_EQ(pMesh->GetOwner(), m_pPoser->GetCreatureMeshInstance());
    EXPECT_EQ(m_Asserts.Count(), 0u) << c.pszId;
    // The same id again changes nothing.
    EXPECT_GE(m_pPoser->SetAttachment(c.pszId), 0);
    EXPECT_EQ(m_pPoser->GetAttachmentMesh(c.iSlot), pMesh);
  }
  // The record that covers nothing was reported and wrote no slot.
  m_Asserts.Clear();
  EXPECT_LT(m_pPoser->SetAttachment("NoHat"), 0);
  EXPECT_EQ(m_Asserts.Count(), 1u);
  for (int32_t i = 0; i < ZarnPoser::kZarnAttachment_Num; ++i) EXPECT_NE(m_pPoser->GetAttachmentName(i), "NoHat");
  // A record without a resource keeps its name in the slot, with no mesh.
  EXPECT_LT(m_pPoser->SetAttachment("Ghost"), 0);
  EXPECT_EQ(m_pPoser->GetAttachmentName(0), "Ghost");
  EXPECT_EQ(m_pPoser->GetAttachmentMesh(0), nullptr);
  // Out of the slots: reported, nothing.
  m_Asserts.Clear();
  EXPECT_EQ(m_pPoser->GetAttachmentMesh(4), nullptr);
  EXPECT_EQ(m_pPoser->GetAttachmentName(-1), "");
  EXPECT_EQ(m_Asserts.Count(), 2u);
  // The round's end: meshes first, then the names.
  m_pPoser->RemoveAllAttachmentMeshes();
  EXPECT_EQ(m_pPoser->GetCreatureMeshInstance()->GetNumChildren(), 0u);
  EXPECT_EQ(m_pPoser->GetAttachmentName(1), "Goggles");
  EXPECT_EQ(m_pPoser->GetAttachmentLocator(1), "");
  m_pPoser->UnloadAllAttachments();
  for (int32_t i = 0; i < ZarnPoser::kZarnAttachment_Num; ++i) EXPECT_EQ(m_pPoser->GetAttachmentName(i), "");
}

TEST_F(ZarnPoserDrawnTest, AHeldHatAndTheVitalHatTakeTheHeadSlotAndWhatBelongsThereComesBack) {
  m_pPoser->CreateMesh();
  ASSERT_GE(m_pPoser->SetAttachment("Cap"), 0);
  // A held hat: the cap's id is saved and a refresh leaves the hat.
  m_pPoser->SetPersistentGadgetMesh("TopHat");
  EXPECT_EQ(m_pPoser->GetAttachmentName(0), ZarnPoser::kPersistentGadget);
  EXPECT_EQ(m_pPoser->GetAttachmentLocator(0), "Heads");
  EXPECT_EQ(m_pPoser->GetSavedHeadAttachment(), "Cap");
  XResourceInstance* pHat = m_pPoser->GetAttachmentMesh(0);
  ASSERT_NE(pHat, nullptr);
  EXPECT_STREQ(pHat->GetDescriptor()->GetResourceId(), "TopHat");
  m_pPoser->RefreshHeadAttachment();
  EXPECT_EQ(m_pPoser->GetAttachmentMesh(0), pHat);
  m_pPoser->SetPersistentGadgetMesh("Cap");  // already holding: nothing
  EXPECT_EQ(m_pPoser->GetAttachmentMesh(0), pHat);
  // Released, the cap comes back.
  m_pPoser->ReleasePersistentGadgetMesh();
  m_pPoser->RefreshHeadAttachment();
  EXPECT_EQ(m_pPoser->GetAttachmentName(0), "Cap");
  ASSERT_NE(m_pPoser->GetAttachmentMesh(0), nullptr);
  EXPECT_STREQ(m_pPoser->GetAttachmentMesh(0)->GetDescriptor()->GetResourceId(), "Cap");
  // A vital creature wears the target hat; the cap's id stays saved.
  m_pPoser->SetVital(true);
  m_pPoser->RefreshHeadAttachment();
  EXPECT_EQ(m_pPoser->GetAttachmentName(0), ZarnPoser::kVitalZarn);
  EXPECT_EQ(m_pPoser->GetAttachmentLocator(0), "Heads");
  EXPECT_STREQ(m_pPoser->GetAttachmentMesh(0)->GetDescriptor()->GetResourceId(), "Cu_HatTarget_01");
  EXPECT_EQ(m_pPoser->GetSavedHeadAttachment(), "Cap");
  // Neither vital nor anything saved: the head slot empties.
  m_pPoser->SetVital(false);
  m_pPoser->SetPersistentGadgetMesh("");
  EXPECT_EQ(m_pPoser->GetAttachmentMesh(0), nullptr);
  EXPECT_EQ(m_pPoser->GetSavedHeadAttachment(), "Cap");  // the vital hat is no head attachment of its own
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

// The equipment's hat goes on the head while it is held and its clips play
// with the gadget's; putting the equipment away gives the head back.
TEST_F(ZarnPoserDrawnTest, AnEquipmentsHatIsHeldOnTheHeadAndRemovingTheEquipmentRestoresTheHead) {
  const uint32_t uGun = RegisterPose(
      "Poser = { ResourceMesh = \"Gun\"; AttachmentPoint = \"Hand_R\"; DrawAnim = \"GunDraw\";"
      " HoldAnim = \"GunHold\"; FireAnimType = \"OneShot\"; HatMesh = \"TopHat\"; }");
  for (const bool bVital : {false, true}) {
    m_pPoser = MakePoser();
    m_pPoser->SetVital(bVital);
    m_pPoser->CreateMesh();
    ASSERT_GE(m_pPoser->SetAttachment("Cap"), 0);
    float t = 1.0f;
    m_pPoser->SetGadgetPose(uGun, false);
    for (int32_t i = 0; i < 60 && m_pPoser->GetData().m_GadgetPhase != ZarnPoser::kHold; ++i) {
      Tick(t);
      m_pPoser->GraphicalUpdate(0.0f);
    }
    ASSERT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kHold);
    Tick(t);
    m_pPoser->GraphicalUpdate(0.0f);
    XResourceInstance* pHat = m_pPoser->GetHatMeshInstance();
    ASSERT_NE(pHat, nullptr);
    EXPECT_EQ(m_pPoser->GetAttachmentMesh(0), pHat);
    EXPECT_STREQ(pHat->GetDescriptor()->GetResourceId(), "TopHat");
    const int32_t iHatHold = m_pPoser->GetHatMeshClip(ZarnPoser::kHold);
    ASSERT_GE(iHatHold, 0);
    EXPECT_EQ(static_cast<XMeshInstance*>(pHat)->GetAnimationWeight(static_cast<uint32_t>(iHatHold)), 1.0f);
    EXPECT_EQ(Weight("GunHold"), 1.0f);  // the body's own hold clip
    // Put away: the hat leaves and the head has back what it had.
    m_pPoser->SetGadgetPose(0, true);
    Tick(t);
    m_pPoser->PutAwayGadget();
    Tick(t);
    m_pPoser->GraphicalUpdate(0.0f);
    EXPECT_EQ(m_pPoser->GetGadgetMeshInstance(), nullptr);
    EXPECT_EQ(m_pPoser->GetHatMeshInstance(), nullptr);
    EXPECT_EQ(m_pPoser->GetAttachmentName(0), bVital ? ZarnPoser::kVitalZarn : "Cap") << bVital;
    ASSERT_NE(m_pPoser->GetAttachmentMesh(0), nullptr);
    EXPECT_STREQ(m_pPoser->GetAttachmentMesh(0)->GetDescriptor()->GetResourceId(),
                 bVital ? "Cu_HatTarget_01" : "Cap");
    Release();
  }
}

// What a picture's log says of the held equipment: the phase whose clips
// pose it, and its aim while the aim clip turns it (the hold), none while
// it is drawn up; nothing in sight once it is put away.
TEST_F(ZarnPoserDrawnTest, TheDescriptionOfAPictureNamesTheHeldEquipmentsPhaseAndItsAim) {
  const uint32_t uGun = RegisterPose(
      "Poser = { ResourceMesh = \"Gun\"; AttachmentPoint = \"Hand_R\"; DrawAnim = \"GunDraw\";"
      " HoldAnim = \"GunHold\"; AimAnim = \"GunHold\"; FireAnimType = \"Aimed\"; }");
  m_pPoser->CreateMesh();
  float t = 1.0f;
  m_pPoser->SetGadgetPose(uGun, false);
  m_pPoser->SetAimParameter(0.25f);
  for (int32_t i = 0; i < 60 && m_pPoser->GetData().m_GadgetPhase != ZarnPoser::kDraw; ++i) {
    Tick(t);
    m_pPoser->GraphicalUpdate(0.0f);
  }
  ASSERT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kDraw);
  EXPECT_EQ(m_pPoser->DescribeShown(), "is in action 0, holding its Gun at Hand_R, drawing");
  for (int32_t i = 0; i < 60 && m_pPoser->GetData().m_GadgetPhase != ZarnPoser::kHold; ++i) {
    Tick(t);
    m_pPoser->GraphicalUpdate(0.0f);
  }
  ASSERT_EQ(m_pPoser->GetData().m_GadgetPhase, ZarnPoser::kHold);
  EXPECT_EQ(m_pPoser->DescribeShown(), "is in action 0, holding its Gun at Hand_R, held, aimed at 0.75");
  m_pPoser->SetGadgetPose(0, true);
  Tick(t);
  m_pPoser->PutAwayGadget();
  Tick(t);
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(m_pPoser->DescribeShown(), "is in action 0, no equipment in sight");
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

// Equipment without a hat leaves the head alone: putting it away keeps the
// creature's own head attachment on.
TEST_F(ZarnPoserDrawnTest, PuttingAwayEquipmentWithoutAHatLeavesTheHeadAttachmentOn) {
  const uint32_t uGun = RegisterPose(
      "Poser = { ResourceMesh = \"Gun\"; AttachmentPoint = \"Hand_R\"; DrawAnim = \"GunDraw\";"
      " HoldAnim = \"GunHold\"; FireAnimType = \"OneShot\"; }");
  m_pPoser->CreateMesh();
  ASSERT_GE(m_pPoser->SetAttachment("Cap"), 0);
  XResourceInstance* pCap = m_pPoser->GetAttachmentMesh(0);
  float t = 1.0f;
  m_pPoser->SetGadgetPose(uGun, false);
  for (int32_t i = 0; i < 60 && m_pPoser->GetData().m_GadgetPhase != ZarnPoser::kHold; ++i) {
    Tick(t);
    m_pPoser->GraphicalUpdate(0.0f);
  }
  ASSERT_NE(m_pPoser->GetGadgetMeshInstance(), nullptr);
  EXPECT_EQ(m_pPoser->GetHatMeshInstance(), nullptr);
  m_pPoser->SetGadgetPose(0, true);
  Tick(t);
  m_pPoser->PutAwayGadget();
  Tick(t);
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(m_pPoser->GetGadgetMeshInstance(), nullptr);
  EXPECT_EQ(m_pPoser->GetAttachmentName(0), "Cap");
  EXPECT_EQ(m_pPoser->GetAttachmentMesh(0), pCap);
}

// A new action restarts every body clip at weight 0 before its own plays:
// the walk lets go when the creature stops.
TEST_F(ZarnPoserDrawnTest, AnActionThatRestartsTheMainSlotStartsEveryBodyClipAgain) {
  float t = 1.0f;
  m_pPoser->SetAction(ZarnPoser::kWalk);
  for (int32_t i = 0; i < 30; ++i) Tick(t);
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_GT(Weight("Walk"), 0.0f);
  m_pPoser->SetAction(ZarnPoser::kFall);
  Tick(t);
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(Weight("Walk"), 0.0f);
  EXPECT_EQ(Time("Walk"), 0.0f);
  EXPECT_EQ(Weighted(), std::vector<std::string>{"Fall"});
}

// What each action plays on the creature (P: the clip at the main slot's
// time with weight 1), read back from the instance.
TEST_F(ZarnPoserDrawnTest, EachActionPlaysItsClipAtTheMainSlotsTimeAndTheUnrequestedOnesPlayNothing) {
  const struct {
    uint32_t uAction;
    const char* pszClip;  // null: nothing; "*": the main slot's own clip
  } cases[] = {
      {0, "*"}, {1, "Walk"}, {2, "JumpStart"}, {3, "Jump"}, {4, "JumpUp"}, {5, "Backflip"}, {6, "Forwardflip"},
      {7, nullptr}, {8, "Fall"}, {9, "Blastflight"}, {10, "*"}, {11, "*"}, {12, "Recover"}, {13, "Skid"},
      {14, "Ninjarope"}, {15, "Tarzan"}, {16, "Surrender"}, {17, nullptr}, {18, "Electrocuted"}, {19, nullptr},
      {20, nullptr}, {21, "*"}, {22, "Skid"}, {23, nullptr}, {40, nullptr},
  };
  for (const auto& c : cases) {
    m_pPoser = MakePoser();
    m_pPoser->GraphicalUpdate(0.0f);  // the first run: every clip at 0, weight 0
    ZarnPoser::Data& d = m_pPoser->GetDataForTest();
    d.m_Action = c.uAction;
    d.m_Main.m_iClip = static_cast<int32_t>(Clip("Drown"));
    d.m_Main.m_fTime = 0.25f;
    d.m_Main.m_fWeight = 1.0f;
    d.m_Main.m_fLength = 3.0f;
    m_Asserts.Clear();
    m_pPoser->GraphicalUpdate(0.0f);
    const std::vector<std::string> weighted = Weighted();
    if (c.pszClip == nullptr) {
      EXPECT_TRUE(weighted.empty()) << c.uAction << ": " << (weighted.empty() ? "" : weighted[0]);
      EXPECT_TRUE(m_Asserts.HasExpression("tell col a missing UpdateActionGraphical")) << c.uAction;
    } else {
      const char* pszClip = std::strcmp(c.pszClip, "*") == 0 ? "Drown" : c.pszClip;
      ASSERT_EQ(weighted.size(), 1u) << c.uAction;
      EXPECT_EQ(weighted[0], pszClip) << c.uAction;
      EXPECT_EQ(Weight(pszClip), 1.0f) << c.uAction;
      EXPECT_EQ(Time(pszClip), 0.25f) << c.uAction;
      EXPECT_FALSE(m_Asserts.HasExpression("tell col a missing UpdateActionGraphical")) << c.uAction;
    }
    // Reported when the action came, not every frame.
    m_Asserts.Clear();
    m_pPoser->GraphicalUpdate(0.0f);
    EXPECT_EQ(m_Asserts.Count(), 0u) << c.uAction;
    Release();
  }
}

TEST_F(ZarnPoserDrawnTest, AnActionsClipLetsGoWhenTheActionChanges) {
  m_pPoser->GraphicalUpdate(0.0f);
  ZarnPoser::Data& d = m_pPoser->GetDataForTest();
  const struct {
    uint32_t uFrom;
    const char* pszClip;
  } cases[] = {{3, "Jump"}, {9, "Blastflight"}, {12, "Recover"}, {14, "Ninjarope"}, {18, "Electrocuted"}};
  for (const auto& c : cases) {
    d.m_Action = c.uFrom;
    d.m_Main.m_fTime = 0.1f;
    m_pPoser->GraphicalUpdate(0.0f);
    ASSERT_EQ(Weight(c.pszClip), 1.0f) << c.pszClip;
    d.m_Action = ZarnPoser::kFall;
    m_pPoser->GraphicalUpdate(0.0f);
    EXPECT_EQ(Weight(c.pszClip), 0.0f) << c.pszClip;
    EXPECT_EQ(Weight("Fall"), 1.0f);
  }
}

// The walk poses the hand where the walk clip has it at the logic's time,
// the wrap included; blasted leans the body.
TEST_F(ZarnPoserDrawnTest, TheWalkPosesTheHandAtTheMainSlotsTimeAndBlastedLeansTheBody) {
  float t = 1.0f;
  m_pPoser->SetAction(ZarnPoser::kWalk);
  m_pPoser->GetDataForTest().m_Main.m_fWeight = 1.0f;
  const XTransform* pWrist = nullptr;
  for (const float fAt : {0.0f, 0.5f, 0.999f, 1.3f}) {
    ZarnPoser::Data& d = m_pPoser->GetDataForTest();
    d.m_Main.m_fTime = fAt;
    d.m_Main.m_fWeight = 1.0f;
    Tick(t);  // the logic wraps the time at the walk's length
    const float fTime = d.m_Main.m_fTime;
    EXPECT_LT(fTime, 1.0f);
    m_pPoser->GraphicalUpdate(0.0f);
    ASSERT_EQ(Mesh()->ApplyAnimation(), 0);
    if (pWrist == nullptr) {
      auto* pRoot = Mesh()->GetAnimatedNode();
      for (uint32_t i = 0; i < XSListCount(pRoot->m_Children); ++i) {
        auto* pGroup = static_cast<XGroup*>(XSListEntry(pRoot->m_Children, i));
        if (std::strcmp(pGroup->m_Name.c_str(), "Wrist_R") == 0) pWrist = static_cast<XTransform*>(pGroup->m_pCore);
      }
    }
    ASSERT_NE(pWrist, nullptr);
    EXPECT_NEAR(pWrist->m_Translate.y, 4.0f * fTime, 1e-4f) << fAt;
    EXPECT_NEAR(Time("Walk"), fTime, 1e-6f);
  }
  // Blasted: the rotation about the depth axis is the tilt, the others kept.
  ZarnPoser::Data& d = m_pPoser->GetDataForTest();
  d.m_Action = ZarnPoser::kBlasted;
  d.m_MeshRot[0] = 0.5f;
  d.m_BlastTilt = -0.75f;
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(Mesh()->GetRotation(), (XVector3f{0.5f, 0.0f, -0.75f}));
}

TEST_F(ZarnPoserDrawnTest, TheFirstDyingClipHangsThePlungerThatGoesWithTheGravestone) {
  float t = 1.0f;
  for (int32_t i = 0; i < 40 && m_pPoser->GetData().m_Action != ZarnPoser::kDying; ++i) {
    m_pPoser = MakePoser();
    m_pPoser->SetAction(ZarnPoser::kDying);
    if (!m_pPoser->GetFlag(ZarnPoser::kFlag_FirstDying)) m_pPoser->GetDataForTest().m_Action = 0;
  }
  ASSERT_TRUE(m_pPoser->GetFlag(ZarnPoser::kFlag_FirstDying));
  Tick(t);
  m_pPoser->GraphicalUpdate(0.0f);
  XResourceInstance* pPlunger = m_pPoser->GetDeathPlungerInstance();
  ASSERT_NE(pPlunger, nullptr);
  EXPECT_EQ(pPlunger->GetOwner(), m_pPoser->GetCreatureMeshInstance());
  EXPECT_STREQ(static_cast<const XGraphBasedInstance*>(m_pPoser->GetCreatureMeshInstance())
                   ->GetAttachPoint(0)->m_Name.c_str(),
               "Zarn1");
  auto* pPlungerMesh = static_cast<XMeshInstance*>(pPlunger);
  uint32_t uDie = 0;
  ASSERT_EQ(pPlungerMesh->FindAnimation("Die", &uDie), 0);
  EXPECT_EQ(pPlungerMesh->GetAnimationWeight(uDie), 1.0f);
  EXPECT_EQ(pPlungerMesh->GetAnimInstance()->GetClipState(uDie)->fTimeOffset, m_pPoser->GetData().m_Main.m_fTime);
  EXPECT_EQ(Weight("Die"), 1.0f);
  // The dying clip ends: the gravestone shows, the creature hides, the
  // plunger goes.
  for (int32_t i = 0; i < 200 && !m_pPoser->GetFlag(ZarnPoser::kFlag_Gravestone); ++i) Tick(t);
  ASSERT_TRUE(m_pPoser->GetFlag(ZarnPoser::kFlag_Gravestone));
  Tick(t);
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_EQ(m_pPoser->GetDeathPlungerInstance(), nullptr);
  EXPECT_FALSE(Mesh()->IsVisible());
  EXPECT_EQ(Mesh()->GetNumChildren(), 0u);
}

TEST_F(ZarnPoserDrawnTest, TheTintFollowsBurnElectrocutionAndPoisonAndTheTailClipsFollowTheTail) {
  const struct {
    bool bPoisoned, bBurnt;
    uint32_t uAction;
    const char* pszTint;
    float fTime;  // the burn tints run on the tint slot's time
  } cases[] = {
      {false, false, 0, "TintNone", 1.0f},      {true, false, 0, "TintPoisoned", 1.0f},
      {false, false, 18, "TintElectrocuted", 1.0f}, {true, false, 18, "TintElectrocutedToPoisoned", 1.0f},
      {false, true, 18, "TintBurnt", 0.5f},     {true, true, 0, "TintBurntToPoisoned", 0.5f},
  };
  m_pPoser->GraphicalUpdate(0.0f);
  for (const auto& c : cases) {
    ZarnPoser::Data& d = m_pPoser->GetDataForTest();
    m_pPoser->SetFlag(ZarnPoser::kFlag_Poisoned, c.bPoisoned);
    m_pPoser->SetFlag(ZarnPoser::kFlag_BurnTint, c.bBurnt);
    d.m_Action = c.uAction;
    d.m_Tint.m_fTime = 0.5f;
    d.m_Tail[1] = 0.25f;
    d.m_Tail[2] = 1.75f;
    m_pPoser->GraphicalUpdate(0.0f);
    uint32_t uShown = 0;
    for (const char* pszTint : {"TintPoisoned", "TintElectrocuted", "TintElectrocutedToPoisoned", "TintBurnt",
                                "TintBurntToPoisoned", "TintNone"}) {
      const bool bIt = std::strcmp(pszTint, c.pszTint) == 0;
      uShown += Weight(pszTint) == 1.0f;
      EXPECT_EQ(Weight(pszTint), bIt ? 1.0f : 0.0f) << c.pszTint << " / " << pszTint;
      if (bIt) {
        EXPECT_EQ(Time(pszTint), c.fTime) << c.pszTint;
      }
    }
    EXPECT_EQ(uShown, 1u);
    if (c.uAction == 0) {
      EXPECT_EQ(Time("TailAngle1"), 0.25f);
      EXPECT_EQ(Time("TailAngle2"), 1.75f);
      EXPECT_EQ(Weight("TailAngle1"), 1.0f);
    }
  }
}

// The body is drawn in its tint: each creature's own copy of the tinted
// material holds the colour its tint channel was posed in, white for
// "TintNone"; the material the mesh shares stays untinted, and so does
// another creature that is not poisoned.
TEST_F(ZarnPoserDrawnTest, TheBodysMaterialTakesEachCreaturesOwnTintFromItsChannel) {
  QebPtr<ZarnPoser> pOther = MakePoser();
  auto tintOf = [](XMeshInstance* pMesh) -> std::vector<float> {
    std::vector<XNode*> stack{pMesh->GetRootNode()};
    while (!stack.empty()) {
      XNode* p = stack.back();
      stack.pop_back();
      if (p->GetClass()->IsKindOf(&XSkinShape::c_class)) {
        auto* pShader = static_cast<XSimpleShader*>(static_cast<XShape*>(p)->m_pShader);
        for (uint32_t i = 0; i < XSListCount(pShader->m_Attributes); ++i) {
          auto* pEntry = static_cast<XUniform*>(XSListEntry(pShader->m_Attributes, i));
          if (pEntry->GetClass() == &XUniformVector4f::c_class && pEntry->m_Name == XString("TintColor")) {
            const XVector4f& v = static_cast<XUniformVector4f*>(pEntry)->m_Value;
            return {v.x, v.y, v.z, v.w};
          }
        }
        return {};  // a shape in the material, without a tint
      }
      if (p->GetClass()->IsKindOf(&XInteriorNode::c_class))
        for (uint32_t i = 0; i < XSListCount(static_cast<XInteriorNode*>(p)->m_Children); ++i)
          stack.push_back(static_cast<XNode*>(XSListEntry(static_cast<XInteriorNode*>(p)->m_Children, i)));
    }
    return {};
  };
  m_pPoser->GraphicalUpdate(0.0f);
  pOther->GraphicalUpdate(0.0f);
  ASSERT_NE(Mesh(), nullptr);
  ASSERT_TRUE(m_pPoser->GetBodyTint().IsAttached());
  EXPECT_EQ(m_pPoser->GetBodyTint().GetShapeCount(), 1u);
  const std::vector<float> kWhite{1.0f, 1.0f, 1.0f, 1.0f};
  const std::vector<float> kPoisoned{kDrawnPoison[0], kDrawnPoison[1], kDrawnPoison[2], 1.0f};
  EXPECT_EQ(tintOf(Mesh()), kWhite) << "at rest";
  // Poisoned: the pose of one frame reaches the body on the next.
  const struct {
    bool bPoisoned;
    const std::vector<float>& want;
  } steps[] = {{true, kPoisoned}, {false, kWhite}, {true, kPoisoned}};
  for (const auto& k : steps) {
    m_pPoser->SetFlag(ZarnPoser::kFlag_Poisoned, k.bPoisoned);
    for (int i = 0; i < 2; ++i) {
      m_pPoser->GraphicalUpdate(0.0f);
      pOther->GraphicalUpdate(0.0f);
      Mesh()->Update(kDrawnDt);
      pOther->GetMeshInstance()->Update(kDrawnDt);
    }
    m_pPoser->GraphicalUpdate(0.0f);
    EXPECT_EQ(tintOf(Mesh()), k.want) << "poisoned " << k.bPoisoned;
    EXPECT_EQ(tintOf(pOther->GetMeshInstance()), kWhite) << "the other creature";
  }
  // The mesh's own material is as it was made.
  XMeshDescriptor* pShared = m_pMeshes->meshes[0].Get();
  std::vector<XNode*> stack{pShared->GetGraphRootNode()};
  uint32_t uShared = 0;
  while (!stack.empty()) {
    XNode* p = stack.back();
    stack.pop_back();
    if (p->GetClass()->IsKindOf(&XSkinShape::c_class)) {
      ++uShared;
      EXPECT_EQ(XSListCount(static_cast<XSimpleShader*>(static_cast<XShape*>(p)->m_pShader)->m_Attributes), 0u);
    }
    if (p->GetClass()->IsKindOf(&XInteriorNode::c_class))
      for (uint32_t i = 0; i < XSListCount(static_cast<XInteriorNode*>(p)->m_Children); ++i)
        stack.push_back(static_cast<XNode*>(XSListEntry(static_cast<XInteriorNode*>(p)->m_Children, i)));
  }
  EXPECT_EQ(uShared, 1u);
  // Made again after the graphics went, the new mesh is tinted again.
  Release();
  EXPECT_FALSE(m_pPoser->GetBodyTint().IsAttached());
  m_pPoser->GraphicalUpdate(0.0f);
  EXPECT_TRUE(m_pPoser->GetBodyTint().IsAttached());
  pOther->ReleaseGraphics();
}

// Each team shows its colour band: "Team<n>" for colour index n - 1, over
// the tints; the team's cosmetics (or the vital hat) come with the mesh.
TEST_F(ZarnPoserDrawnTest, ACreatureShowsItsTeamsColourAndWearsItsTeamsAttachments) {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t u = 0; u < 2; ++u) MatchSpec::SetTeamZarnCount(u, 2);
  MatchSpec::SetTeamColourIndex(0, 0);
  MatchSpec::SetTeamColourIndex(1, 4);
  MatchSpec::SetTeamHeadAttachmentGID(0, "Cap");
  MatchSpec::SetTeamEyesAttachmentGID(0, "Goggles");
  MatchSpec::SetTeamHeadAttachmentGID(1, "CU_None");
  MatchSpec::SetZarnIsVital(1, 0, true);
  MatchSpecDebug::EndHack();
  const struct {
    int32_t iTeam, iUnit;
    const char* pszTeamClip;
    const char* pszHead;  // the head slot's resource, null for none
  } cases[] = {{0, 0, "Team1", "Cap"}, {1, 0, "Team5", "Cu_HatTarget_01"}, {1, 1, "Team5", nullptr}};
  for (const auto& c : cases) {
    m_pPoser = MakePoser();
    m_pPoser->SetUp(static_cast<uint32_t>(c.iTeam * 2 + c.iUnit), c.iTeam, c.iUnit);
    m_pPoser->GraphicalUpdate(0.0f);
    ASSERT_NE(Mesh(), nullptr);
    EXPECT_EQ(m_pPoser->GetTeamColourClip(), static_cast<int32_t>(Clip(c.pszTeamClip)));
    EXPECT_EQ(Weight(c.pszTeamClip), 1.0f) << c.pszTeamClip;
    EXPECT_EQ(Weight(c.iTeam == 0 ? "Team5" : "Team1"), 0.0f);
    XResourceInstance* pHead = m_pPoser->GetAttachmentMesh(0);
    if (c.pszHead == nullptr) {
      EXPECT_EQ(pHead, nullptr);
    } else {
      ASSERT_NE(pHead, nullptr);
      EXPECT_STREQ(pHead->GetDescriptor()->GetResourceId(), c.pszHead);
    }
    EXPECT_EQ(m_pPoser->GetAttachmentName(1), c.iTeam == 0 ? "Goggles" : "");
    Release();
  }
  MatchSpec::Kill();
}

// The logic marks placement; the next frame applies it to the creature and
// what hangs on it.
TEST_F(ZarnPoserDrawnTest, FacingAndVisibilityReachTheCreatureAndEveryAttachment) {
  float t = 1.0f;
  m_pPoser->GraphicalUpdate(0.0f);
  ASSERT_GE(m_pPoser->SetAttachment("Cap"), 0);
  XResourceInstance* pCap = m_pPoser->GetAttachmentMesh(0);
  const struct {
    uint32_t uFacing;
    bool bVisible;
  } cases[] = {{1, true}, {0, true}, {0, false}, {1, true}};
  for (const auto& c : cases) {
    Tick(t, c.uFacing, c.bVisible);
    m_pPoser->GraphicalUpdate(0.0f);
    EXPECT_EQ(Mesh()->GetScale(), (XVector3f{c.uFacing == 1 ? 1.0f : -1.0f, 1.0f, 0.01f}));
    EXPECT_EQ(Mesh()->IsVisible(), c.bVisible);
    EXPECT_EQ(pCap->IsVisible(), c.bVisible);
    EXPECT_EQ(Mesh()->GetPosition(), (XVector3f{5.0f, 6.0f, 0.09f}));
  }
}

}  // namespace
