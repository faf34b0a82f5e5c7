// The extract-geometry action: a shape's indexed triangles streamed with
// their attributes, or handed to a callback in world space.
#include "qeb/xs/XExtractGeometryAction.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XSTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XVertexDataSet.h"

namespace {

// Records every stream call as a line of text.
class RecordingStream : public IXGeometryInputStream {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  // The count is a tally only. Release deletes nothing at zero, because the tests keep the stream
  // on the stack and read m_uRefs to see who holds it.
  uint32_t AddRef() override { return m_uRefs++; }
  uint32_t Release() override { return --m_uRefs; }
  HRESULT BeginStream() override { return Log("begin"); }
  HRESULT DeclareAttribute(uint32_t uKind, uint32_t uIndex, uint32_t uSize) override {
    return Log("declare " + std::to_string(uKind) + " " + std::to_string(uIndex) + " " + std::to_string(uSize));
  }
  HRESULT BeginPrimitives(uint32_t uKind) override { return Log("primitives " + std::to_string(uKind)); }
  HRESULT EndPrimitives() override { return Log("end"); }
  HRESULT SetAttribute(uint32_t uKind, uint32_t, const float* pData) override {
    // The call carries no length, so the number of floats to read follows from the kind: three for
    // 0 and 3, two for 1, four for the rest. It has to agree with the size declared for that kind,
    // as in "declare 0 0 3" and "declare 2 0 4".
    const uint32_t uSize = uKind == 0 || uKind == 3 ? 3 : uKind == 1 ? 2 : 4;
    // The floats are copied, so a test can check them after Apply has returned.
    values.emplace_back(pData, pData + uSize);
    return Log("set " + std::to_string(uKind));
  }
  HRESULT EmitVertex() override { return Log("emit"); }
  HRESULT Log(const std::string& s) {
    calls.push_back(s);
    // Success is returned each time, so the recorder itself never cuts a run short.
    return S_OK;
  }
  std::vector<std::string> calls;
  std::vector<std::vector<float>> values;
  uint32_t m_uRefs = 1;
};

class RecordingCallback : public IXGeometryCallback {
 public:
  HRESULT BeginShape(XShape* p) override {
    // The pointer is kept without a reference, so the shape must outlive any check of this list.
    shapes.push_back(p);
    return S_OK;
  }
  HRESULT Triangle(const float* a, const float* b, const float* c) override {
    // Adds three points per triangle in corner order, so the size of points is three times the
    // number of triangles.
    for (const float* p : {a, b, c}) points.push_back({p[0], p[1], p[2]});
    return S_OK;
  }
  std::vector<XShape*> shapes;
  std::vector<XCoord3f> points;
};

template <class T>
void Fill(QebArray** pp, const std::vector<T>& values) {
  uint8_t* p = XMFImpl::Resize(pp, static_cast<uint32_t>(values.size()), sizeof(T), XMFImpl::kDiscard);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!values.empty()) std::memcpy(p, values.data(), values.size() * sizeof(T));
}

XExtractGeometryAction* NewExtract() {
  xstest::StartSceneLibrary();
  IXUnknown* p = XExtractGeometryAction::c_class.CreateInstance();
  // The caller owns this reference and ends with Release.
  p->AddRef();
  return static_cast<XExtractGeometryAction*>(static_cast<IXAction*>(p));
}

// A shape around one indexed triangle set of the positions (and index).
XShape* IndexedShape(const std::vector<XCoord3f>& points, const std::vector<uint16_t>& index, uint32_t uTriangles) {
  auto* pSet = xstest::New<XIndexedTriangleSet>();
  // The count is taken as given and is not checked against the arrays, which lets a test ask for
  // more triangles than there are indices.
  pSet->m_PrimitiveCount = uTriangles;
  auto* pCoords = xstest::New<XCoord3fSet>();
  Fill(&pCoords->m_Coord, points);
  pSet->m_pCoordSet = pCoords;
  // An empty index vector means no index set at all, not a set with no entries.
  if (!index.empty()) {
    auto* pIndex = xstest::New<XIndexSet>();
    Fill(&pIndex->m_Index, index);
    pSet->m_pIndexSet = pIndex;
  }
  auto* pShape = xstest::New<XShape>();
  pShape->m_pGeometry = pSet;
  return pShape;
}

