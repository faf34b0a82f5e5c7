// Form declarations in script data: any text either fails to parse or
// imports into forms (bad types and duplicates are reported, never fatal)
// whose pages write, read back and dump.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/XString.h"

namespace {
const bool s_bFormDeclStarted = (QebScript::Datum::InitSystem(), true);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace QebPlatform;
  (void)s_bFormDeclStarted;
  if (size > (1u << 16)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  QebPtr<QebScript::Datum> block = QebScript::Datum::Parse("forms.txt", text, text + size);
  if (!block) return 0;
  ImplPtr<DataDictImpl> dict = new DataDictImpl;
  dict->ImportForms("Fuzz", *block);
  for (uint32_t i = 0; i < block->GetChildCount(); ++i) {
    ImplPtr<DataFormImpl> form = dict->SearchForm(FieldKey(block->GetChild(i)->GetNameText()));
    if (!form) std::abort();
    ImplPtr<DataPageImpl> page = new DataPageImpl(form.Get());
    ImplPtr<DataSizeImpl> measure = new DataSizeImpl(nullptr);
    if (!measure->WriteObject(page.Get())) std::abort();
    std::vector<uint8_t> bytes(measure->GetSize());
    ImplPtr<DataBuffImpl> buff = new DataBuffImpl(dict.Get());
    buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!buff->WriteObject(page.Get())) std::abort();
    buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ImplPtr<DataPageImpl> back;
    // The page read back is of the first form with the code, which may be
    // another declaration of the same name: it may then not fit the bytes.
    if (ReadPage(*buff, back) && back && back->GetForm() == form.Get() && buff->GetBytesLeft() != 0) std::abort();
    XString dump;
    page->Dump(dump, 0);
  }
  dict->RemoveForms("Fuzz");
  if (dict->GetCount() != 0) std::abort();
  return 0;
}
