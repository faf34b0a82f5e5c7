// Engine object file benchmarks: a root holding 100,000 small containers
// (an Int32, a Float32 and a Vector3f each), read from and written to memory
// with the binary object streams. Bytes per second are those of the file.
#include <benchmark/benchmark.h>

#include <vector>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XPrimitiveTypes.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XSFMathDescriptor.h"
#include "qeb/xmath/XMathTypeInfo.h"
#include "qeb/xmath/XVector3.h"

namespace {

// Times reading and writing a file of 100,000 small containers through memory streams. The
// container class describes its fields with descriptors, while the root writes and reads its child
// list in its own methods. MakeGraph registers the classes and builds the tree; the read benchmark
// turns it into bytes once with WriteGraph and parses those in each iteration, and the write
// benchmark streams one tree out again and again. The root holds a reference to each child, so the
// children are let go when the root is destroyed.
constexpr uint32_t kContainers = 100000;

class XObjBenchCtr : public XContainer {
  XCTR_DECLARE_CONTAINER(XObjBenchCtr)
 public:
  int32_t m_iValue = 0;
  float m_fScale = 0.0f;
  XVector3f m_vPosition;
};

XFieldDeclaration Decl(const char* pszName, uint16_t uOffset, uint8_t uIndex, XBase::TypeInfo* pType) {
  // The braces zero the members that are not set below. The offset is 16 bits wide, so a described
  // field must lie within the first 65,536 bytes of its object.
  XFieldDeclaration d{};
  d.pszName = pszName;
  d.uOffset = uOffset;
  d.uIndex = uIndex;
  d.uFlags = kFieldDeclared;
  d.pType = pType;
  return d;
}

HRESULT InitObjBenchCtr(QebClass* pClass) {
  auto* c = static_cast<XContainerClass*>(pClass);
  // Static, because the descriptors are handed pointers into this array and it has to stay valid
  // after the function returns. Each index matches the position in the array, and offset, type and
  // descriptor class must agree with the member they describe.
  static XFieldDeclaration s_Decl[3] = {
      Decl("Value", QEB_FIELD_OFFSET(XObjBenchCtr, m_iValue), 0, &XBase::Int32TypeInfo::c_Instance),
      Decl("Scale", QEB_FIELD_OFFSET(XObjBenchCtr, m_fScale), 1, &XBase::Float32TypeInfo::c_Instance),
      Decl("Position", QEB_FIELD_OFFSET(XObjBenchCtr, m_vPosition), 2, &XMath::XVector3fTypeInfo::c_Instance)};
  XSFInt32Descriptor::Create(c, &s_Decl[0]);
  XSFFloat32Descriptor::Create(c, &s_Decl[1]);
  XSFVector3fDescriptor::Create(c, &s_Decl[2]);
  return XContainerClass::RegisterFields(pClass);
}

const GUID CLSID_XObjBenchCtr = {0x4D0B0001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
const QebClassInfo s_CtrInfo = {"XObjBenchCtr", 0, sizeof(XObjBenchCtr), &CLSID_XObjBenchCtr, nullptr, 0, 0, 1,
                                nullptr, nullptr};

// The root: a count and one reference per container.
class ObjBenchRoot : public QebObject<IXSerializable, QEB::OnHeap> {
 public:
  static QebClass c_class;
  QebClass* GetClass() override { return &c_class; }
  QEB_BEGIN_INTERFACE_MAP(ObjBenchRoot)
  QEB_INTERFACE_ENTRY(IID_IXSerializable, IXSerializable)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXSerializable)
  QEB_END_INTERFACE_MAP()
  ~ObjBenchRoot() override {
    // An entry can be null: SerialiseIn fills the list with nulls before it reads, so a read that
    // stops early may leave some.
    for (IXSerializable* p : m_Children)
      if (p) p->Release();
  }
  HRESULT SerialiseOut(IXObjectOutputStream* s) override {
    // The count goes first because SerialiseIn needs it to size its list before the references
    // arrive. A failed count skips the references.
    HRESULT hr = s->WriteCount(static_cast<uint32_t>(m_Children.size()), "Children");
    if (hr >= 0) hr = s->WriteObjects(m_Children.data(), static_cast<uint32_t>(m_Children.size()), "Children");
    return hr;
  }
  HRESULT SerialiseIn(IXObjectInputStream* s) override {
    uint32_t n = 0;
    HRESULT hr = s->ReadCount(&n, "Children");
    if (hr < 0) return hr;
    // The list gets its full size here, since ReadObjects writes straight into its storage.
    m_Children.assign(n, nullptr);
    return s->ReadObjects(m_Children.data(), n, "Children");
  }
  std::vector<IXSerializable*> m_Children;
};

const GUID CLSID_ObjBenchRoot = {0x4D0B0001, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
const QebClassInfo s_RootInfo = {"ObjBenchRoot", 0, sizeof(ObjBenchRoot), &CLSID_ObjBenchRoot, nullptr, 0, 0, 1,
                                 nullptr, nullptr};

}  // namespace

XContainerClass XObjBenchCtr::c_class(&s_CtrInfo, &XContainer::c_class, &XContainerCreate<XObjBenchCtr>,
                                      kCategoryContainer, &InitObjBenchCtr);
// No init function is given, unlike for XObjBenchCtr: the root has no field descriptors and relies
// on its two Serialise methods.
QebClass ObjBenchRoot::c_class(&s_RootInfo, &ObjBenchRoot::c_class, &QebCreateTracked<ObjBenchRoot>, kCategoryObject,
                               nullptr);

namespace {

ObjBenchRoot* MakeGraph() {
  // The classes are registered before Start, and both come before the first CreateInstance.
  QebClassManager::RegisterClass(&XContainer::c_class);
  QebClassManager::RegisterClass(&XObjBenchCtr::c_class);
  QebClassManager::RegisterClass(&ObjBenchRoot::c_class);
  QebClassManager::Start();
  auto* pRoot = static_cast<ObjBenchRoot*>(static_cast<IXSerializable*>(ObjBenchRoot::c_class.CreateInstance()));
  pRoot->AddRef();
  pRoot->m_Children.reserve(kContainers);
  for (uint32_t i = 0; i < kContainers; ++i) {
    IXUnknown* p = XObjBenchCtr::c_class.CreateInstance();
    // This reference passes to m_Children with the push_back below and is dropped by the root's
    // destructor.
    p->AddRef();
    XObjBenchCtr* c = static_cast<XObjBenchCtr*>(XContainerFromUnknown(p));
    // The values differ from one container to the next: number 3 holds 3, 1.5 and (1, 2, 3).
    c->m_iValue = static_cast<int32_t>(i);
    c->m_fScale = static_cast<float>(i) * 0.5f;
    c->m_vPosition = XVector3f(1.0f, 2.0f, static_cast<float>(i));
    pRoot->m_Children.push_back(c);
  }
  return pRoot;
}

std::vector<uint8_t> WriteGraph(IXSerializable* pRoot) {
  QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  pWriter->SetStream(pStream);
  pWriter->WriteObject(pRoot, "root");
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  // The bytes are copied out because the stream's buffer is not kept past this function. The
  // length comes from Stat, not from the buffer.
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

void BM_ReadContainerFile(benchmark::State& state) {
  ObjBenchRoot* pGraph = MakeGraph();
  std::vector<uint8_t> bytes = WriteGraph(pGraph);
  // The graph is no longer needed once its bytes exist; the loop reads from the vector, which must
  // outlive each static stream over it.
  pGraph->Release();
  for (auto _ : state) {
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateStaticStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pStream);
    IXSerializable* pRoot = nullptr;
    if (pReader->ReadObject(&pRoot, nullptr, 0) < 0 || pRoot == nullptr) {
      state.SkipWithError("read failed");
      // SkipWithError only marks the run as failed, so the loop has to be left explicitly.
      break;
    }
    state.PauseTiming();
    pRoot->Release();  // freeing 100,000 objects is not reading
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadContainerFile)->Unit(benchmark::kMillisecond);

void BM_WriteContainerFile(benchmark::State& state) {
  ObjBenchRoot* pGraph = MakeGraph();
  size_t uSize = 0;
  for (auto _ : state) {
    // Writer and stream are made anew in each iteration, so their creation, the growth of the
    // stream and their release are part of the measured time.
    QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(nullptr, 0));
    pWriter->SetStream(pStream);
    if (pWriter->WriteObject(pGraph, "root") < 0) {
      state.SkipWithError("write failed");
      break;
    }
    XStreamStats stats;
    pStream->Stat(&stats);
    // The same graph is written each time, so the last size serves for all iterations in the
    // throughput below.
    uSize = stats.uSize;
  }
  pGraph->Release();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}
BENCHMARK(BM_WriteContainerFile)->Unit(benchmark::kMillisecond);

}  // namespace
