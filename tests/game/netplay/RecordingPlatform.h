// A platform stack that keeps every page the game sends it, for the lobby
// flow's tests and fuzz target: the game's data forms (data/PlatformStore.txt
// and data/AppletConfig.txt) on a matron over a switch without a pump
// thread, whose target takes and keeps each work page (the finder's
// requests, the confab's, pages sent to the matron), and a portal that keeps
// the pages sent through it as the sender wrote them (the matron would
// overwrite their "Gophid") and answers each with a pending gopher of its
// own, which the test may answer. Installed as the game's matron and portal
// while it lives (the ones before are put back); the test plays the pump
// with Update and posts the target's answers with Post.
#pragma once

#include <string>
#include <vector>

#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebscript/Datum.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace recording_platform {

// A page that left the game: through the portal (with its gopher) or as
// work for the target.
struct SentPage {
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page;
  QebPlatform::ImplPtr<QebPlatform::GopherImpl> gopher;  // null for work pages
  bool bThroughPortal = false;
};

class RecordingSwitch : public QebPlatformTest::PumplessSwitch {
 public:
  RecordingSwitch(QebScript::Datum* pConfig, QebPlatform::DataDictImpl* pDict, std::vector<SentPage>* pSent)
      : PumplessSwitch(pConfig, pDict), m_pSent(pSent) {}
  // Keeps the page; a method's kill request is acknowledged at once, as a
  // target does, so that stopping a finder or a confab ends it (a confab
  // still opening hears first that its opening was aborted).
  bool HandlePage(QebPlatform::DataPageImpl* pPage) override {
    m_pSent->push_back({QebPlatform::ImplPtr<QebPlatform::DataPageImpl>(pPage), nullptr, false});
    if (pPage->GetCode() == QebPlatform::FieldKey("ConfabOpenReq")) m_bConfabOpening = true;
    if (pPage->GetCode() == QebPlatform::FieldKey("ConfabKillReq") && m_bConfabOpening) {
      PostMainResult("ConfabOpenAck", QebPlatform::kResult_Aborted);
      m_bConfabOpening = false;
    }
    for (const char* pszMethod : {"Finder", "Confab", "Portal", "Bridge"})
      if (pPage->GetCode() == QebPlatform::FieldKey((std::string(pszMethod) + "KillReq").c_str()))
        PostMainResult((std::string(pszMethod) + "KillAck").c_str(), QebPlatform::kResult_Success);
    return true;
  }
  // A page posted to the game: a confab's opening answered.
  void Answered(const QebPlatform::DataPageImpl& page) {
    if (page.GetCode() == QebPlatform::FieldKey("ConfabOpenAck")) m_bConfabOpening = false;
  }

 private:
  std::vector<SentPage>* m_pSent;
  bool m_bConfabOpening = false;
};

class RecordingPortal : public QebPlatform::PortalImpl {
 public:
  explicit RecordingPortal(std::vector<SentPage>* pSent) : m_pSent(pSent) {}
  QebPlatform::ImplPtr<QebPlatform::GopherImpl> Send(
      QebPlatform::ImplPtr<QebPlatform::DataPageImpl>& page) override {
    QebPlatform::ImplPtr<QebPlatform::GopherImpl> gopher = new QebPlatform::GopherImpl(++m_uGophers);
    m_pSent->push_back({page, gopher, true});
    page.Reset();
    return gopher;
  }

 private:
  std::vector<SentPage>* m_pSent;
  uint32_t m_uGophers = 0;
};

