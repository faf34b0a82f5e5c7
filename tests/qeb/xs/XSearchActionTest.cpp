#include "qeb/xs/XSearchAction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XSUnit.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XShader.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

class XSearchActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xstest::StartSceneLibrary();
    IXUnknown* p = XSearchAction::c_class.CreateInstance();
    p->AddRef();
    search = static_cast<XSearchAction*>(static_cast<IXAction*>(p));
  }
  void TearDown() override {
    search->Release();
    for (XContainer* p : owned) p->Release();
  }
  template <class T>
  T* Node(const char* pszName) {
    T* p = xstest::New<T>();
    p->m_Name = pszName;
    owned.push_back(p);
    return p;
  }
  static void Add(XInteriorNode* pParent, XContainer* pChild) {
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  }
  // Root > Mid > Arm > Other > Hand, plus a shape "Hand2" beside Arm.
  XGroup* BuildArm() {
    auto* pRoot = Node<XGroup>("Root");
    auto* pMid = Node<XGroup>("Mid");
    auto* pArm = Node<XGroup>("Arm");
    auto* pOther = Node<XGroup>("");
    hand = Node<XShape>("Hand");
    Add(pRoot, pMid);
    Add(pMid, pArm);
    Add(pArm, pOther);
    Add(pOther, hand);
    Add(pRoot, Node<XShape>("Hand2"));
    return pRoot;
  }
  XSearchAction* search = nullptr;
  XShape* hand = nullptr;
  std::vector<XContainer*> owned;
};

TEST_F(XSearchActionTest, APathFindsItsNodeThroughOtherGroupsAndNeedsEveryComponent) {
  XGroup* pRoot = BuildArm();
  ASSERT_EQ(search->SetSearchName("Root|Arm|Hand"), S_OK);
  EXPECT_EQ(search->Apply(pRoot), S_OK);
  EXPECT_EQ(search->GetResult(), hand);
  EXPECT_STREQ(search->GetResultPathText().c_str(), "Root|Mid|Arm|Hand");

  ASSERT_EQ(search->SetSearchName("Root|Leg|Hand"), S_OK);
  EXPECT_EQ(search->Apply(pRoot), E_FAIL);
  EXPECT_EQ(search->GetResult(), nullptr);
  EXPECT_TRUE(search->GetResultPath().empty());

  // A plain name finds the first in traversal order.
  ASSERT_EQ(search->SetSearchName("Hand"), S_OK);
  EXPECT_EQ(search->Apply(pRoot), S_OK);
  EXPECT_EQ(search->GetResult(), hand);
}

TEST_F(XSearchActionTest, AColourLetterFindsTheAttributeAndPutsItsDataLast) {
  auto* pShape = Node<XShape>("Body");
  auto* pShader = xstest::New<XSlShaderInstance>();
  pShader->m_Name = "Skin";
  pShape->m_pShader = pShader;  // the shape takes the reference
  auto* pAttribute = xstest::New<XNamedAttribute>();
  pAttribute->m_Name = "DiffuseColour";
  auto* pData = xstest::New<XDataVector4f>();
  pAttribute->m_pData = pData;
  XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSlShaderInstance, m_Attributes),
                           static_cast<IXSerializable*>(pAttribute));
  pAttribute->Release();

  for (const char* pszText : {"DiffuseColourR", "Skin|DiffuseColourG", "DiffuseColour"}) {
    ASSERT_EQ(search->SetSearchName(pszText), S_OK);
    EXPECT_EQ(search->Apply(pShape), S_OK) << pszText;
    EXPECT_EQ(search->GetResult(), pData) << pszText;
    const std::vector<XContainer*>& path = search->GetResultPath();
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[path.size() - 2], pAttribute);
    EXPECT_EQ(path.back(), pData);
  }
  // "DiffuseColour" itself ends in a lower-case letter, so it matched whole;
  // a name ending in R cannot be found by that name.
  pAttribute->m_Name = "ColourR";
  ASSERT_EQ(search->SetSearchName("ColourR"), S_OK);
  EXPECT_EQ(search->Apply(pShape), E_FAIL);
}

TEST_F(XSearchActionTest, ClassSearchesListTheExactClassAndLongComponentsAreRefused) {
  XGroup* pRoot = BuildArm();
  ASSERT_EQ(search->SetSearchClass(&XShape::c_class), S_OK);
  EXPECT_EQ(search->Apply(pRoot), S_OK);
  ASSERT_EQ(search->GetTypeResultCount(), 2u);
  EXPECT_EQ(search->GetTypeResult(0), hand);
  EXPECT_STREQ(search->GetTypeResult(1)->GetName().c_str(), "Hand2");
  EXPECT_EQ(search->GetTypeResult(2), nullptr);

  // Groups only: XSkeletonRoot, a subclass, is left out.
  ASSERT_EQ(search->SetSearchClass(&XInteriorNode::c_class), S_OK);
  EXPECT_EQ(search->Apply(pRoot), S_OK);
  EXPECT_EQ(search->GetTypeResultCount(), 0u);

  const std::string longComponent(1024, 'a');
  EXPECT_EQ(search->SetSearchName(("Root|" + longComponent).c_str()), E_INVALIDARG);
  EXPECT_EQ(search->SetSearchName(("Root|" + longComponent.substr(1)).c_str()), S_OK);
}

// One engine start as the program makes it: the scene library's classes,
// the engine, a search applied to a root group before the first shape is
// made (so the search's tables must learn of the shape class's id when it
// comes), with bShape a named shape looked for below the root, and the
// engine stopped again. Returns the number of action method lists the start
// placed, or -1 when the start failed or a name was not found.
int32_t StartFindAndStop(bool bShape) {
  XS_RegisterClasses();
  const HRESULT hrStart = QebInitialise();
  IXUnknown* pObject = XSearchAction::c_class.CreateInstance();
  pObject->AddRef();
  auto* pSearch = static_cast<XSearchAction*>(static_cast<IXAction*>(pObject));
  auto* pRoot = xstest::New<XGroup>();
  pRoot->m_Name = "Root";
  const bool bRootFound = pSearch->SetSearchName("Root") == S_OK && pSearch->Apply(pRoot) == S_OK;
  bool bFound = true;
  if (bShape) {
    auto* pHand = xstest::New<XShape>();
    pHand->m_Name = "Hand";
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pHand));
    bFound = pSearch->SetSearchName("Hand") == S_OK && pSearch->Apply(pRoot) == S_OK && pSearch->GetResult() == pHand;
    pHand->Release();
  }
  const int32_t iLists = static_cast<int32_t>(ComponentRegistry::GetCount(XActionClass::kMethodTable));
  pObject->Release();
  pRoot->Release();
  QebShutdown();
  return hrStart == S_OK && bRootFound && bFound ? iLists : -1;
}

// The engine stops and starts again in one process (the in-process program
// runs of the shell tests do): each start gives every action the method
// lists the first gave it, and its tables follow the node classes that
// start for the first time (the shape in the second start) and those that
// take their ids again (the shape in the third), so a search finds names.
TEST(XSearchActionRestartTest, AnEngineStartedAgainInTheSameProcessStillFindsNamedNodes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const int32_t iFirst = StartFindAndStop(false);
        const int32_t iSecond = StartFindAndStop(true);
        const int32_t iThird = StartFindAndStop(true);
        std::fprintf(stderr, "first start %d method lists, second %d, third %d\n", iFirst, iSecond, iThird);
        std::fflush(stderr);
        std::_Exit(iFirst > 0 && iSecond == iFirst && iThird == iFirst ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "first start [1-9][0-9]* method lists");
}

}  // namespace
