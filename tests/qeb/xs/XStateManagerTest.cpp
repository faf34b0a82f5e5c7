#include "qeb/xs/XStateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XDrawAction.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

const GUID CLSID_XStateManagerRecorder = {0x5D7A0C11, 0x2B44, 0x4E71, {0x9C, 0x3A, 0x11, 0x6E, 0x52, 0x08, 0xA1, 0x02}};

// Stands in for the draw action: records every attribute and stage it is
// asked to apply.
class XStateManagerRecorder : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
  std::vector<XContainer*> applied;
};

const QebClassInfo s_XStateManagerRecorderInfo = {"XStateManagerRecorder", 0, sizeof(XStateManagerRecorder),
                                                  &CLSID_XStateManagerRecorder, nullptr, 0, 0, 0, nullptr, nullptr};
XActionClass XStateManagerRecorder::c_class(&s_XStateManagerRecorderInfo, &XAction::c_class,
                                            &XActionCreate<XStateManagerRecorder>, kCategoryAction,
                                            &XActionClass::RegisterActionClass);

HRESULT XStateManagerRecord(XActionBase* a, XContainer* p) {
  static_cast<XStateManagerRecorder*>(XAction::FromBase(a))->applied.push_back(p);
  return S_OK;
}

const XActionMethodBinding s_XStateManagerRecorderList[] = {{&CLSID_XAttribute, &XStateManagerRecord, 1, 0},
                                                            {&CLSID_XTextureStage, &XStateManagerRecord, 1, 0},
                                                            {nullptr, nullptr, 0, 0}};
ComponentRegistryNode s_XStateManagerRecorderNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                     &CLSID_XStateManagerRecorder, "StateRecorder_Methods",
                                                     nullptr, s_XStateManagerRecorderList, 0};

class XStateManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xstest::RegisterTestMethods(&s_XStateManagerRecorderNode); }
  void SetUp() override {
    IXUnknown* p = XStateManagerRecorder::c_class.CreateInstance();
    p->AddRef();
    action = static_cast<XStateManagerRecorder*>(static_cast<IXAction*>(p));
    manager.Initialise(action);
  }
  void TearDown() override { action->Release(); }
  XStateManagerRecorder* action = nullptr;
  XStateManager manager;
};

TEST_F(XStateManagerTest, AttributeKindsGetIdsFromOneAndADefaultEach) {
  std::vector<uint8_t> ids;
  for (XContainerClass* pClass : XContainerClass::GetClassArray()) {
    if (pClass == nullptr || !pClass->IsInitialised()) continue;
    const uint8_t uId = XStateManager::GetAttributeId(pClass->GetContainerId());
    EXPECT_EQ(uId != 0, pClass->GetCategory() == kCategoryRenderAttribute && pClass != &XAttribute::c_class)
        << pClass->GetName();
    if (uId != 0) ids.push_back(uId);
  }
  std::sort(ids.begin(), ids.end());
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 1u);
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());  // one kind per id
  EXPECT_EQ(XStateManagerSingleton::c_nAttributeCount, ids.back() + 1u);
  XAttribute* pDefault = XStateManagerSingleton::GetInstance()->GetDefault(1);
  ASSERT_NE(pDefault, nullptr);
  EXPECT_EQ(pDefault->GetAttributeId(), 1u);
  EXPECT_NE(pDefault->GetObjectFlags() & 0x01, 0);
}