TEST(XExtractGeometryActionTest, ByteColoursStreamAsFractionsOfTheIndexedVertex) {
  XShape* pShape = IndexedShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {2, 0, 1}, 1);
  auto* pSet = static_cast<XIndexedTriangleSet*>(pShape->m_pGeometry);
  auto* pColours = xstest::New<XColor4ubSet>();
  // Four bytes per vertex. Vertices 0 and 1 hold 9s, so a colour read from the wrong vertex would
  // show up as 9 / 255, about 0.035.
  Fill(&pColours->m_Color, std::vector<uint8_t>{9, 9, 9, 9, 9, 9, 9, 9, 255, 128, 0, 255});
  pSet->m_pColorSet = pColours;
  RecordingStream stream;
  XExtractGeometryAction* pAction = NewExtract();
  pAction->SetStream(&stream);
  EXPECT_EQ(pAction->Apply(pShape), S_OK);
  // Each attribute is declared once before the primitives start, and then every corner sets its
  // attributes before it is emitted.
  const std::vector<std::string> kFirst = {"begin",    "declare 0 0 3", "declare 2 0 4", "primitives 0",
                                           "set 0",    "set 2",         "emit"};
  ASSERT_GE(stream.calls.size(), kFirst.size());
  EXPECT_EQ(std::vector<std::string>(stream.calls.begin(), stream.calls.begin() + 7), kFirst);
  EXPECT_EQ(stream.calls.back(), "end");
  // Three corners with a position and a colour each make six values, in turn: values[0] is corner
  // 0's position and values[1] its colour.
  ASSERT_EQ(stream.values.size(), 6u);
  EXPECT_EQ(stream.values[0], (std::vector<float>{0, 1, 0})) << "corner 0 reads vertex 2";
  EXPECT_FLOAT_EQ(stream.values[1][0], 1.0f);
  // Bytes are divided by 255, so 128 becomes 0.50196.
  EXPECT_NEAR(stream.values[1][1], 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(stream.values[1][2], 0.0f);
  EXPECT_FLOAT_EQ(stream.values[1][3], 1.0f);
  EXPECT_EQ(pAction->GetState(), XExtractGeometryAction::kStateEmission);
  pAction->Release();
  pShape->Release();
}

TEST(XExtractGeometryActionTest, WithoutAnIndexSetCornersReadTheirOwnElement) {
  XShape* pShape = IndexedShape({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}}, {}, 2);
  RecordingStream stream;
  XExtractGeometryAction* pAction = NewExtract();
  pAction->SetStream(&stream);
  pAction->Apply(pShape);
  ASSERT_EQ(stream.values.size(), 6u);
  // Each position's x equals its own index, so the streamed x values show directly which element a
  // corner read: 0 to 5 for two triangles.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(stream.values[i][0], static_cast<float>(i));
  pAction->Release();
  pShape->Release();
}

