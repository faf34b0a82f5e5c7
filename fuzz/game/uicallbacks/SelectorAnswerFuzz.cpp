// The main menu's user selector over whatever the platform answers: the
// bytes pick the request's result and its answers (none, an empty one, an
// object that is no page, pages with the gamer code as a number, as text or
// missing, or a page read off the wire as the platform sends it). Only a
// logged-out result with exactly one page answer whose "GamerCode" is a
// non-zero 64-bit code of another gamer than the current one switches the
// user; every other answer keeps the current user, and nothing crashes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzByteReader.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace {

namespace qps = QebPlatform;

constexpr char kSelectorForms[] =
    "data_forms = {\n"
    "  PortalUserSelectorAns = { GamerCode = kClassId_Uint64; GamerName = kClassId_String; }\n"
    "  TextCodeAns = { GamerCode = kClassId_String; }\n"
    "  PadOnlyAns = { PadIndex = kClassId_Uint32; }\n"
    "}\n";

qps::DataDictImpl& SelectorDict() {
  static qps::DataDictImpl* s_pDict = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    qps::DataDictImpl* pDict = new qps::DataDictImpl;
    pDict->AddRef();
    QebPtr<QebScript::Datum> forms =
        QebScript::Datum::Parse("forms.txt", kSelectorForms, kSelectorForms + sizeof(kSelectorForms) - 1);
    if (!forms) std::abort();
    pDict->ImportForms("Fuzz", *forms);
    return pDict;
  }();
  return *s_pDict;
}

qps::ImplPtr<qps::DataPageImpl> SelectorPage(const char* pszForm) {
  qps::ImplPtr<qps::DataFormImpl> form = SelectorDict().SearchForm(qps::FieldKey(pszForm));
  if (!form) std::abort();
  return new qps::DataPageImpl(form.Get());
}

// One answer object as the bytes describe it.
qps::Object SelectorTakeAnswer(fuzzsupport::ByteReader& in) {
  switch (in.Read<uint8_t>() % 6) {
    case 0:
      return qps::Object();
    case 1:
      return qps::Object(new qps::LoginImpl(in.Read<uint64_t>(), "Login"));
    case 2: {
      qps::ImplPtr<qps::DataPageImpl> page = SelectorPage("PortalUserSelectorAns");
      page->Set("GamerCode", in.Read<uint64_t>());
      return qps::Object(page.Get());
    }
    case 3: {
      qps::ImplPtr<qps::DataPageImpl> page = SelectorPage("TextCodeAns");
      char text[9] = {};
      for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(in.Read<uint8_t>());
      page->Set("GamerCode", XtsString(text));
      return qps::Object(page.Get());
    }
    case 4:
      return qps::Object(SelectorPage("PadOnlyAns").Get());
    default: {
      // A page as the platform's stream carries it: the rest of the bytes,
      // up to the length given.
      const size_t uLength = std::min<size_t>(in.Read<uint16_t>(), in.n);
      std::vector<uint8_t> wire(in.p, in.p + uLength);
      in.p += uLength;
      in.n -= uLength;
      qps::ImplPtr<qps::DataBuffImpl> buff = new qps::DataBuffImpl(&SelectorDict());
      buff->Reset(wire.data(), static_cast<uint32_t>(wire.size()));
      qps::ObjectImpl* pObject = nullptr;
      if (!buff->ReadObject(pObject)) return qps::Object();
      const qps::ImplPtr<qps::ObjectImpl> hold(pObject);
      return qps::Object(pObject);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  SelectorDict();
  fuzzsupport::ByteReader in{data, size};
  const qps::Result kResults[] = {qps::kResult_Success, qps::kResult_Failure, qps::kResult_GamerLoggedOut, qps::kResult_Pending,
                                 qps::kResult_Running};
  const qps::Result result = kResults[in.Read<uint8_t>() % 5];
  const uint64_t uCurrent = in.Read<uint8_t>();
  const uint32_t uAnswers = in.Read<uint8_t>() % 4;
  qps::DataVector answers;
  for (uint32_t i = 0; i < uAnswers; ++i) answers.Add(SelectorTakeAnswer(in));
  qps::ImplPtr<qps::GopherImpl> impl = new qps::GopherImpl(1);
  if (result != qps::kResult_Pending && result != qps::kResult_Running) impl->Answer(result, answers);
  const qps::Gopher gopher(impl.Get());

  const uint64_t uChosen = UICB_Scene_Home::ChosenGamerCode(gopher, uCurrent);
  if (uChosen != 0) {
    // Only the one well-formed answer of another gamer switches.
    qps::Docket page;
    page = gopher.GetAnswer(0);
    uint64_t uCode = 0;
    if (gopher.GetResult() != qps::kResult_GamerLoggedOut || gopher.GetLength() != 1 || !page.IsValid() ||
        !page.GetUint64("GamerCode", uCode) || uCode != uChosen || uChosen == uCurrent)
      std::abort();
  }
  // The menu's own service of the answered request: with no portal the
  // switch goes nowhere, and the request is let go once answered.
  gUICB_bUserSelectorRequested = false;
  UICB_Scene_Home::SetUserSelectorRequest(gopher);
  UICB_Scene_Home::ServiceUserSelector();
  if (gopher.IsPending() != UICB_Scene_Home::GetUserSelectorRequest().IsValid()) std::abort();
  UICB_Scene_Home::SetUserSelectorRequest(qps::Gopher());
  return 0;
}