TEST_F(XStateManagerTest, ApplyAttributesSendsEveryKindAndDefaultsForTheMissingOnes) {
  const uint32_t uKinds = XStateManagerSingleton::c_nAttributeCount - 1;
  EXPECT_EQ(manager.ApplyAttributes(nullptr, 0), 0);
  EXPECT_EQ(action->applied.size(), uKinds);
  for (XContainer* p : action->applied) EXPECT_NE(p->GetObjectFlags() & 0x01, 0);  // all defaults

  // A depth test given twice: both applied in order, the later one kept;
  // a cull face marked absent is replaced by its default.
  XDepthTest* pFirst = xstest::New<XDepthTest>();
  XDepthTest* pSecond = xstest::New<XDepthTest>();
  XCullFace* pAbsent = xstest::New<XCullFace>();
  pAbsent->SetObjectFlags(static_cast<uint8_t>(pAbsent->GetObjectFlags() | 0x04));
  action->applied.clear();
  XAttribute* list[] = {pFirst, pAbsent, pSecond};
  EXPECT_EQ(manager.ApplyAttributes(list, 3), 0);
  EXPECT_EQ(action->applied.size(), uKinds + 1);
  EXPECT_EQ(action->applied[0], pFirst);
  EXPECT_EQ(action->applied[1], pSecond);
  EXPECT_EQ(manager.GetApiState(pSecond->GetAttributeId()), pSecond);
  EXPECT_FALSE(pSecond->IsChanged());
  XAttribute* pCullDefault = manager.GetApiState(pAbsent->GetAttributeId());
  ASSERT_NE(pCullDefault, nullptr);
  EXPECT_NE(pCullDefault, pAbsent);
  EXPECT_EQ(std::count(action->applied.begin(), action->applied.end(), pAbsent), 0);

  // A shader's own default list replaces the registry's for its kind.
  manager.SetDefaultState(list, 1);
  EXPECT_EQ(manager.GetDefaultState()[pFirst->GetAttributeId()], pFirst);
  manager.SetDefaultState(nullptr, 0);
  EXPECT_NE(manager.GetDefaultState()[pFirst->GetAttributeId()], pFirst);
  for (XAttribute* p : list) p->Release();
}

TEST_F(XStateManagerTest, RestoringAndTextureStagesSendOnlyWhatChanged) {
  const uint32_t uKinds = XStateManagerSingleton::c_nAttributeCount - 1;
  EXPECT_EQ(manager.ApplyDefaultState(), 0);
  EXPECT_EQ(action->applied.size(), uKinds);
  action->applied.clear();
  EXPECT_EQ(manager.RestoreDefaultState(), 0);
  EXPECT_TRUE(action->applied.empty());
  manager.InvalidateAll();
  EXPECT_EQ(manager.RestoreDefaultState(), 0);
  EXPECT_EQ(action->applied.size(), uKinds);

  action->applied.clear();
  XTextureStage* pStage = xstest::New<XTextureStage>();
  EXPECT_EQ(manager.SetTextureStage(0, pStage), 0);
  EXPECT_EQ(manager.SetTextureStage(0, pStage), 0);
  EXPECT_EQ(manager.SetTextureStage(5, pStage), 0);  // no such unit
  EXPECT_EQ(action->applied.size(), 1u);
  manager.InvalidateTextureUnit(0);
  EXPECT_EQ(manager.SetTextureStage(0, pStage), 0);
  EXPECT_EQ(action->applied.size(), 2u);
  EXPECT_EQ(manager.ResetTextureUnit(0), 0);
  ASSERT_EQ(action->applied.size(), 3u);
  EXPECT_EQ(action->applied.back(), XStateManagerSingleton::GetInstance()->GetDefaultTextureStage());
  pStage->Release();
}