TEST(XExtractGeometryActionTest, AStreamTakesNoPlainTriangleSet) {
  auto* pSet = xstest::New<XTriangleSet>();
  pSet->m_PrimitiveCount = 1;
  auto* pCoords = xstest::New<XCoord3fSet>();
  Fill(&pCoords->m_Coord, std::vector<XCoord3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  pSet->m_pCoordSet = pCoords;
  RecordingStream stream;
  XExtractGeometryAction* pAction = NewExtract();
  pAction->SetStream(&stream);
  EXPECT_EQ(pAction->Apply(pSet), E_NOTIMPL);
  // The refusal comes before BeginStream, so a stream is not left open without its end.
  EXPECT_TRUE(stream.calls.empty());
  // The same set reaches a callback.
  RecordingCallback callback;
  pAction->SetCallback(&callback);
  EXPECT_EQ(pAction->Apply(pSet), S_OK);
  EXPECT_EQ(callback.points.size(), 3u);
  pAction->Release();
  pSet->Release();
}

TEST(XExtractGeometryActionTest, NestedMatricesApplyTheInnerFirstAndRawCoordinatesNone) {
  XShape* pShape = IndexedShape({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}, 1);
  auto* pInner = xstest::New<XGroup>();
  auto* pInnerMatrix = xstest::New<XMatrix>();
  XMatrix43f scale;
  scale.SetScale(2.0f, 2.0f, 2.0f);
  pInnerMatrix->SetMatrix(scale);
  // A group's matrix sits in its core and acts on the children below it. The tree is move, then
  // scale, then the shape, from the outside in.
  pInner->m_pCore = pInnerMatrix;
  xstest::Append(pInner, &XInteriorNode::m_Children, pShape);
  auto* pOuter = xstest::New<XGroup>();
  auto* pOuterMatrix = xstest::New<XMatrix>();
  XMatrix43f move;
  move.SetTranslation(10.0f, 0.0f, 0.0f);
  pOuterMatrix->SetMatrix(move);
  pOuter->m_pCore = pOuterMatrix;
  xstest::Append(pOuter, &XInteriorNode::m_Children, pInner);

  RecordingCallback callback;
  XExtractGeometryAction* pAction = NewExtract();
  pAction->SetCallback(&callback);
  pAction->Apply(pOuter);
  ASSERT_EQ(callback.points.size(), 3u);
  EXPECT_EQ(callback.shapes, std::vector<XShape*>{pShape});
  // Scaled, then moved: (1, 0, 0) -> (2, 0, 0) -> (12, 0, 0).
  EXPECT_FLOAT_EQ(callback.points[0].x, 12.0f);
  // The second point goes (0, 1, 0) -> (0, 2, 0) -> (10, 2, 0). In the wrong order, moved and then
  // scaled, the first point would land at x = (1 + 10) * 2 = 22 instead of 12.
  EXPECT_FLOAT_EQ(callback.points[1].x, 10.0f);
  EXPECT_FLOAT_EQ(callback.points[1].y, 2.0f);
  EXPECT_FLOAT_EQ(callback.points[2].z, 2.0f);
  // The callback adds to its list, so without this the second run would leave six points.
  callback.points.clear();
  // The action keeps its callback between runs; only the matrices are now left out, and the points
  // come back as they were stored.
  pAction->SetRawCoordinates(1);
  pAction->Apply(pOuter);
  ASSERT_EQ(callback.points.size(), 3u);
  EXPECT_FLOAT_EQ(callback.points[0].x, 1.0f);
  EXPECT_FLOAT_EQ(callback.points[2].z, 1.0f);
  pAction->Release();
  pShape->Release();
  pInner->Release();
  pOuter->Release();
}

TEST(XExtractGeometryActionTest, OneTargetAtATime) {
  RecordingStream stream;
  RecordingCallback callback;
  XExtractGeometryAction* pAction = NewExtract();
  pAction->SetStream(&stream);
  // One reference is the stream's own starting count, the other is the action's.
  EXPECT_EQ(stream.m_uRefs, 2u);
  pAction->SetCallback(&callback);
  EXPECT_EQ(pAction->GetStream(), nullptr);
  EXPECT_EQ(stream.m_uRefs, 1u) << "the dropped stream is released";
  EXPECT_EQ(pAction->GetCallback(), &callback);
  pAction->SetStream(&stream);
  // The exclusion works both ways: a new stream drops the callback, just as the callback dropped
  // the stream above.
  EXPECT_EQ(pAction->GetCallback(), nullptr);
  EXPECT_EQ(pAction->GetStream(), &stream);
  pAction->Release();
  EXPECT_EQ(stream.m_uRefs, 1u) << "the action's end releases its stream";
}

TEST(XExtractGeometryActionTest, IndicesAndCountsPastTheirArraysAreReportedNotRead) {
  struct Case {
    const char* pszName;
    std::vector<uint16_t> index;
    uint32_t uTriangles;
    size_t uStreamed;  // values set
    size_t uCallbackPoints;
  };
  const Case kCases[] = {
      {"an index past the positions", {0, 1, 7}, 1, 2, 0},
      {"a count past the index set", {0, 1, 2}, 1000, 3, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    XShape* pShape = IndexedShape({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, c.index, c.uTriangles);
    // Made anew for each case, so the count checked below belongs to this case alone, over its
    // stream run and its callback run together.
    QebAssertCapture reports;
    RecordingStream stream;
    XExtractGeometryAction* pAction = NewExtract();
    pAction->SetStream(&stream);
    pAction->Apply(pShape);
    EXPECT_EQ(stream.values.size(), c.uStreamed);
    RecordingCallback callback;
    pAction->SetCallback(&callback);
    pAction->Apply(pShape);
    EXPECT_EQ(callback.points.size(), c.uCallbackPoints);
    EXPECT_GT(reports.Count(), 0u);
    pAction->Release();
    pShape->Release();
  }
}

}  // namespace
