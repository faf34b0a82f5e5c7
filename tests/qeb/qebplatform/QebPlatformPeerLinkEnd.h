// One end of a peer link as the two-process test and its socket peer
// (peer/QebPlatformSocketPeer.cpp) both run it: the store layer logged on
// to a store service, a store socket to the other user with a remote over
// it, 1 MiB of pages of a known pattern queued one way and checked as they
// come the other. When an end has every page of the other and the other
// has acknowledged all of its own, it queues a last "done" page; an end is
// finished when it has the other's done page and its own is acknowledged.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRemoteTarg.h"
#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreWire.h"
#include "tests/support/SourceData.h"

namespace peerlink {

inline constexpr uint32_t kPageBytes = 8192;
inline constexpr uint32_t kPages = (1u << 20) / kPageBytes;
inline constexpr uint32_t kDoneIndex = 0xFFFFFFFFu;
inline constexpr uint64_t kConfab = 77;

// The store target's settings as the program has them (data/PlatformStore.txt).
inline QebPtr<QebScript::Datum> LoadStoreTargetSettings() {
  std::ifstream file(test_support::SourceDataFolder() + "/PlatformStore.txt");
  std::stringstream text;
  text << file.rdbuf();
  const std::string s = text.str();
  QebPtr<QebScript::Datum> pRoot = QebScript::Datum::Parse("PlatformStore.txt", s.data(), s.data() + s.size());
  if (!pRoot) return nullptr;
  if (QebScript::Datum* pTarget = pRoot->Find("Target")) return pTarget;
  return std::strcmp(pRoot->GetNameText(), "Target") == 0 ? pRoot : nullptr;
}

inline uint8_t PatternByte(uint32_t uSeed, uint32_t uPage, uint32_t k) {
  return static_cast<uint8_t>(((uPage * kPageBytes + k) * 2654435761u) >> 24 ^ uSeed);
}

class PeerLinkEnd {
 public:
  // Sets up the crypto classes, a 544-bit key pair, the store target's
  // settings and the page form, a store socket to the other user and its
  // remote, and queues this end's pages (seed: whose pattern they carry).
  // Needs the store layer started. False with a reason.
  bool Start(uint64_t uOtherUser, uint32_t uSeed, uint32_t uOtherSeed, std::string& strError) {
    QebScript::Datum::InitSystem();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      if (!Qebmo::GetInstance()->FindClass(*p->GetClassId())) Qebmo::GetInstance()->RegisterClass(p);
    m_pKey = new XCryptPriKey;
    if (FAILED(m_pKey->Generate(XCryptKeyTransport::kModulusBits))) return Fail(strError, "no key pair");
    m_pSettings = LoadStoreTargetSettings();
    if (!m_pSettings) return Fail(strError, "no store target settings in PlatformStore.txt");
    static const char kForms[] = "data_forms = { Blob = { Index = kClassId_Uint32; Data = kClassId_Buffer; } }\n";
    QebPtr<QebScript::Datum> block = QebScript::Datum::Parse("forms.txt", kForms, kForms + sizeof(kForms) - 1);
    m_Dict = new QebPlatform::DataDictImpl;
    if (!block) return Fail(strError, "no page form");
    m_Dict->ImportForms("PeerLink", *block);
    m_uOther = uOtherUser;
    m_uOtherSeed = uOtherSeed;
    // A device's code is its store user id with every bit inverted.
    m_Socket = new QebPlatform::SocketSteam(uOtherUser);
    m_Socket->Initialise(m_pSettings.Get(), ~sys::GetStoreUserId(), kConfab, m_pKey.Get());
    m_Remote = new QebPlatform::RemoteTarg(m_Dict.Get(), m_Socket.Get());
    for (uint32_t i = 0; i < kPages; ++i) {
      QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = Page(i, uSeed);
      if (!page || !m_Remote->Queue(page.Get())) return Fail(strError, "a page was not queued");
    }
    return true;
  }

  // One pass: the store's callbacks, every waiting peer packet into the
  // socket, the remote's upload and socket step, and every whole page off.
  void Pump() {
    sys::RunStoreCallbacks();
    uint32_t uSize = 0;
    uint8_t packet[sys::kStorePeerPayloadMax];
    while (sys::IsStoreP2PPacketAvailable(&uSize, QebPlatform::SocketSteam::kChannel)) {
      uint32_t uRead = 0;
      uint64_t uFrom = 0;
      if (!sys::ReadStoreP2PPacket(packet, sizeof packet, &uRead, &uFrom, QebPlatform::SocketSteam::kChannel)) break;
      if (uFrom == m_uOther) m_Socket->ReceiveStorePacket(packet, uRead);
    }
    m_Remote->Update();
    for (;;) {
      QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page;
      m_Remote->Download(page);
      if (!page) break;
      Check(*page);
    }
    uint32_t uUsed = 0, uCapacity = 0;
    m_Remote->GetSendUsage(&uUsed, &uCapacity);
    if (!m_bDoneQueued && m_uReceived == kPages && uUsed == 0) {
      m_bDoneQueued = true;
      m_Remote->Queue(Page(kDoneIndex, 0).Get());
    }
    m_bFinished = m_bDoneQueued && m_bGotDone && uUsed == 0;
  }

  bool IsFinished() const { return m_bFinished; }
  bool IsInOrder() const { return m_bInOrder; }
  uint32_t GetPagesReceived() const { return m_uReceived; }
  QebPlatform::Result GetResult() const { return m_Remote ? m_Remote->GetResult() : QebPlatform::kResult_Failure; }

 private:
  static bool Fail(std::string& strError, const char* pszWhy) {
    strError = pszWhy;
    return false;
  }
  QebPlatform::ImplPtr<QebPlatform::DataPageImpl> Page(uint32_t uIndex, uint32_t uSeed) {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form = m_Dict->SearchForm(QebPlatform::FieldKey("Blob"));
    if (!form) return nullptr;
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = new QebPlatform::DataPageImpl(form.Get());
    page->Set("Index", uIndex);
    QebPlatform::DataBuffer data;
    if (uIndex != kDoneIndex)
      for (uint32_t k = 0; k < kPageBytes; ++k) data.Add(PatternByte(uSeed, uIndex, k));
    page->Set("Data", data);
    return page;
  }
  void Check(QebPlatform::DataPageImpl& page) {
    uint32_t uIndex = 0;
    QebPlatform::DataBuffer data;
    page.Get("Index", uIndex);
    page.Get("Data", data);
    if (uIndex == kDoneIndex) {
      m_bGotDone = true;
      m_bInOrder = m_bInOrder && m_uReceived == kPages;
      return;
    }
    bool bRight = uIndex == m_uReceived && data.GetCount() == kPageBytes;
    for (uint32_t k = 0; bRight && k < kPageBytes; ++k) bRight = data[k] == PatternByte(m_uOtherSeed, uIndex, k);
    m_bInOrder = m_bInOrder && bRight;
    ++m_uReceived;
  }

  QebPtr<XCryptPriKey> m_pKey;
  QebPtr<QebScript::Datum> m_pSettings;
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> m_Dict;
  QebPlatform::ImplPtr<QebPlatform::SocketSteam> m_Socket;
  QebPlatform::ImplPtr<QebPlatform::RemoteTarg> m_Remote;
  uint64_t m_uOther = 0;
  uint32_t m_uOtherSeed = 0;
  uint32_t m_uReceived = 0;
  bool m_bInOrder = true;
  bool m_bDoneQueued = false;
  bool m_bGotDone = false;
  bool m_bFinished = false;
};

}  // namespace peerlink