TEST_F(XStateManagerTest, AttributeEqualityFollowsTheEnableRule) {
  XStencilTest* a = xstest::New<XStencilTest>();
  XStencilTest* b = xstest::New<XStencilTest>();
  XDepthTest* d1 = xstest::New<XDepthTest>();
  XDepthTest* d2 = xstest::New<XDepthTest>();
  XAlphaTest* alpha = xstest::New<XAlphaTest>();
  a->SetTestMask(1);
  b->SetTestMask(2);
  EXPECT_FALSE(a->IsEqual(b));  // disabled, but without internal bit 0: field by field
  a->SetObjectFlags(static_cast<uint8_t>(a->GetObjectFlags() | 0x01));
  b->SetObjectFlags(static_cast<uint8_t>(b->GetObjectFlags() | 0x01));
  EXPECT_TRUE(a->IsEqual(b));
  b->SetEnable(true);
  EXPECT_FALSE(a->IsEqual(b));

  d1->SetEnable(false);
  d2->SetEnable(false);
  d1->SetCompareFunction(kCompareFunctionLess);
  d2->SetCompareFunction(kCompareFunctionGreater);
  d1->SetObjectFlags(static_cast<uint8_t>(d1->GetObjectFlags() | 0x01));
  d2->SetObjectFlags(static_cast<uint8_t>(d2->GetObjectFlags() | 0x01));
  EXPECT_TRUE(d1->IsEqual(d2));
  d2->SetEnable(true);
  d1->SetEnable(true);
  EXPECT_FALSE(d1->IsEqual(d2));
  d2->SetCompareFunction(kCompareFunctionLess);
  EXPECT_TRUE(d1->IsEqual(d2));
  EXPECT_FALSE(alpha->IsEqual(d1));
  EXPECT_FALSE(d1->IsEqual(alpha));
  for (XAttribute* p : std::initializer_list<XAttribute*>{a, b, d1, d2, alpha}) p->Release();
}

TEST_F(XStateManagerTest, SettingAnAttributeReplacesTheOneOfItsKind) {
  XSimpleShader* pShader = xstest::New<XSimpleShader>();
  XAlphaTest* pAlpha = xstest::New<XAlphaTest>();
  XBlendModeGL* pBlend1 = xstest::New<XBlendModeGL>();
  XBlendModeGL* pBlend2 = xstest::New<XBlendModeGL>();
  EXPECT_FALSE(XSimpleShader::SetAttribute(pShader, pAlpha));
  EXPECT_FALSE(XSimpleShader::SetAttribute(pShader, pBlend1));
  const uint16_t uCounter = pShader->m_Attributes->GetChangeCounter();
  EXPECT_TRUE(XSimpleShader::SetAttribute(pShader, pBlend2));
  EXPECT_NE(pShader->m_Attributes->GetChangeCounter(), uCounter);
  ASSERT_EQ(pShader->m_Attributes->GetElementCount(), 2u);
  EXPECT_EQ(static_cast<QebInterfaceArray*>(pShader->m_Attributes)->GetItems()[1],
            static_cast<IXSerializable*>(pBlend2));
  for (XContainer* p : std::initializer_list<XContainer*>{pShader, pAlpha, pBlend1, pBlend2}) p->Release();
}

TEST_F(XStateManagerTest, TheDrawActionsManagerIsTheOneRegisteredWithTheRootObjectManager) {
  XStateManager* pShared = XStateManager::GetStateManager();
  ASSERT_NE(pShared, nullptr);
  EXPECT_EQ(XStateManager::GetStateManager(), pShared);
  EXPECT_EQ(Qebmo::GetInstance()->GetObject(CLSID_XStateManager), static_cast<IXTypedObject*>(pShared));
  EXPECT_EQ(pShared->GetClass(), &XStateManager::c_class);

  // A draw action holds the shared manager and applies through it; when the
  // action goes, the manager forgets it.
  IXUnknown* p = XDrawAction::c_class.CreateInstance();
  ASSERT_NE(p, nullptr);
  p->AddRef();
  auto* pDraw = static_cast<XDrawAction*>(static_cast<IXAction*>(p));
  EXPECT_EQ(pDraw->GetStateManager(), pShared);
  EXPECT_EQ(pShared->GetAction(), static_cast<XActionBase*>(pDraw));
  EXPECT_EQ(pShared->GetDefaultState().size(), XStateManagerSingleton::c_nAttributeCount);
  pDraw->Release();
  EXPECT_EQ(pShared->GetAction(), nullptr);
  EXPECT_EQ(XStateManager::GetStateManager(), pShared);  // the registry still holds it
  EXPECT_EQ(pShared->ApplyDefaultState(), 0);           // nothing to apply through
}

}  // namespace
