// One device of a store lobby as the two-process confab test and its peer
// (peer/QebPlatformConfabPeer.cpp) both run it: the store's online part on
// the program's store target forms and settings (data/PlatformStore.txt),
// a switch without a pump thread whose target is that online part, and the
// game's side played by hand: a host announces a lobby and asks for its
// confab, a joiner asks for the confab of a lobby; both send the watchdog
// once a second and keep every page the confab posts. Voice is asked for as
// the game asks (always-on microphone, a rival's speakers off or on) and
// recorded samples are given through the store layer's hook. Needs the
// store layer pointed at a service (ZARNS_STORE_SOCKET).
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "sys/store/SysStoreMuLaw.h"
#include "sys/store/SysStoreVoice.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace confabdevice {

using namespace QebPlatform;

class ConfabDevice {
 public:
  ~ConfabDevice() { Stop(); }

  // False with a reason when the forms or the store are not there. With
  // bGameForms the device knows the game's own pages (the data's
  // AppletConfig.txt), as a friend's game does: a game's lobby messages
  // read there instead of failing the link as unreadable.
  bool Start(const std::string& strDataFolder, std::string& strError, bool bGameForms = false) {
    QebScript::Datum::InitSystem();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      if (!Qebmo::GetInstance()->FindClass(*p->GetClassId())) Qebmo::GetInstance()->RegisterClass(p);
    std::ifstream file(strDataFolder + "/PlatformStore.txt");
    std::stringstream text;
    text << file.rdbuf();
    const std::string s = text.str();
    m_pStore = QebScript::Datum::Parse("PlatformStore.txt", s.data(), s.data() + s.size());
    if (!m_pStore || !m_pStore->GetChild("data_forms", nullptr)) return Fail(strError, "no PlatformStore.txt");
    m_Dict = new DataDictImpl;
    static const char kApplet[] =
        "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
        "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
        " Highlight = kClassId_String; Pri = kClassId_Uint32; }\n"
        "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; }\n"
        "  AppletMatchData = { LobbyID = kClassId_Uint64; } TargetMatchData = { ConfabCode = kClassId_Uint64; } }\n";
    static const char kGame[] =
        "data_forms = { HostGame = FinderAnnounceReq { NumPlayers = kClassId_Sint32; }\n"
        "  EventSmall = { Value = kClassId_Uint64; } }\n";
    QebPtr<QebScript::Datum> applet = QebScript::Datum::Parse("applet.txt", kApplet, kApplet + sizeof(kApplet) - 1);
    QebPtr<QebScript::Datum> game = QebScript::Datum::Parse("game.txt", kGame, kGame + sizeof(kGame) - 1);
    if (!applet || !game) return Fail(strError, "no applet forms");
    QebPtr<QebScript::Datum> pGameApplet;
    if (bGameForms) {
      std::ifstream gameFile(strDataFolder + "/AppletConfig.txt");
      std::stringstream gameText;
      gameText << gameFile.rdbuf();
      const std::string g = gameText.str();
      pGameApplet = QebScript::Datum::Parse("AppletConfig.txt", g.data(), g.data() + g.size());
      if (!pGameApplet || pGameApplet->FindChild("data_forms") == nullptr)
        return Fail(strError, "no game forms in AppletConfig.txt");
    }
    if (pGameApplet)
      m_Dict->ImportForms("Applet", *pGameApplet->FindChild("data_forms"));
    else
      m_Dict->ImportForms("Applet", *applet);
    m_Dict->ImportForms("Target", *m_pStore->GetChild("data_forms", nullptr));
    if (!pGameApplet) {
      m_Dict->ImportForms("Game", *game);
    } else {
      // The game's forms have their own "EventSmall": only the hosting page.
      static const char kHost[] = "data_forms = { HostGame = FinderAnnounceReq { NumPlayers = kClassId_Sint32; } }\n";
      QebPtr<QebScript::Datum> host = QebScript::Datum::Parse("host.txt", kHost, kHost + sizeof(kHost) - 1);
      if (!host) return Fail(strError, "no hosting form");
      m_Dict->ImportForms("Game", *host);
    }
    m_pSettings = new QebScript::Datum;
    m_Switch = new QebPlatformTest::PumplessSwitch(m_pStore.Get(), m_Dict.Get());
    m_Online = new OnlineSteam;
    m_Online->Setup(m_pStore.Get(), m_Dict.Get(), m_pSettings.Get(), m_Switch.Get());
    ImplPtr<TargetImpl> target = new TargetImpl;
    target->Initialise(m_pStore.Get(), m_Dict.Get(), m_Online.Get(), nullptr, nullptr, m_pSettings.Get(), nullptr);
    m_Switch->SetTarget(target.Get());
    if (!sys::IsStoreOnline()) return Fail(strError, "no store service");
    m_Online->HandlePage(m_Switch->CreatePage("BridgeOpenReq").Get());
    m_Switch->Drain();
    return true;
  }
  void Stop() {
    if (!m_Online) return;
    m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get());
    m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get());
    m_Online->Update();
    m_Online.Reset();
    m_Switch.Reset();
  }

  uint64_t GetUser() const { return m_Online ? m_Online->GetRivalId() : 0; }
  OnlineSteam* GetOnline() const { return m_Online.Get(); }

  // Announces a two-player lobby and, once it is there, asks for its
  // confab; the lobby's id, 0 when none came within 10 s.
  uint64_t Host() {
    ImplPtr<DataPageImpl> host = m_Switch->CreatePage("HostGame");
    host->Set("PubSlots", int32_t(2));
    host->Set("PriSlots", int32_t(0));
    host->Set("Mode", XtsString("Public"));
    host->Set("NumPlayers", int32_t(2));
    host->Set("GamerList", Gamers());
    m_Online->HandlePage(host.Get());
    if (!RunUntil([this] { return m_Online->IsInLobby(); }, 10.0)) return 0;
    Open(m_Online->GetLobbyId(), false);
    return m_Online->GetLobbyId();
  }
  // Asks for the confab of another device's lobby.
  void Join(uint64_t uLobby) { Open(uLobby, true); }
  // Locks the confab against newcomers (or opens it again).
  void Lock(bool bYesNo) {
    ImplPtr<DataPageImpl> lock = m_Switch->CreatePage("ConfabLockReq");
    lock->Set("YesNo", bYesNo);
    m_Online->HandlePage(lock.Get());
  }

  // One pass: the online part's update, the watchdog once a second, the
  // posted pages kept.
  void Pass() {
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_NextWatchdog) {
      m_NextWatchdog = now + std::chrono::seconds(1);
      m_Online->HandlePage(m_Switch->CreatePage("ConfabWatchdog").Get());
    }
    m_Online->Update();
    for (ImplPtr<DataPageImpl>& page : m_Switch->TakeAll()) m_Posted.push_back(page);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  template <class F>
  bool RunUntil(F condition, double fSeconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(fSeconds * 1000));
    while (!condition() && std::chrono::steady_clock::now() < end) Pass();
    return condition();
  }

  // A match message to every device: an "EventSmall" with this value.
  void SendMatchMessage(uint64_t uValue) {
    ImplPtr<DataPageImpl> inner = m_Switch->CreatePage("EventSmall");
    inner->MustSetUint64("Value", uValue);
    ImplPtr<DataPageImpl> message = m_Switch->CreatePage("ConfabMatchMessage");
    message->SetPage("Message", inner.Get());
    m_Online->HandlePage(message.Get());
  }

  // The game's voice requests for this user: voice on, the microphone
  // always open.
  void OpenMicrophone() {
    VoiceRequest("ConfabVoiceEnable", GetUser(), nullptr, 0);
    VoiceRequest("ConfabVoiceSetMicMode", GetUser(), "MicMode", 0);
  }
  // A rival's voice played (true) or not.
  void UseSpeakers(uint64_t uRival, bool bYesNo) { VoiceRequest("ConfabVoiceUseSpeakers", uRival, "YesNo", bYesNo); }

  // 0.1 s of voice, the same for the same number on every device.
  static std::vector<int16_t> VoiceBlock(int iBlock) {
    std::vector<int16_t> samples(1103);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(static_cast<int32_t>((i * 97 + iBlock * 4099) % 24000) - 12000);
    return samples;
  }
  // The block as a device that hears it posts it: its mu-law round trip,
  // 16-bit little-endian.
  static std::vector<uint8_t> HeardBlock(int iBlock) {
    std::vector<uint8_t> bytes;
    for (int16_t iSample : VoiceBlock(iBlock)) {
      const uint16_t uHeard = static_cast<uint16_t>(sys::DecodeMuLaw(sys::EncodeMuLaw(iSample)));
      bytes.push_back(static_cast<uint8_t>(uHeard));
      bytes.push_back(static_cast<uint8_t>(uHeard >> 8));
    }
    return bytes;
  }
  // Records the block as the capture device would (once recording runs)
  // and runs until a packet of this user's voice went out; false when
  // none did within the time.
  bool Speak(int iBlock, double fSeconds) {
    if (!RunUntil([] { return sys::IsStoreVoiceRecording(); }, fSeconds)) return false;
    const size_t uSent = VoiceHeard(GetUser()).size();
    const std::vector<int16_t> samples = VoiceBlock(iBlock);
    sys::InjectStoreVoiceSamples(samples.data(), samples.size());
    return RunUntil([&] { return VoiceHeard(GetUser()).size() > uSent; }, fSeconds);
  }
  // The voice posted for a rival, in order ("ConfabVoiceData"; this user's
  // own, one a packet sent, are empty).
  std::vector<std::vector<uint8_t>> VoiceHeard(uint64_t uRival) const {
    std::vector<std::vector<uint8_t>> heard;
    for (const ImplPtr<DataPageImpl>& page : m_Posted) {
      uint64_t uCode = 0;
      if (page->GetCode() != FieldKey("ConfabVoiceData") || page->Get("RivalCode", uCode) != kResult_Success ||
          uCode != uRival)
        continue;
      DataBuffer pcm;
      page->Get("VoiceData", pcm);
      heard.emplace_back();
      for (uint32_t i = 0; i < pcm.GetCount(); ++i) heard.back().push_back(pcm[i]);
    }
    return heard;
  }
  bool HasMessage(uint64_t uValue) const {
    const std::vector<uint64_t> values = Messages();
    return std::find(values.begin(), values.end(), uValue) != values.end();
  }

  // What the confab posted.
  const DataPageImpl* Last(const char* pszForm) const {
    for (size_t i = m_Posted.size(); i-- > 0;)
      if (m_Posted[i]->GetCode() == FieldKey(pszForm)) return m_Posted[i].Get();
    return nullptr;
  }
  bool IsOpen() const {
    uint32_t uResult = 0;
    const DataPageImpl* pAck = Last("ConfabOpenAck");
    return pAck && pAck->Get("Result", uResult) == kResult_Success && uResult == kResult_Running;
  }
  bool IsMaster() const {
    bool bMaster = false;
    if (const DataPageImpl* pSyn = Last("ConfabMasterSyn")) pSyn->Get("Master", bMaster);
    else if (const DataPageImpl* pAck = Last("ConfabOpenAck")) pAck->Get("Master", bMaster);
    return bMaster;
  }
  // The rivals inserted and not removed since, in order.
  std::vector<uint64_t> Rivals() const {
    std::vector<uint64_t> codes;
    for (const ImplPtr<DataPageImpl>& page : m_Posted) {
      uint64_t uCode = 0;
      page->Get("RivalCode", uCode);
      if (page->GetCode() == FieldKey("ConfabInsertRival") &&
          std::find(codes.begin(), codes.end(), uCode) == codes.end())
        codes.push_back(uCode);
      if (page->GetCode() == FieldKey("ConfabRemoveRival"))
        codes.erase(std::remove(codes.begin(), codes.end(), uCode), codes.end());
    }
    return codes;
  }
  // The values of the match messages received, in order.
  std::vector<uint64_t> Messages() const {
    std::vector<uint64_t> values;
    for (const ImplPtr<DataPageImpl>& page : m_Posted) {
      if (page->GetCode() != FieldKey("ConfabMatchMessage")) continue;
      ImplPtr<DataPageImpl> inner;
      uint64_t uValue = 0;
      if (page->GetPage("Message", inner) == kResult_Success && inner) inner->Get("Value", uValue);
      values.push_back(uValue);
    }
    return values;
  }

 private:
  static bool Fail(std::string& strError, const char* pszWhy) {
    strError = pszWhy;
    return false;
  }
  // The local player: this store user, named as the store names it.
  DataVector Gamers() {
    ImplPtr<DataPageImpl> gamer = m_Switch->CreatePage("FinderGamerElem");
    gamer->MustSetUint64("GamerCode", GetUser());
    gamer->Set("GamerName", XtsString(sys::GetStorePersonaName().c_str()));
    DataVector gamers;
    gamers.SetCount(1);
    gamers.GetMutable(0) = Object(gamer.Get());
    return gamers;
  }
  template <class T>
  void VoiceRequest(const char* pszForm, uint64_t uRival, const char* pszField, T value) {
    ImplPtr<DataPageImpl> page = m_Switch->CreatePage(pszForm);
    page->MustSetUint64("RivalCode", uRival);
    if (pszField) page->Set(pszField, value);
    m_Online->HandlePage(page.Get());
  }
  void Open(uint64_t uLobby, bool bWithGamers) {
    ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
    open->MustSetUint64("ConfabCode", uLobby);
    // A joiner names its players with the request (as an invited device does).
    open->Set("UsingInvite", bWithGamers);
    if (bWithGamers) open->Set("GamerList", Gamers());
    m_Online->HandlePage(open.Get());
  }

  QebPtr<QebScript::Datum> m_pStore;
  QebPtr<QebScript::Datum> m_pSettings;
  ImplPtr<DataDictImpl> m_Dict;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  ImplPtr<OnlineSteam> m_Online;
  std::vector<ImplPtr<DataPageImpl>> m_Posted;
  std::chrono::steady_clock::time_point m_NextWatchdog{};
};

}  // namespace confabdevice
