/*
 * Serves the HTTP manager on the store build: one per-frame step obtains the store's
 * authentication ticket, and the other calls make requests, format the user agent and build or
 * open the encrypted envelope. Initialise selects the ticket step and Shutdown the idle one, so
 * readiness is simply which step is selected. Ticket length and handle form a small state: handle
 * 0 means nothing asked for, a handle with length 0 means waiting, and a length above 0 means the
 * ticket is in. The envelope keys live outside the object, in one process-wide pair that both
 * cipher directions read.
 */
#include "qeb/xnet/XHttpManagerCoreSteam.h"

#include <cryptopp/aes.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <json/json.h>

#include <cstdlib>
#include <cstring>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/QebBase64.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XHttpJson.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "qeb/xnet/XNetUnit.h"
#include "sys/store/SysStore.h"

static const QebClassInfo s_XHttpManagerCoreSteamInfo = {"XHttpManagerCoreSteam",
                                                         0,
                                                         sizeof(XHttpManagerCoreSteam),
                                                         &CLSID_XHttpManagerCoreSteam,
                                                         &g_XNetUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
QebClass XHttpManagerCoreSteam::c_class(&s_XHttpManagerCoreSteamInfo, &XHttpManagerCoreSteam::c_class,
                                        &QebCreateTracked<XHttpManagerCoreSteam>, kCategoryObject, nullptr);

namespace XHttpManagerCoreSteamDetail {

// The values the web service was built with; settings replace them.
constexpr char kDefaultCipherKey[] = "QebEnvelopeCipherKeyForZarns2026";
constexpr char kDefaultAuthKey[] = "QebEnvelopeAuthKeyForZarnsWeb026";
// 32 characters plus the terminating zero make 33. LoadKey copies exactly 32 bytes, so a shorter
// literal would be read past its end and a longer one silently cut.
static_assert(sizeof(kDefaultCipherKey) == 33 && sizeof(kDefaultAuthKey) == 33);

struct Keys {
  uint8_t cipher[32];
  uint8_t auth[32];
};

// The default is copied first, so each early return leaves a complete key. An unset or empty
// setting keeps it silently; a wrong length, say 31 characters, keeps it with a message that names
// the setting but not its value.
void LoadKey(uint8_t* pOut, const char* pszDefault, const char* pszSetting) {
  std::memcpy(pOut, pszDefault, 32);
  const char* pszValue = std::getenv(pszSetting);
  if (!pszValue || !*pszValue) return;
  if (std::strlen(pszValue) != 32) {
    QebPrintf("XHttpManagerCoreSteam: the setting %s is not 32 characters long: the default key is used\n",
              pszSetting);
    return;
  }
  std::memcpy(pOut, pszValue, 32);
}

// The settings are read once, at the first call. Later changes overwrite this same object in
// place, so pointers handed out earlier stay valid and see the new bytes.
Keys& TheKeys() {
  static Keys s_keys = [] {
    Keys k;
    LoadKey(k.cipher, kDefaultCipherKey, "ZARNS_HTTP_ENVELOPE_KEY");
    LoadKey(k.auth, kDefaultAuthKey, "ZARNS_HTTP_ENVELOPE_MAC_KEY");
    return k;
  }();
  return s_keys;
}

// The initialisation vectors come from a generator of this unit, apart from
// the manager's, so encoding and decoding never share generator state.
XRandom& IvRandom() {
  static XRandom s_random = [] {
    XRandom r;
    r.SeedFromClock();
    return r;
  }();
  return s_random;
}

}  // namespace XHttpManagerCoreSteamDetail

const uint8_t* XHttpEnvelopeCipherKey() { return XHttpManagerCoreSteamDetail::TheKeys().cipher; }
const uint8_t* XHttpEnvelopeAuthKey() { return XHttpManagerCoreSteamDetail::TheKeys().auth; }

// Each key is handled on its own: one pointer and one null replace the first key and reload the
// second from its setting or default.
void XHttpSetEnvelopeKeys(const uint8_t* pCipherKey, const uint8_t* pAuthKey) {
  using namespace XHttpManagerCoreSteamDetail;
  Keys& keys = TheKeys();
  if (pCipherKey)
    std::memcpy(keys.cipher, pCipherKey, 32);
  else
    LoadKey(keys.cipher, kDefaultCipherKey, "ZARNS_HTTP_ENVELOPE_KEY");
  if (pAuthKey)
    std::memcpy(keys.auth, pAuthKey, 32);
  else
    LoadKey(keys.auth, kDefaultAuthKey, "ZARNS_HTTP_ENVELOPE_MAC_KEY");
}

XHttpManagerCoreSteam::XHttpManagerCoreSteam() = default;

HRESULT XHttpManagerCoreSteam::Initialise(QebScript::Datum* pConfig) {
  QEB_ASSERT(pConfig != NULL && "config != NULL");
  m_Config = pConfig;
  // Gives "QebPC/0.0", so requests started before SetUserAgent still carry a user agent.
  m_UserAgent.Format("%s/%s", "QebPC", "0.0");
  // From here on IsReady answers true, even though the ticket may not have come yet.
  m_pStep = &XHttpManagerCoreSteam::TicketStep;
  return 0;
}

HRESULT XHttpManagerCoreSteam::Shutdown() {
  m_Config.Release();
  // Update still pumps transfers after this, but no ticket is asked for any more and IsReady turns
  // false.
  m_pStep = &XHttpManagerCoreSteam::IdleStep;
  return 0;
}

HRESULT XHttpManagerCoreSteam::Update(int32_t) {
  // libcurl moves every transfer on here, once per frame, before the
  // manager updates its requests.
  XHttpRequestWinHttp::PumpTransfers();
  if (m_pStep) (this->*m_pStep)();
  return 0;
}

void XHttpManagerCoreSteam::TicketStep() {
  if (m_uTicketHandle == 0) {
    RefreshAuthTicket(0, 0);
    return;
  }
  // The store service answers a request on a later read: its ticket fills
  // the empty buffer when it has come.
  if (m_uTicketLength != 0) return;
  const std::string ticket = sys::GetStoreAuthTicket();
  // An oversized ticket is treated like one that has not come: 1024 bytes still fit, while 1025
  // leave the length at 0 and the next update reads again.
  if (ticket.empty() || ticket.size() > kTicketCapacity) return;
  std::memcpy(m_Ticket, ticket.data(), ticket.size());
  m_uTicketLength = static_cast<uint32_t>(ticket.size());
}

HRESULT XHttpManagerCoreSteam::RefreshAuthTicket(uint32_t, uint32_t) {
  // Without a logged-on store user nothing changes (an offline session).
  if (!sys::IsStoreOnline()) return 0;
  // The service forgets nothing it issued; the old ticket is only dropped here.
  std::memset(m_Ticket, 0, sizeof(m_Ticket));
  // Both are zeroed before the new request, so a refused one leaves handle 0 and the ticket step
  // asks again at the next update instead of waiting for an answer.
  m_uTicketLength = 0;
  m_uTicketHandle = 0;
  if (!sys::RequestStoreAuthTicket()) return E_FAIL;
  static uint32_t s_uLastHandle = 0;
  // Handle 0 is reserved for "nothing asked for", so the counter steps over it when it wraps:
  // 0xFFFFFFFF is followed by 1.
  if (++s_uLastHandle == 0) ++s_uLastHandle;
  m_uTicketHandle = s_uLastHandle;
  return 0;
}

HRESULT XHttpManagerCoreSteam::GetAuthTicket(uint32_t, uint32_t, const uint8_t** ppTicket, uint32_t* puLength,
                                             uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  // The length is written even when the caller passes no ticket pointer and gets 2 back. The
  // ticket pointer leads into this object's own buffer, which a later refresh zeroes under a
  // caller who kept it.
  if (puLength) *puLength = m_uTicketLength;
  if (!ppTicket) return 2;
  *ppTicket = m_Ticket;
  return 0;
}

IXHttpRequest* XHttpManagerCoreSteam::CreateRequest(const XHttpRequestInfo& info) {
  IXUnknown* pObject = QebCreateObject(CLSID_XHttpRequestWinHttp);
  if (!pObject) return nullptr;
  // This reference holds the object only across the interface query. The one that a successful
  // query adds, as in COM, passes to the caller, who has to release it.
  pObject->AddRef();
  void* pOut = nullptr;
  const HRESULT hr = pObject->QueryInterface(IID_IXHttpRequest, &pOut);
  pObject->Release();
  if (FAILED(hr) || !pOut) return nullptr;
  auto* pRequest = static_cast<IXHttpRequest*>(pOut);
  pRequest->Start(info, this);
  return pRequest;
}

HRESULT XHttpManagerCoreSteam::SetUserAgent(const char* pszTitle, const char* pszVersion) {
  if (!pszTitle || !pszVersion) return E_FAIL;
  // Title "Zarns" and version "1.2" give "Zarns-PC(Steam)/1.2".
  m_UserAgent.Format("%s-PC(Steam)/%s", pszTitle, pszVersion);
  return 0;
}

std::string XHttpManagerCoreSteam::Encrypt(const std::string& text) {
  using namespace XHttpManagerCoreSteamDetail;
  uint8_t iv[16];
  // A new vector is drawn for each message; only the low byte of each draw is kept.
  for (uint8_t& b : iv) b = static_cast<uint8_t>(IvRandom().Draw());

  // The plaintext carries its terminating zero byte.
  std::string plain(text);
  // PKCS #7 always adds at least one byte: 15 characters and the zero make 16, which are padded to
  // 32.
  plain.push_back('\0');
  std::string cipher;
  try {
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption encryption(XHttpEnvelopeCipherKey(), 32, iv);
    CryptoPP::StringSource source(plain, true,
                                  new CryptoPP::StreamTransformationFilter(encryption, new CryptoPP::StringSink(cipher)));
  } catch (const CryptoPP::Exception&) {
    return {};
  }

  const std::string ivText = QebBase64Encode(iv, sizeof(iv));
  const std::string valueText = QebBase64Encode(cipher);
  // The signature covers the base64 texts, not the raw bytes: the 16 IV bytes become 24
  // characters, followed directly by the value text. Whoever checks it must join them in the same
  // form and order.
  const std::string signed_ = ivText + valueText;
  uint8_t mac[kQebSha256DigestSize];
  QebHmacSha256(XHttpEnvelopeAuthKey(), 32, signed_.data(), signed_.size(), mac);

  Json::Value envelope(Json::objectValue);
  envelope["iv"] = ivText;
  envelope["value"] = valueText;
  envelope["mac"] = QebBase64Encode(mac, sizeof(mac));
  // A second base64 layer goes around the whole JSON, so a reader decodes the outer text, parses
  // it and then decodes each field.
  return QebBase64Encode(XHttpStyledJson(envelope));
}

// Both arguments are raw bytes, with the envelope's own base64 already removed. Only the first 16
// bytes of the IV are used.
std::string XHttpManagerCoreSteam::Decrypt(const std::string& cipher, const std::string& iv) {
  // A short IV would be read past its end: such an envelope is not ours.
  if (iv.size() < 16) return {};
  std::string plain;
  try {
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption decryption(XHttpEnvelopeCipherKey(), 32,
                                                             reinterpret_cast<const uint8_t*>(iv.data()));
    CryptoPP::StringSource source(cipher, true,
                                  new CryptoPP::StreamTransformationFilter(decryption, new CryptoPP::StringSink(plain)));
  } catch (const CryptoPP::Exception&) {
    return {};
  }
  // One more base64 layer comes off here, which Encrypt does not put on; the two methods are
  // therefore not exact inverses.
  return QebBase64Decode(plain);
}