class Stack {
 public:
  // Needs the script system (the platform's start-up, or InitSystem).
  Stack() {
    dict = new QebPlatform::DataDictImpl;
    for (const auto& [pszFile, pszNode] :
         {std::pair{"PlatformStore.txt", "Target"}, {"AppletConfig.txt", "Applet"}}) {
      const QebPtr<QebScript::Datum> pRoot = lobby_support::ParseDataFile(pszFile, pszNode);
      if (const QebScript::Datum* pForms = pRoot ? pRoot->FindChild("data_forms") : nullptr)
        dict->ImportForms(pszNode, *pForms);
    }
    static const char kConfig[] = "Target = { }";
    m_pConfig = QebScript::Datum::Parse("config.txt", kConfig, kConfig + sizeof(kConfig) - 1);
    m_Switch = new RecordingSwitch(m_pConfig.Get(), dict.Get(), &sent);
    m_Matron = new QebPlatform::MatronImpl;
    m_Matron->SetupOver(dict.Get(), m_Switch.Get());
    m_Bridge = new QebPlatform::BridgeImpl;
    m_Bridge->Attach(m_Matron.Get(), "");
    m_Portal = new RecordingPortal(&sent);
    m_Portal->Initialise(m_Bridge.Get(), {});
    m_SavedMatron = Platform::GetMatronRef();
    m_SavedPortal = Platform::GetPortal();
    Platform::GetMatronRef() = QebPlatform::Matron(m_Matron.Get());
    Platform::SetPortal(QebPlatform::Portal(m_Portal.Get()));
  }
  // Every method ends with the matron (the finder and confab hold their
  // portal: they must leave it).
  ~Stack() {
    Platform::StopFinder();
    Platform::CloseConfab();
    m_Matron->Stop();
    for (int i = 0; i < 1000 && !m_Matron->HasFlags(QebPlatform::kMethodFlag_Finished); ++i) Update();
    Platform::SetConfab(QebPlatform::Confab());
    Platform::SetPortal(m_SavedPortal);
    Platform::GetMatronRef() = m_SavedMatron;
  }
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;

  // One pass: the game's side (the matron and its methods), then the
  // target takes the work pages they sent.
  void Update() {
    m_Matron->Update();
    m_Switch->Pump();
  }
  // A page of the target's to the game, routed at once.
  void Post(QebPlatform::Docket page) {
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> impl = page.GetImpl();
    if (!impl) return;
    m_Switch->Answered(*impl);
    m_Switch->PostMain(impl);
    Update();
  }
  // A page of that form whose "Result" is the result, posted.
  void PostResult(const char* pszForm, QebPlatform::Result result) {
    QebPlatform::Docket page = NewPage(pszForm);
    page.SetUint32("Result", result);
    Post(page);
  }
  QebPlatform::Docket NewPage(const char* pszForm) const {
    return QebPlatform::Matron(m_Matron.Get()).CreateDocket(pszForm);
  }
  // The pages of that form sent so far, oldest first.
  std::vector<SentPage> Of(const char* pszForm) const {
    std::vector<SentPage> pages;
    for (const SentPage& page : sent)
      if (page.page && page.page->GetCode() == QebPlatform::FieldKey(pszForm)) pages.push_back(page);
    return pages;
  }
  uint32_t Count(const char* pszForm) const { return static_cast<uint32_t>(Of(pszForm).size()); }
  // The last page of that form (empty when none was sent).
  QebPlatform::Docket Last(const char* pszForm) const {
    const std::vector<SentPage> pages = Of(pszForm);
    return pages.empty() ? QebPlatform::Docket() : QebPlatform::Docket(pages.back().page.Get());
  }
  // Answers the gopher of the last page of that form sent through the
  // portal; false when there is none.
  bool Answer(const char* pszForm, QebPlatform::Result result,
              const std::vector<QebPlatform::Docket>& answers = {}) {
    const std::vector<SentPage> pages = Of(pszForm);
    if (pages.empty() || !pages.back().gopher) return false;
    QebPlatform::DataVector vector;
    vector.SetCount(static_cast<uint32_t>(answers.size()));
    for (uint32_t i = 0; i < answers.size(); ++i)
      vector.GetMutable(i) = QebPlatform::Object(answers[i].GetImpl());
    pages.back().gopher->Answer(result, vector);
    return true;
  }

  std::vector<SentPage> sent;
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> dict;

 private:
  QebPtr<QebScript::Datum> m_pConfig;
  QebPlatform::ImplPtr<RecordingSwitch> m_Switch;
  QebPlatform::ImplPtr<QebPlatform::MatronImpl> m_Matron;
  QebPlatform::ImplPtr<QebPlatform::BridgeImpl> m_Bridge;
  QebPlatform::ImplPtr<RecordingPortal> m_Portal;
  QebPlatform::Matron m_SavedMatron;
  QebPlatform::Portal m_SavedPortal;
};

}  // namespace recording_platform
