// Data bank bytes from outside, applied to a data resource manager: with
// the first byte even they are read by LoadBankFromMemory (a binary object
// file), with it odd through the XML object reader and ReadBank, with the
// manager's class and field resolvers attached. Every resource that
// arrives is then read back by its kind, string tables string by string,
// and the table is emptied for the next input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/qeb/xrm/XrmFuzzSupport.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xs/XStringTable.h"

namespace {

XDataResourceManager* DataBankFuzzManager() {
  static XDataResourceManager* s_pDrm = [] {
    (void)xrmfuzz::Manager();  // the classes started, assertion reports silenced
    static const QebConfigEntry kTable[] = {{"DRM.MaxInstances", "512"}, {"DRM.MaxHooks", "8"}, {nullptr, nullptr}};
    const QebConfigEntry* pPrevious = QebConfigSetTable(kTable);
    auto* p = new XDataResourceManager();
    QebConfigSetTable(pPrevious);
    p->AddRef();
    p->Initialise();
    return p;
  }();
  return s_pDrm;
}

void ReadStrings(const XStringTable* pTable) {
  std::u16string text;
  const uint32_t uCount = pTable->GetStringCount();
  for (uint32_t i = 0; i < uCount && i < 64; ++i) (void)pTable->GetString(i, text);
}

void ReadEveryResource(XDataResourceManager* p) {
  uint32_t uCursor = 0;
  XDataResourceDescriptor* pResource = nullptr;
  while (p->GetNextResource(uCursor, &pResource)) {
    const char* pszName = pResource->GetName();
    if (pszName == nullptr || pszName[0] == '\0') std::abort();  // nameless details are skipped
    uint32_t uKind = 0;
    if (FAILED(p->GetResourceTypeByName(&pszName, &uKind)) || uKind != pResource->GetResourceType()) std::abort();
    (void)pResource->GetTypeName();
    switch (uKind) {
      case kDRT_String: {
        const char* pszValue = nullptr;
        if (FAILED(p->GetString(&pszName, &pszValue)) || pszValue == nullptr) std::abort();
        break;
      }
      case kDRT_Container: {
        XContainer* pValue = nullptr;
        if (FAILED(p->GetContainer(&pszName, &pValue))) std::abort();
        if (pValue != nullptr && pValue->GetClass()->IsKindOf(&XStringTable::c_class))
          ReadStrings(static_cast<XStringTable*>(pValue));
        break;
      }
      case kDRT_StringTable: {
        auto* pTable = XDataResourceCast<XStringTableResource>(pResource);
        const uint16_t* pText = nullptr;
        uint32_t uLength = 0;
        for (uint32_t i = 0; i < 64; ++i)
          if (FAILED(pTable->GetString(i, &pText, &uLength))) break;
        break;
      }
      default: break;
    }
  }
  if (pResource != nullptr) pResource->Release();
  (void)p->ValidateResources();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 1 || uSize > (1u << 20)) return 0;
  XDataResourceManager* p = DataBankFuzzManager();
  const uint8_t* pBytes = pData + 1;
  const uint32_t uLength = static_cast<uint32_t>(uSize - 1);
  if ((pData[0] & 1) == 0) {
    (void)p->LoadBankFromMemory(pBytes, uLength, pData[0] >> 1, kDRF_Update | kDRF_MoveSection);
  } else {
    QebPtr<IXMemoryMappedStream> pStream;
    pStream.Attach(QebCreateMemoryStream(pBytes, uLength));
    QebPtr<XXmlObjectIn> pReader = XXmlObjectIn::Create();
    auto* pClasses = new ErrorHookClassResolver(p);
    pClasses->AddRef();
    ErrorHookFieldResolver fields(p);
    pReader->SetTypeResolver(pClasses);
    pReader->SetObjectHook(&fields);
    pReader->SetStream(pStream);
    (void)p->ReadBank(pReader.Get());
    pReader->SetStream(nullptr);
    pReader->SetTypeResolver(nullptr);
    pReader->SetObjectHook(nullptr);
    pClasses->Release();
  }
  if (p->GetErrorLevel() < 0 || p->GetErrorLevel() > 5) std::abort();
  ReadEveryResource(p);
  p->Shutdown();
  p->Initialise();
  return 0;
}
