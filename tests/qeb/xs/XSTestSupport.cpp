#include "XSTestSupport.h"

#include <string>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xs/XSUnit.h"

namespace xstest {

void StartSceneLibrary() {
  static bool s_bStarted = false;
  if (s_bStarted) return;
  s_bStarted = true;
  XS_RegisterClasses();
  QebClassManager::Start();
}

std::vector<uint8_t> WriteFile(Format eFormat, IXSerializable* pRoot) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(nullptr, 0));
  HRESULT hr = E_FAIL;
  if (eFormat == Format::kBinary) {
    QebPtr<XBinaryObjectOut> pWriter = XBinaryObjectOut::Create();
    pWriter->SetStream(pStream);
    hr = pWriter->WriteObject(pRoot, "root");
    pWriter->SetStream(nullptr);
  } else {
    QebPtr<XXmlObjectOut> pWriter = XXmlObjectOut::Create();
    pWriter->SetStream(pStream);
    hr = pWriter->WriteObject(pRoot, "root");
    pWriter->SetStream(nullptr);
  }
  if (FAILED(hr)) return {};
  XStreamStats stats;
  pStream->Stat(&stats);
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

IXSerializable* ReadFile(Format eFormat, const std::vector<uint8_t>& bytes, HRESULT* phr) {
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size())));
  IXSerializable* pRoot = nullptr;
  HRESULT hr = E_FAIL;
  if (eFormat == Format::kBinary) {
    QebPtr<XBinaryObjectIn> pReader = XBinaryObjectIn::Create();
    pReader->SetStream(pStream);
    hr = pReader->ReadObject(&pRoot, nullptr, 0);
    pReader->SetStream(nullptr);
  } else {
    QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
    pReader->SetStream(pStream);
    hr = pReader->ReadObject(&pRoot, nullptr, 0);
    pReader->SetStream(nullptr);
  }
  if (phr != nullptr) *phr = hr;
  if (FAILED(hr) && pRoot != nullptr) {
    pRoot->Release();
    pRoot = nullptr;
  }
  return pRoot;
}

std::vector<std::string> DifferingFields(XContainer* pA, XContainer* pB) {
  std::vector<std::string> out;
  XContainerClass* pClass = pA->GetContainerClass();
  for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
    XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
    if ((pFD->GetFlags() & (kFieldTransient | kFieldObsolete)) != 0) continue;
    if (!pFD->Equals(pA, pB)) out.push_back(pFD->GetName());
  }
  return out;
}

}  // namespace xstest
