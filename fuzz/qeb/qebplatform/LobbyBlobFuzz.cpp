// A lobby's "_Blob" value as a searching or invited device reads it: any
// text either decodes to one data page that encodes back to digits that
// decode to the same page, or is refused whole.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformLobbyBlob.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace QebPlatform;

constexpr char kLobbyBlobForms[] =
    "data_forms = {\n"
    "  AppletMatchData = { LobbyID = kClassId_Uint64; Level = kClassId_String; Scheme = kClassId_Sint32;"
    " Items = kClassId_Vector; Next = kClassId_DataPage; }\n"
    "  TargetMatchData = { ConfabCode = kClassId_Uint64; }\n"
    // The page stream target's forms, so that its seeds serve as digits too.
    "  One = { Value = kClassId_Uint32; }\n"
    "  Every = { B = kClassId_Bool; U8 = kClassId_Uint8; U16 = kClassId_Uint16; S32 = kClassId_Sint32;"
    " U64 = kClassId_Uint64; F32 = kClassId_Float32; F64 = kClassId_Float64; Name = kClassId_String;"
    " Data = kClassId_Buffer; Items = kClassId_Vector; Next = kClassId_DataPage; }\n"
    "}\n";

DataDictImpl* LobbyBlobDict() {
  static DataDictImpl* s_pDict = [] {
    QebScript::Datum::InitSystem();
    DataDictImpl* pDict = new DataDictImpl;
    pDict->AddRef();
    QebPtr<QebScript::Datum> block =
        QebScript::Datum::Parse("forms.txt", kLobbyBlobForms, kLobbyBlobForms + sizeof(kLobbyBlobForms) - 1);
    if (!block) std::abort();
    pDict->ImportForms("Fuzz", *block);
    return pDict;
  }();
  return s_pDict;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  const std::string digits(reinterpret_cast<const char*>(data), size);
  ImplPtr<DataBuffImpl> codec = new DataBuffImpl(LobbyBlobDict());
  ImplPtr<DataPageImpl> page;
  const bool bDecoded = DecodeLobbyBlob(*codec, digits, page);
  if (bDecoded != static_cast<bool>(page)) std::abort();
  if (!bDecoded) return 0;
  if (digits.size() > 2048 || digits.size() % 2 != 0) std::abort();
  std::string again;
  if (!EncodeLobbyBlob(*codec, page.Get(), again)) std::abort();
  ImplPtr<DataPageImpl> back;
  if (!DecodeLobbyBlob(*codec, again, back) || back->GetCode() != page->GetCode()) std::abort();
  std::string third;
  if (!EncodeLobbyBlob(*codec, back.Get(), third) || third != again) std::abort();
  return 0;
}
