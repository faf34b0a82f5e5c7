// Pages that reach the store target's system part: the bytes after the
// first read as one object (any page of the part's forms, or anything a
// stream can hold), which is offered as it is and then stands as the one
// entry of an award's "AchievementsData" and of a news page's "Params";
// a "DialogAck" with the first byte's code follows. Whatever they hold,
// the part answers the award once, on its tenth pass, and its pump list
// is empty again.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformSystemSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;

constexpr char kSystemPagesConfig[] =
    "Target = { AchievementsDefs = { Win = \"ACH_WIN\"; } dialogs = {\n"
    "  GamerOnlineConnectionLost = { TitleIdent = \"Lost\"; }\n"
    "  GamerOnlineConnectionLostInGame = { TitleIdent = \"Lost\"; } } }\n";

constexpr char kSystemPagesApplet[] =
    "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
    "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String; }\n"
    "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n";

struct SystemPagesWorld {
  DataDictImpl* pDict = nullptr;
  QebPlatformTest::PumplessSwitch* pSwitch = nullptr;
  SystemSteam* pSystem = nullptr;
};

QebPtr<QebScript::Datum> SystemPagesParse(const char* pszName, const std::string& text) {
  QebPtr<QebScript::Datum> tree = QebScript::Datum::Parse(pszName, text.data(), text.data() + text.size());
  if (!tree) std::abort();
  return tree;
}

SystemPagesWorld& SystemPages() {
  static SystemPagesWorld s_World = [] {
    QebScript::Datum::InitSystem();
    // Bad fields and pumps are reported by assertion and the part goes on.
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    sys::StoreInit();  // offline: the local user, no statistics
    SystemPagesWorld w;
    w.pDict = new DataDictImpl;
    w.pDict->AddRef();
    w.pDict->ImportForms("Applet", *SystemPagesParse("applet.txt", kSystemPagesApplet));
    w.pDict->ImportForms("Bridge", *SystemPagesParse("forms.txt", QebPlatformTest::StackForms()));
    w.pDict->ImportForms("Keyboard", *SystemPagesParse("keyboard.txt", std::string("data_forms = {\n") +
                                                                            QebPlatformTest::KeyboardForms() + "}\n"));
    QebScript::Datum* pConfig = SystemPagesParse("target.txt", kSystemPagesConfig).Detach();
    w.pSwitch = new QebPlatformTest::PumplessSwitch(pConfig, w.pDict);
    w.pSwitch->AddRef();
    QebScript::Datum* pSettings = new QebScript::Datum;
    pSettings->AddRef();
    w.pSystem = new SystemSteam;
    w.pSystem->AddRef();
    w.pSystem->Initialise(pConfig, w.pDict, pSettings, w.pSwitch);
    return w;
  }();
  return s_World;
}

void SystemPagesPasses(SystemPagesWorld& w, int iPasses) {
  for (int i = 0; i < iPasses; ++i) w.pSystem->Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  SystemPagesWorld& w = SystemPages();
  std::vector<uint8_t> input(data + 1, data + size);
  ImplPtr<DataBuffImpl> buff = new DataBuffImpl(w.pDict);
  buff->Reset(input.data(), static_cast<uint32_t>(input.size()));
  ObjectImpl* pObject = nullptr;
  if (!buff->ReadObject(pObject)) return 0;
  const ImplPtr<ObjectImpl> hold(pObject);
  if (pObject != nullptr && pObject->IsKindOf(kClassId_DataPage))
    w.pSystem->HandlePage(static_cast<DataPageImpl*>(pObject));
  // Whatever the page started (an award, a news check) ends or waits.
  SystemPagesPasses(w, SystemSteam::kAwardPasses);
  w.pSystem->RemovePump(&SystemSteam::NewsPump);
  w.pSwitch->Drain();

  DataVector list;
  list.Add(Object(pObject));
  ImplPtr<DataPageImpl> award = w.pSwitch->CreatePage("PortalAwardAchievements");
  award->Set("Gophid", 9u);
  award->Set("AchievementsData", list);
  w.pSystem->HandlePage(award.Get());
  ImplPtr<DataPageImpl> news = w.pSwitch->CreatePage("NewsDataRecv");
  news->Set("Params", list);
  w.pSystem->HandlePage(news.Get());
  ImplPtr<DataPageImpl> check = w.pSwitch->CreatePage("NewsDataCheck");
  w.pSystem->HandlePage(check.Get());
  ImplPtr<DataPageImpl> ack = w.pSwitch->CreatePage("DialogAck");
  ack->Set("DialogCode", static_cast<uint32_t>(data[0]) | 0x80000000u);
  w.pSystem->HandlePage(ack.Get());
  SystemPagesPasses(w, SystemSteam::kAwardPasses - 1);
  if (!w.pSystem->HasPump(&SystemSteam::AwardPump)) std::abort();  // answered too early
  SystemPagesPasses(w, 1);
  if (w.pSystem->HasPump(&SystemSteam::AwardPump) || w.pSystem->HasPump(&SystemSteam::NewsPump)) std::abort();
  if (w.pSystem->GetNewsCount() != 0) std::abort();
  w.pSwitch->Drain();
  return 0;
}
