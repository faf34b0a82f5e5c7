// Graph sets, graph filters and filter contexts; and the end-to-end round
// trip of one object of every container class of the library through a
// graph set, binary and XML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XSTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XGraphFilter.h"
#include "qeb/xs/XGraphFilterContext.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "tests/qeb/xbase/TestObjectStream.h"

namespace {

using xstest::New;

// The two ids differ in Data1 (0xA and 0xB), so a test can tell the types apart by that field
// alone. The first one is also spelled out as text in the XML of
// HugeItemCountIsRefusedBeforeReading and has to match it.
constexpr GUID kXGraphSetTestTypeA = {0xA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
constexpr GUID kXGraphSetTestTypeB = {0xB, 0, 0, {0, 0, 0, 0, 0, 0, 0, 2}};

// Starts the scene library before asking for the object by its class id. The AddRef gives the
// caller one reference, which each test hands back with Release. The downcast goes through
// IXGraphSet, the interface whose IXUnknown is taken to have been returned.
XGraphSet* NewGraphSet() {
  xstest::StartSceneLibrary();
  IXUnknown* p = QebCreateObject(CLSID_XGraphSet);
  EXPECT_NE(p, nullptr);
  p->AddRef();
  return static_cast<XGraphSet*>(static_cast<IXGraphSet*>(p));
}

TEST(XGraphSetTest, OccurrencesAreCountedPerType) {
  XGraphSet* pSet = NewGraphSet();
  XNode* a1 = New<XNode>();
  XNode* b = New<XNode>();
  XNode* a2 = New<XNode>();
  pSet->AddGraph(&kXGraphSetTestTypeA, a1, "first");
  pSet->AddGraph(&kXGraphSetTestTypeB, b, "second");
  pSet->AddGraph(&kXGraphSetTestTypeA, a2, "Third");
  // One reference belongs to the test, from New, and the other to the set.
  EXPECT_EQ(a1->GetRefCount(), 2u);
  EXPECT_EQ(pSet->GetGraphCountOfType(&kXGraphSetTestTypeA), 2u);
  IXUnknown* pGot = nullptr;
  // The index counts items of the given type only: the A items sit at positions 0 and 2, so
  // occurrence 1 is a2 and b is passed over.
  ASSERT_EQ(pSet->GetGraphOfType(&kXGraphSetTestTypeA, 1, &pGot), S_OK);
  EXPECT_EQ(pGot, static_cast<IXUnknown*>(static_cast<IXSerializable*>(a2)));
  // The getter hands out a reference of its own, which has to be given back here.
  pGot->Release();
  // Occurrence 2 is one past the last A. This lookup clears the out pointer when it fails, whereas
  // GetGraph with a bad index leaves it alone.
  EXPECT_EQ(pSet->GetGraphOfType(&kXGraphSetTestTypeA, 2, &pGot), E_FAIL);
  EXPECT_EQ(pGot, nullptr);
  EXPECT_EQ(pSet->RemoveGraphOfType(&kXGraphSetTestTypeA, 2), E_FAIL);
  EXPECT_EQ(pSet->GetGraphCount(), 3u);
  // Names match byte for byte.
  EXPECT_EQ(pSet->FindGraph(&kXGraphSetTestTypeA, "third", &pGot), E_FAIL);
  ASSERT_EQ(pSet->FindGraph(&kXGraphSetTestTypeA, "Third", &pGot), S_OK);
  pGot->Release();
  // The name exists, but under type A; type and name must both match.
  EXPECT_EQ(pSet->FindGraph(&kXGraphSetTestTypeB, "Third", &pGot), E_FAIL);
  // Removing the first A leaves the later items in order.
  ASSERT_EQ(pSet->RemoveGraphOfType(&kXGraphSetTestTypeA, 0), S_OK);
  EXPECT_EQ(a1->GetRefCount(), 1u);
  GUID type{};
  XString name;
  // The list is now b, a2, so index 0 answers with the item that used to be at index 1.
  ASSERT_EQ(pSet->GetGraph(0, &type, &pGot, &name), S_OK);
  EXPECT_STREQ(name.c_str(), "second");
  pGot->Release();
  a1->Release();
  b->Release();
  a2->Release();
  pSet->Release();
}

TEST(XGraphSetTest, IndexPastTheEndIsReportedAndTouchesNothing) {
  XGraphSet* pSet = NewGraphSet();
  XNode* pNode = New<XNode>();
  pSet->AddGraph(&kXGraphSetTestTypeA, pNode, "only");
  QebAssertCapture capture;
  // A marker address that is never dereferenced. Finding it unchanged after the call shows that
  // the out parameter was not written, which a null start value could not tell from being cleared.
  IXUnknown* pGot = reinterpret_cast<IXUnknown*>(uintptr_t{0x1234});
  GUID type = kXGraphSetTestTypeB;
  // With one item the only valid index is 0, so 1 is the smallest index that must be refused.
  EXPECT_EQ(pSet->GetGraph(1, &type, &pGot, nullptr), E_FAIL);
  EXPECT_EQ(pGot, reinterpret_cast<IXUnknown*>(uintptr_t{0x1234}));
  EXPECT_EQ(type.Data1, kXGraphSetTestTypeB.Data1);
  EXPECT_EQ(pSet->RemoveGraph(1), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("nIndex < m_Items.size()"));
  EXPECT_EQ(pSet->GetGraphCount(), 1u);
  EXPECT_EQ(pNode->GetRefCount(), 2u);
  pSet->Release();
  EXPECT_EQ(pNode->GetRefCount(), 1u);
  pNode->Release();
}

TEST(XGraphSetTest, ItemsReadBackInOrder) {
  XGraphSet* pSet = NewGraphSet();
  XNode* pA = New<XNode>();
  pA->m_Name = XString("alpha");
  XGroup* pB = New<XGroup>();
  pSet->AddGraph(&kXGraphSetTestTypeA, pA, "a");
  pSet->AddGraph(&kXGraphSetTestTypeB, pB, "b");
  // From here the set holds the only references, so releasing it after the write also lets go of
  // the source nodes, and the checks below rest on what was read from the file.
  pA->Release();
  pB->Release();
  const std::vector<uint8_t> file = xstest::WriteFile(xstest::Format::kBinary, pSet);
  pSet->Release();
  IXSerializable* pRead = xstest::ReadFile(xstest::Format::kBinary, file);
  ASSERT_NE(pRead, nullptr);
  auto* pFirst = static_cast<XGraphSet*>(static_cast<IXGraphSet*>(pRead));
  ASSERT_EQ(pFirst->GetGraphCount(), 2u);
  const char* const kNames[] = {"a", "b"};
  for (uint32_t i = 0; i < 2; ++i) {
    GUID type{};
    IXUnknown* pGot = nullptr;
    XString name;
    ASSERT_EQ(pFirst->GetGraph(i, &type, &pGot, &name), S_OK);
    EXPECT_EQ(type.Data1, i % 2 == 0 ? 0xAu : 0xBu);
    EXPECT_STREQ(name.c_str(), kNames[i]);
    XContainer* pCtr = XContainerFromUnknown(pGot);
    // The cast gives both branches of the conditional the common type QebClass*; pointers to two
    // different class objects might otherwise have none.
    EXPECT_EQ(pCtr->GetClass(), i % 2 == 0 ? static_cast<QebClass*>(&XNode::c_class) : &XGroup::c_class);
    if (i == 0) {
      EXPECT_STREQ(static_cast<XNode*>(pCtr)->m_Name.c_str(), "alpha");
    }
    pGot->Release();
  }
  pFirst->Release();
}

TEST(XGraphSetTest, HugeItemCountIsRefusedBeforeReading) {
  TestObjectStream s;
  // The item count is stored under the name "Type", the same name the type id of an item uses.
  // Nothing follows it in the stream.
  s.WriteUint32(0xFFFFFFF0u, "Type", false);
  s.Rewind();
  XGraphSet* pSet = NewGraphSet();
  QebAssertCapture capture;
  EXPECT_EQ(pSet->SerialiseIn(&s), E_FAIL);
  EXPECT_EQ(pSet->GetGraphCount(), 0u);
  // A truncated file stops at its first failing read.
  TestObjectStream t;
  // A count of 1000 with no items behind it: the read for item 0 already fails, and the set must
  // stay empty instead of keeping a partial list.
  t.WriteUint32(1000u, "Type", false);
  t.Rewind();
  EXPECT_LT(pSet->SerialiseIn(&t), 0);
  EXPECT_EQ(pSet->GetGraphCount(), 0u);
  pSet->Release();
  // A text file that claims more items than it holds fails at the first
  // missing item instead of making empty ones.
  const std::string strXml =
      "<?xml version='1.0' ?>\n<qebArchive>\n  <qebObjects>\n    <XGraphSet id='id-0'>\n"
      "      <Type>1000000</Type>\n      <Type>{0000000A-0000-0000-0000-000000000001}</Type>\n"
      "      <Graph href='Null'/>\n      <Name>a</Name>\n    </XGraphSet>\n  </qebObjects>\n</qebArchive>\n";
  HRESULT hr = S_OK;
  IXSerializable* pRead =
      xstest::ReadFile(xstest::Format::kXml, std::vector<uint8_t>(strXml.begin(), strXml.end()), &hr);
  EXPECT_LT(hr, 0);
  EXPECT_EQ(pRead, nullptr);
  // The same text with its true count reads.
  std::string strTrue = strXml;
  // find stops at the first match, which is the count element, so seven digits become "1" and the
  // item itself stays as it was.
  strTrue.replace(strTrue.find("1000000"), 7, "1");
  pRead = xstest::ReadFile(xstest::Format::kXml, std::vector<uint8_t>(strTrue.begin(), strTrue.end()), &hr);
  ASSERT_EQ(hr, S_OK);
  ASSERT_NE(pRead, nullptr);
  // The item's graph reference is Null, yet it still counts as an item.
  EXPECT_EQ(static_cast<XGraphSet*>(static_cast<IXGraphSet*>(pRead))->GetGraphCount(), 1u);
  pRead->Release();
}

// An action that records its calls and answers a chosen code from Apply.
class XGraphFilterTestAction : public XAction {
 public:
  // Must be set before the filter runs the action, since Start, Apply and Finish all write through
  // it unchecked.
  std::vector<std::string>* pLog = nullptr;
  std::string strName;
  HRESULT hrApply = S_OK;
  HRESULT Start(XContainer*) override {
    pLog->push_back(strName + ".start");
    return S_OK;
  }
  HRESULT Apply(XContainer*) override {
    // Logged before the code is returned, so a failing Apply still shows up in the log.
    pLog->push_back(strName + ".apply");
    return hrApply;
  }
  HRESULT Finish(XContainer*) override {
    pLog->push_back(strName + ".finish");
    return S_OK;
  }
};

TEST(XGraphFilterTest, StopsAtTheFirstNegativeCodeAndInsertsAtTheEnd) {
  xstest::StartSceneLibrary();
  IXUnknown* pUnk = XGraphFilter::c_class.CreateInstance();
  ASSERT_NE(pUnk, nullptr);
  pUnk->AddRef();
  auto* pFilter = static_cast<XGraphFilter*>(static_cast<IXAction*>(pUnk));
  EXPECT_EQ(pFilter->IsEnabled(), 1);
  std::vector<std::string> log;
  XGraphFilterTestAction a, b, c;
  for (auto* p : {&a, &b, &c}) {
    p->pLog = &log;
    // The actions live on the stack, so this extra reference keeps the filter's releases from
    // taking their counts to zero.
    p->AddRef();  // held by the test as well
  }
  a.strName = "a";
  b.strName = "b";
  c.strName = "c";
  // The top bit is set, so the value is negative as an HRESULT and counts as a failure.
  b.hrApply = static_cast<HRESULT>(0x80004005u);
  pFilter->AddAction(&a);
  pFilter->AddAction(&b);
  EXPECT_EQ(pFilter->InsertAction(2, &c), S_OK);  // at the count: appended
  EXPECT_EQ(pFilter->GetAction(2), &c);
  XNode* pNode = New<XNode>();
  EXPECT_EQ(pFilter->Apply(pNode), static_cast<HRESULT>(0x80004005u));
  // The failure in b's Apply skips b's own Finish as well as all of c.
  EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.apply", "a.finish", "b.start", "b.apply"}));
  // The test actions declare no class of their own and are found under the base class name; the
  // first of the three gives index 0. The lookup is case-sensitive and answers -1 for no match.
  EXPECT_EQ(pFilter->FindActionByClassName("XAction"), 0);
  EXPECT_EQ(pFilter->FindActionByClassName("xaction"), -1);
  {
    QebAssertCapture capture;
    // With three actions, index 3 would still append; 4 is the first one refused.
    EXPECT_EQ(pFilter->InsertAction(4, &a), E_FAIL);
    EXPECT_EQ(pFilter->GetActionCount(), 3u);
  }
  ASSERT_EQ(pFilter->RemoveAction(1), S_OK);
  log.clear();
  EXPECT_EQ(pFilter->Apply(pNode), S_OK);
  // With b gone, a and c each log start, apply and finish: 2 x 3 = 6.
  EXPECT_EQ(log.size(), 6u);
  pNode->Release();
  pFilter->Release();
  for (auto* p : {&a, &b, &c}) EXPECT_EQ(p->GetRefCount(), 1u);
}

TEST(XGraphFilterContextTest, ValuesAreNamedExactlyAndSummed) {
  xstest::StartSceneLibrary();
  IXUnknown* pUnk = QebCreateObject(CLSID_XGraphFilterContext);
  ASSERT_NE(pUnk, nullptr);
  pUnk->AddRef();
  auto* pContext = static_cast<XGraphFilterContext*>(static_cast<IXGraphFilterContext*>(pUnk));
  EXPECT_EQ(pContext->GetTotal(), 0);
  XNode* pNode = New<XNode>();
  pContext->SetValue("Node", pNode, 0x7FFFFFFF);
  // A name differing only in case makes a second entry, and an entry without an object still adds
  // its number to the total: 0x7FFFFFFF + 2 gives 0x80000001.
  pContext->SetValue("node", nullptr, 2);
  EXPECT_EQ(pNode->GetRefCount(), 2u);
  // GetValue returns a borrowed pointer: it is not released here, and the count is still back to 1
  // once the entry is removed.
  EXPECT_EQ(pContext->GetValue("Node"), static_cast<IXUnknown*>(static_cast<IXSerializable*>(pNode)));
  EXPECT_EQ(pContext->GetTotal(), static_cast<int32_t>(0x80000001u));  // wraps
  EXPECT_EQ(pContext->RemoveValue("NODE"), E_FAIL);
  EXPECT_EQ(pContext->RemoveValue("Node"), S_OK);
  EXPECT_EQ(pNode->GetRefCount(), 1u);
  pContext->Release();
  pNode->Release();
}

// One object of every container class of the library, each with a value in
// a field of its own where it has one, in a graph set; written and read
// back binary and XML, every stored field is equal.
TEST(XSRoundTripTest, EveryContainerClassSurvivesBinaryAndXml) {
  XGraphSet* pSet = NewGraphSet();
  QebClass* const* ppClasses = nullptr;
  const uint32_t uCount = XS_GetClassList(&ppClasses);
  std::vector<XContainer*> objects;
  for (uint32_t i = 0; i < uCount; ++i) {
    QebClass* pClass = ppClasses[i];
    if (pClass->GetCategory() != kCategoryContainer && pClass->GetCategory() != kCategoryRenderAttribute)
      continue;
    IXUnknown* pUnk = pClass->CreateInstance();
    ASSERT_NE(pUnk, nullptr) << pClass->GetName();
    XContainer* pCtr = XContainerFromUnknown(pUnk);
    // Flags the file keeps, and a node's name.
    pCtr->SetObjectFlags(static_cast<uint8_t>(pCtr->GetObjectFlags() | 0x01));
    if (pClass->IsKindOf(&XNode::c_class)) static_cast<XNode*>(pCtr)->m_Name = XString(pClass->GetName());
    // These pointers are borrowed. No reference is taken here, so the objects live only as long as
    // pSet does.
    objects.push_back(pCtr);
    pSet->AddGraph(&kXGraphSetTestTypeA, pUnk, pClass->GetName());
  }
  // Guards against a short or empty class list, with which the comparisons below would pass while
  // checking little.
  ASSERT_GT(objects.size(), 50u);
  // A transform with values of its own, and a reference between objects.
  XTransform* pTransform = New<XTransform>();
  pTransform->SetTranslate(XVector3f{1.0f, -2.0f, 3.5f});
  pTransform->m_RotateOrder = kRotateOrderZYX;
  XGroup* pGroup = New<XGroup>();
  pGroup->m_pCore = pTransform;  // the group takes the reference
  pSet->AddGraph(&kXGraphSetTestTypeB, static_cast<IXSerializable*>(pGroup), "group");
  pGroup->Release();
  for (xstest::Format eFormat : {xstest::Format::kBinary, xstest::Format::kXml}) {
    SCOPED_TRACE(eFormat == xstest::Format::kBinary ? "binary" : "xml");
    // Decimal text may round a float, so XML gets a small tolerance; binary must match exactly.
    const float fTolerance = eFormat == xstest::Format::kXml ? 1e-5f : 0.0f;
    const std::vector<uint8_t> file = xstest::WriteFile(eFormat, pSet);
    ASSERT_FALSE(file.empty());
    HRESULT hr = E_FAIL;
    IXSerializable* pRead = xstest::ReadFile(eFormat, file, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(pRead, nullptr);
    IXGraphSet* pBack = nullptr;
    // QueryInterface adds a reference, so pBack and pRead are each released at the end of the
    // pass.
    ASSERT_EQ(pRead->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pBack)), S_OK);
    ASSERT_EQ(pBack->GetGraphCount(), objects.size() + 1);
    // Runs one past the last entry of objects, because the group was added to the set after them.
    for (uint32_t i = 0; i <= objects.size(); ++i) {
      GUID type{};
      IXUnknown* pGot = nullptr;
      XString name;
      ASSERT_EQ(pBack->GetGraph(i, &type, &pGot, &name), S_OK);
      ASSERT_NE(pGot, nullptr);
      XContainer* pCtr = XContainerFromUnknown(pGot);
      if (i < objects.size()) {
        EXPECT_EQ(pCtr->GetClass(), objects[i]->GetClass());
        EXPECT_STREQ(name.c_str(), objects[i]->GetClass()->GetName());
        EXPECT_EQ(xstest::DifferingFields(objects[i], pCtr, fTolerance), std::vector<std::string>{})
            << name.c_str();
        EXPECT_EQ(pCtr->GetInternalFlags(), objects[i]->GetInternalFlags()) << name.c_str();
        EXPECT_TRUE(pCtr->IsChanged()) << name.c_str();
      } else {
        auto* pGroupBack = static_cast<XGroup*>(pCtr);
        ASSERT_NE(pGroupBack->m_pCore, nullptr);
        // Compares the transform reached through the group, which shows that the reference between
        // the two objects was restored along with the values.
        EXPECT_EQ(xstest::DifferingFields(pTransform, pGroupBack->m_pCore, fTolerance),
                  std::vector<std::string>{});
      }
      pGot->Release();
    }
    pBack->Release();
    pRead->Release();
  }
  pSet->Release();  // the set held the only references
}

}  // namespace
