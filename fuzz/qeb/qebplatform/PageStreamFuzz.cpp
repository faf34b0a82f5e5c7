// Page streams from peers, lobbies and files: any bytes either read into one
// object or fail whole, without a crash, an unbounded allocation or deep
// recursion; an object that was read writes back to bytes that read and
// write again to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace QebPlatform;

constexpr char kPageStreamForms[] =
    "data_forms = {\n"
    "  One = { Value = kClassId_Uint32; }\n"
    "  Every = { B = kClassId_Bool; U8 = kClassId_Uint8; U16 = kClassId_Uint16; S32 = kClassId_Sint32;"
    " U64 = kClassId_Uint64; F32 = kClassId_Float32; F64 = kClassId_Float64; Name = kClassId_String;"
    " Data = kClassId_Buffer; Items = kClassId_Vector; Next = kClassId_DataPage; }\n"
    "  Derived = Every { Extra = kClassId_Sint16; Odd = kClassId_Gamer; }\n"
    "}\n";

DataDictImpl* PageStreamDict() {
  static DataDictImpl* s_pDict = [] {
    QebScript::Datum::InitSystem();
    DataDictImpl* pDict = new DataDictImpl;
    pDict->AddRef();
    QebPtr<QebScript::Datum> block =
        QebScript::Datum::Parse("forms.txt", kPageStreamForms, kPageStreamForms + sizeof(kPageStreamForms) - 1);
    if (!block) std::abort();
    pDict->ImportForms("Fuzz", *block);
    return pDict;
  }();
  return s_pDict;
}

std::vector<uint8_t> PageStreamWrite(ObjectImpl* pObject) {
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  if (!size->WriteObject(pObject)) std::abort();
  std::vector<uint8_t> bytes(size->GetSize());
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(nullptr);
  buff->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!buff->WriteObject(pObject) || buff->GetSize() != bytes.size()) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> input(data, data + size);
  // Split the input in two ranges, as a ring buffer's wrapped region is.
  const size_t uSplit = size == 0 ? 0 : data[0] % (size + 1);
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(PageStreamDict());
  buff->Reset(input.data(), input.data() + uSplit, input.data() + uSplit, input.data() + size);
  ObjectImpl* pObject = nullptr;
  if (!buff->ReadObject(pObject)) {
    if (pObject != nullptr) std::abort();
    return 0;
  }
  const ImplPtr<ObjectImpl> hold(pObject);
  const std::vector<uint8_t> first = PageStreamWrite(pObject);
  ImplPtr<DataBuffImpl> again = new DataBuffImpl(PageStreamDict());
  std::vector<uint8_t> copy = first;
  again->Reset(copy.data(), static_cast<uint32_t>(copy.size()));
  ObjectImpl* pAgain = nullptr;
  if (!again->ReadObject(pAgain) || again->GetBytesLeft() != 0) std::abort();
  const ImplPtr<ObjectImpl> holdAgain(pAgain);
  if (PageStreamWrite(pAgain) != first) std::abort();
  return 0;
}
