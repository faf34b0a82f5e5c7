// Writes the seed corpora of the object stream fuzz targets with the real
// writers: make_object_fuzz_seeds <corpus folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "ObjectFuzzSupport.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XValidatingObjectOutputStream.h"
#include "qeb/stream/XXmlObjectOut.h"

using namespace objtest;

namespace {

// Serialises one graph into a growing memory stream and returns a copy of its bytes, as the stream
// goes when this returns. The length comes from the stream's statistics. A null root is allowed
// and gives the form of an empty archive.
std::vector<uint8_t> Write(IXObjectOutputStream* pWriter, IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  pWriter->SetStream(pStream);
  pWriter->WriteObject(pRoot, "root");
  pWriter->SetStream(nullptr);
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

// The folder must exist already, as fopen creates only the file; a path that cannot be opened is
// skipped without a message.
void Save(const std::string& strPath, const std::vector<uint8_t>& bytes) {
  std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
  if (pFile == nullptr) return;
  std::fwrite(bytes.data(), 1, bytes.size(), pFile);
  std::fclose(pFile);
}

// Graphs of growing shape: a single node, a shared child with a cycle, every
// class with values.
std::vector<TNode*> MakeGraphs() {
  // Each root is returned with its creation reference, which the caller must release.
  std::vector<TNode*> graphs;
  TNode* pSingle = New<TNode>();
  pSingle->strName = "single";
  graphs.push_back(pSingle);

  TNode* pRoot = New<TNode>();
  TNode* pA = New<TLeaf>();
  TNode* pB = New<TLongNamed>();
  pRoot->strName = "root";
  // The characters <, & and ' make the XML writer escape its text.
  pRoot->strLabel = "a<b&c'";
  pRoot->iPriority = 3;
  pRoot->fValue = 0.5f;
  pRoot->dValue = 1234567.0;
  pRoot->guid = {0x01234567, 0x89AB, 0xCDEF, {1, 2, 3, 4, 5, 6, 7, 8}};
  pRoot->eMode = 1;
  pRoot->bFlag = true;
  for (int i = 0; i < 20; ++i) pRoot->bytes.push_back(static_cast<uint8_t>(i));
  pA->strName = "leaf";
  pA->iPriority = 7;
  pB->strName = "long";
  pRoot->AddChild(pA);
  pRoot->AddChild(pB);
  // A null entry among the children, so that a missing object inside a list is in the seeds too.
  pRoot->AddChild(nullptr);
  pRoot->SetLink(pB);
  pA->SetLink(pRoot);  // a cycle through the root
  // The shortest cycle, a node linked to itself; it is also the root's second child and the target
  // of its link.
  pB->SetLink(pB);
  // Only the creation references go here; from now on the graph keeps both children.
  pA->Release();
  pB->Release();
  graphs.push_back(pRoot);
  return graphs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
    return 2;
  }
  objfuzz::Setup();
  const std::string strDir = argv[1];
  std::vector<TNode*> graphs = MakeGraphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    QebPtr<XBinaryObjectOut> pBinary = XBinaryObjectOut::Create();
    Save(strDir + "/binary/graph" + std::to_string(i) + ".qeb", Write(pBinary, graphs[i]));
    QebPtr<XValidatingObjectOutputStream> pCompact = XValidatingObjectOutputStream::Create();
    // The same map that the validating read target sets, so that its reader knows the classes in
    // these seeds.
    pCompact->SetMap(objfuzz::g_apMap);
    Save(strDir + "/validating/graph" + std::to_string(i) + ".bin", Write(pCompact, graphs[i]));
    QebPtr<XXmlObjectOut> pXml = XXmlObjectOut::Create();
    Save(strDir + "/xml/graph" + std::to_string(i) + ".xml", Write(pXml, graphs[i]));
  }
  QebPtr<XBinaryObjectOut> pBinary = XBinaryObjectOut::Create();
  Save(strDir + "/binary/null.qeb", Write(pBinary, nullptr));
  // Links are cut while the roots still hold their nodes, because the second graph links back to
  // itself; the roots are released afterwards.
  TNode::UnlinkAll();
  for (TNode* p : graphs) p->Release();
  return 0;
}
