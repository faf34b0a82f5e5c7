// Pages that reach the store target's parts: any bytes that read as a page
// are offered as they are, and as the one entry of a portal open's login
// list and of a text check's list, to the online, system and persistence
// parts. Whatever the page holds (a wrong form, a field of another type,
// a list entry that is no page), the parts answer or refuse it without a
// crash, and answer every login with one gamer and one pad binding.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebplatform/QebPlatformSystemSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;

constexpr char kStorePagesConfig[] =
    "Target = { app_id = 480; overlay = top_left; store_user_id = 77;\n"
    "  dialogs = { SteamNotRunning = { TitleIdent = \"Steam\"; } } }\n";

constexpr char kStorePagesForms[] =
    "data_forms = {\n"
    "  AppletMsg = { Text = kClassId_String; }\n"
    "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
    " Highlight = kClassId_String; Pri = kClassId_Uint32; }\n"
    "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; }\n"
    "  BridgeOpenReq = { } BridgeKillReq = { }\n"
    "  BridgeOpenAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; } BridgeKillAck = BridgeOpenAck { }\n"
    "  BridgeInsertLogin = { LoginCode = kClassId_Uint64; LoginName = kClassId_String; }\n"
    "  PortalLoginData = { LoginCode = kClassId_Uint64; LoginName = kClassId_String;"
    " TargetLoginData = kClassId_DataPage; }\n"
    "  PortalOpenReq = { LoginList = kClassId_Vector; } PortalOpenAck = { Result = kClassId_Uint32; }\n"
    "  PortalKillReq = { } PortalKillAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
    "  TargetGamerData = { }\n"
    "  PortalInsertGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; GamerName = kClassId_String;"
    " LoginCode = kClassId_Uint64; TargetGamerData = kClassId_DataPage; }\n"
    "  PadBinding = AppletMsg { GamerCode = kClassId_Uint64; Operation = kClassId_String;"
    " PadIndex = kClassId_Uint32; }\n"
    "  TargetUpdateInvolved = { GamerCode = kClassId_Uint64; Involved = kClassId_Uint32; }\n"
    "  PortalOnlineAccessReq = { Gophid = kClassId_Uint32; } PortalOnlineMultiAccessReq = PortalOnlineAccessReq { }\n"
    "  PortalUserPrivilegesReq = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64; }\n"
    "  TextData = { Text = kClassId_String; Pass = kClassId_Bool; }\n"
    "  PortalTextVerify = { Gophid = kClassId_Uint32; TextList = kClassId_Vector; }\n"
    "  WrongVerify = { Gophid = kClassId_String; TextList = kClassId_Uint32; }\n"
    "  ResetUserStats = { Gophid = kClassId_Uint32; }\n"
    "  SetPlatformBuildInfo = { BuildNumber = kClassId_Uint32; }\n"
    "  StorageOpenReq = { } StorageOpenAck = { Result = kClassId_Uint32; }\n"
    "  StorageLoadReq = { Gophid = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
    "  StorageLoadAck = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
    "}\n";

struct StorePagesWorld {
  DataDictImpl* pDict = nullptr;
  QebScript::Datum* pConfig = nullptr;
  QebPlatformTest::PumplessSwitch* pSwitch = nullptr;
  OnlineSteam* pOnline = nullptr;
  SystemSteam* pSystem = nullptr;
  PersistSteam* pPersist = nullptr;
};

// Built once: the parts live for the whole run, as they do in the program.
StorePagesWorld& StorePages() {
  static StorePagesWorld s_World = [] {
    QebScript::Datum::InitSystem();
    // The parts report bad list entries by assertion and go on; stay quiet.
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    StorePagesWorld w;
    w.pDict = new DataDictImpl;
    w.pDict->AddRef();
    QebPtr<QebScript::Datum> forms =
        QebScript::Datum::Parse("forms.txt", kStorePagesForms, kStorePagesForms + sizeof(kStorePagesForms) - 1);
    QebPtr<QebScript::Datum> config =
        QebScript::Datum::Parse("target.txt", kStorePagesConfig, kStorePagesConfig + sizeof(kStorePagesConfig) - 1);
    if (!forms || !config) std::abort();
    w.pDict->ImportForms("Fuzz", *forms);
    w.pConfig = config.Get();
    w.pConfig->AddRef();
    w.pSwitch = new QebPlatformTest::PumplessSwitch(w.pConfig, w.pDict);
    w.pSwitch->AddRef();
    QebScript::Datum* pSettings = new QebScript::Datum;
    pSettings->AddRef();
    w.pOnline = new OnlineSteam;
    w.pOnline->AddRef();
    w.pOnline->Setup(w.pConfig, w.pDict, pSettings, w.pSwitch);
    w.pSystem = new SystemSteam;
    w.pSystem->AddRef();
    w.pSystem->Initialise(w.pConfig, w.pDict, pSettings, w.pSwitch);
    w.pPersist = new PersistSteam;
    w.pPersist->AddRef();
    w.pPersist->Setup(w.pConfig, w.pDict, w.pSwitch, w.pOnline);
    w.pSwitch->Drain();
    return w;
  }();
  return s_World;
}

void StorePagesOffer(StorePagesWorld& w, DataPageImpl* pPage) {
  if (!w.pOnline->HandlePage(pPage) && !w.pSystem->HandlePage(pPage)) w.pPersist->HandlePage(pPage);
  w.pOnline->Update();
  w.pSwitch->Drain();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  StorePagesWorld& w = StorePages();
  std::vector<uint8_t> input(data, data + size);
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(w.pDict);
  buff->Reset(input.data(), static_cast<uint32_t>(input.size()));
  ObjectImpl* pObject = nullptr;
  if (!buff->ReadObject(pObject)) return 0;
  const ImplPtr<ObjectImpl> hold(pObject);
  if (pObject != nullptr && pObject->IsKindOf(kClassId_DataPage))
    StorePagesOffer(w, static_cast<DataPageImpl*>(pObject));
  // The object as the entry of each list; a login list of one entry answers
  // one gamer and one pad binding before the acknowledgement.
  DataVector list;
  list.Add(Object(pObject));
  ImplPtr<DataPageImpl> open = w.pSwitch->CreatePage("PortalOpenReq");
  open->Set("LoginList", list);
  w.pOnline->HandlePage(open.Get());
  const bool bLogin = pObject != nullptr && pObject->IsKindOf(kClassId_DataPage);
  if (w.pSwitch->Drain() != (bLogin ? 3u : 1u)) std::abort();
  ImplPtr<DataPageImpl> verify = w.pSwitch->CreatePage("PortalTextVerify");
  verify->Set("TextList", list);
  StorePagesOffer(w, verify.Get());
  return 0;
}
