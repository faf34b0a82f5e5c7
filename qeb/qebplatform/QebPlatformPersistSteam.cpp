/*
 * Serves the storage pages that reach the store target. HandlePage passes enumerate, load and save
 * requests to handlers, which write each outcome into the request's own file records; PostAck then
 * sends that record list back with one overall result. Remote files are handled within the call,
 * so a request without title records is answered before HandlePage returns. A title record starts
 * an HTTP download instead and leaves the request in the pending members, until Update sees the
 * transfer end and FinishTitleDownload posts the answer. Setup must run first: HandlePage refuses
 * pages without a switch, and enciphered "MainData" needs the key made there.
 */
#include "qeb/qebplatform/QebPlatformPersistSteam.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLeaderboard.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "sys/http/SysHttpTransfer.h"
#include "sys/store/SysStoreRemote.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformPersistSteamRealm, "QebPlatform::PersistSteam", 36);

namespace QebPlatform {

namespace {

// The fixed key: twenty hexadecimal digits, a zero byte, eleven more bytes.
constexpr char kPersistKeyText[] = "5A61726E73536176653F";
constexpr uint8_t kPersistKeyTail[11] = {0x3C, 0x91, 0x07, 0xE2, 0x5B, 0xA8, 0x14, 0x6F, 0xD3, 0x29, 0xC0};

// Gives 0 to 15, or -1 for any other character, so callers test for a negative value. For example
// 'b' is 'b' - 'a' + 10 = 11.
int PersistHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PersistText(DataPageImpl* pRecord, const char* pszField) {
  XtsString text;
  pRecord->Get(pszField, text);
  // The text pointer can be null, and a std::string must not be built from null, so that case
  // becomes an empty string.
  return text.GetText() != nullptr ? std::string(text.GetText()) : std::string();
}

uint64_t PersistGamer(DataPageImpl* pRecord) {
  uint64_t uCode = 0;
  pRecord->Get("GamerCode", uCode);
  return uCode;
}

// The file records of a request; elements of another kind are reported.
std::vector<DataPageImpl*> PersistRecords(DataPageImpl* pRequest) {
  // These are borrowed pointers with no reference added: they are good only while the request
  // keeps its records.
  std::vector<DataPageImpl*> records;
  DataVector files;
  pRequest->Get("StorageFileDataList", files);
  // Past the assert an empty list is not refused: the caller's loop has nothing to do and its
  // answer is kResult_Success.
  QEB_ASSERT(files.GetCount() != 0 && "StorageFileDataList.GetTailSize()");
  for (uint32_t i = 0; i < files.GetCount(); ++i) {
    ObjectImpl* pObject = files[i].GetImpl();
    const bool bFile = pObject != nullptr && pObject->IsKindOf(kClassId_FileData);
    QEB_ASSERT(bFile && "Object->IsKindOf(kClassId_FileData)");
    if (bFile) records.push_back(static_cast<DataPageImpl*>(pObject));
  }
  return records;
}

bool PersistWrite(uint64_t uGamer, const std::string& strFile, const void* pData, size_t uSize) {
  std::string strWhy;
  if (sys::StoreRemoteWrite(uGamer, strFile.c_str(), pData, uSize, strWhy)) return true;
  QebPrintf("PersistSteam: cannot save '%s' of gamer %llu: %s\n", strFile.c_str(),
            static_cast<unsigned long long>(uGamer), strWhy.c_str());
  return false;
}

// A load that met the fault: a store that did not answer in time is an
// expiry, told apart from a file that cannot be used.
Result PersistLoadFailure(sys::StoreRemoteFault eFault) {
  return eFault == sys::StoreRemoteFault::kNoAnswer ? kResult_Expired : kResult_Failure;
}

}  // namespace

// Constructor and destructor are defined here because the header only forward declares
// SysHttpTransfer, and the unique_ptr m_Download needs the complete type to delete it.
PersistSteam::PersistSteam() = default;
PersistSteam::~PersistSteam() = default;

namespace {

constexpr size_t kTitleUrlMax = 244;  // room for "dlcInfo.txt" and a zero in 256 bytes

// "http://host[:port]/path" into the request; false for anything else.
bool PersistParseUrl(const std::string& strUrl, sys::SysHttpRequestDesc& desc) {
  std::string strRest;
  if (strUrl.rfind("http://", 0) == 0) {
    strRest = strUrl.substr(7);
    desc.bSecure = false;
    desc.uPort = 80;
  } else if (strUrl.rfind("https://", 0) == 0) {
    strRest = strUrl.substr(8);
    desc.bSecure = true;
    desc.uPort = 443;
  } else {
    return false;
  }
  // Without a slash uSlash is npos: the whole rest is then the host part and the path becomes "/".
  const size_t uSlash = strRest.find('/');
  std::string strHost = strRest.substr(0, uSlash);
  desc.path = uSlash == std::string::npos ? "/" : strRest.substr(uSlash);
  const size_t uColon = strHost.find(':');
  if (uColon != std::string::npos) {
    const std::string strPort = strHost.substr(uColon + 1);
    // The digit check comes first because strtoul would also accept leading spaces and a sign.
    // Five digits at most keep the number small, and the range check below then refuses values
    // such as 0 or 99999 before the cast to 16 bits.
    if (strPort.empty() || strPort.size() > 5 || strPort.find_first_not_of("0123456789") != std::string::npos)
      return false;
    const unsigned long uPort = std::strtoul(strPort.c_str(), nullptr, 10);
    if (uPort == 0 || uPort > 65535) return false;
    desc.uPort = static_cast<uint16_t>(uPort);
    strHost.resize(uColon);
  }
  if (strHost.empty()) return false;
  desc.host = strHost;
  return true;
}

}  // namespace

bool PersistSteam::StartTitleDownload(DataPageImpl* pRequest, int iOperation) {
  QebScript::Datum* pConfig = GetConfig();
  QebScript::Datum* pUrls = pConfig != nullptr ? pConfig->FindChild("URLs") : nullptr;
  QEB_ASSERT(pUrls && "URLs");
  QebScript::Datum* pBase = pUrls != nullptr ? pUrls->FindChild("URL_External") : nullptr;
  QEB_ASSERT(pBase && "XSUCCEEDED(hRes)");
  // A missing configuration entry becomes an empty base. The address is then just "dlcInfo.txt",
  // which has no scheme, so the parse below refuses it.
  const std::string strBase = pBase != nullptr ? pBase->GetValueText() : "";
  if (strBase.size() > kTitleUrlMax) {
    QebPrintf("PersistSteam: URL_External is longer than %u characters: title storage is not fetched\n",
              static_cast<unsigned>(kTitleUrlMax));
    return false;
  }
  sys::SysHttpRequestDesc desc;
  if (!PersistParseUrl(strBase + "dlcInfo.txt", desc)) {
    QebPrintf("PersistSteam: URL_External '%s' is no HTTP address: title storage is not fetched\n", strBase.c_str());
    return false;
  }
  desc.pszMethod = "GET";
  auto download = std::make_unique<sys::SysHttpTransfer>();
  // The new transfer is begun in a local, so a failure here leaves a download already under way,
  // and its pending request, untouched.
  if (!download->Begin(desc)) return false;
  // The latest request replaces any pending one.
  m_Download = std::move(download);
  m_uPendingGophid = 0;
  pRequest->Get("Gophid", m_uPendingGophid);
  m_PendingList = DataVector();
  pRequest->Get("StorageFileDataList", m_PendingList);
  m_iPendingOperation = iOperation;
  return true;
}

void PersistSteam::Update() {
  if (!m_Download) return;
  sys::SysHttpPump();
  if (m_Download->HasFailed() || m_Download->IsDone()) FinishTitleDownload();
}

void PersistSteam::FinishTitleDownload() {
  // Only status 200 counts. Any other completed answer is treated like a failed transfer, and the
  // body is then not read.
  const bool bOk = !m_Download->HasFailed() && m_Download->GetStatusCode() == 200;
  std::vector<uint8_t> body;
  if (bOk) {
    body.resize(m_Download->GetAvailable());
    // The second resize cuts the buffer to the bytes really read, should ReadBody deliver fewer
    // than were announced.
    if (!body.empty()) body.resize(m_Download->ReadBody(body.data(), static_cast<uint32_t>(body.size())));
  }
  // The body has been copied out, so the transfer can go. With m_Download empty, Update does
  // nothing until another title request arrives.
  m_Download.reset();
  DataVector list = m_PendingList;
  m_PendingList = DataVector();
  const char* pszAck = m_iPendingOperation == 1 ? "StorageEnumAck" : "StorageLoadAck";
  for (uint32_t i = 0; i < list.GetCount(); ++i) {
    ObjectImpl* pObject = list[i].GetImpl();
    if (pObject == nullptr || !pObject->IsKindOf(kClassId_FileData)) continue;
    auto* pRecord = static_cast<DataPageImpl*>(pObject);
    // The pending list is the request's whole list, so it may also hold remote records. Those were
    // dealt with when the request came in, and their results must not be overwritten here.
    if (!IsTitleArea(pRecord)) continue;
    const bool bFound = bOk && !body.empty();
    pRecord->Set("Exists", bFound);
    pRecord->MustSetUint32("Result", bFound ? kResult_Success : kResult_Failure);
    // Only a load (operation 0) carries the content; an enumeration learns just that the file
    // exists. A body of 5 bytes gives a buffer of 6, with the zero at index 5.
    if (bFound && m_iPendingOperation == 0) {
      DataBuffer data;
      data.SetCount(static_cast<uint32_t>(body.size() + 1));
      std::memcpy(data.begin(), body.data(), body.size());
      data.GetMutable(static_cast<uint32_t>(body.size())) = 0;
      pRecord->Set("Data", data);
    }
    ImplPtr<DataPageImpl> ack = m_pSwitch->CreatePage(pszAck);
    ack->Set("StorageFileDataList", list);
    ack->MustSetUint32("Gophid", m_uPendingGophid);
    ack->MustSetUint32("Result", bFound ? kResult_Success : kResult_Failure);
    m_pSwitch->PostMain(ack);
  }
}

bool PersistSteam::ReadCipherKey(uint8_t (&key)[32]) {
  const char* pszSetting = std::getenv("ZARNS_SAVE_CIPHER_KEY");
  if (pszSetting == nullptr || pszSetting[0] == 0) {
    std::memcpy(key, kPersistKeyText, 20);
    key[20] = 0;
    std::memcpy(key + 21, kPersistKeyTail, sizeof(kPersistKeyTail));
    return true;
  }
  // Besides refusing a wrong length, this keeps the index 2 * i + 1 below, at most 63, inside the
  // string.
  if (std::strlen(pszSetting) != 64) return false;
  // Digits are gathered in a local array, so a bad one halfway through leaves the caller's key
  // untouched. The pair "A5" gives 10 * 16 + 5 = 165.
  uint8_t parsed[32];
  for (int i = 0; i < 32; ++i) {
    const int iHigh = PersistHexDigit(pszSetting[2 * i]);
    const int iLow = PersistHexDigit(pszSetting[2 * i + 1]);
    if (iHigh < 0 || iLow < 0) return false;
    parsed[i] = static_cast<uint8_t>(iHigh * 16 + iLow);
  }
  std::memcpy(key, parsed, sizeof(parsed));
  return true;
}

void PersistSteam::Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch, OnlineImpl* pOnline) {
  CommonImpl::Initialise(pConfig, pDict);
  m_pSwitch = pSwitch;
  m_pOnline = pOnline;
  auto* pSteam = dynamic_cast<OnlineSteam*>(pOnline);
  // This replaces whatever SetLeaderboard stored, so SetLeaderboard has to be called after Setup.
  // A null pOnline, or one of another class, gives no leaderboard.
  m_pLeaderboard = pSteam != nullptr ? &pSteam->GetLeaderboard() : nullptr;
  // The old key goes first, so each early return below leaves m_Key empty, even on a repeated
  // Setup. LoadRemote and SaveRemote test for that: without a key "MainData" cannot be saved, nor
  // loaded when enciphered, while other files still work.
  m_Key.Release();
  IXCryptSymKey* pKey = QebCreateCryptSymKey();
  QEB_ASSERT(pKey && "XCryptSymKey");
  if (pKey == nullptr) {
    QebPrintf("PersistSteam: the cipher class is not registered: the main save file can be neither read nor "
              "written\n");
    return;
  }
  m_Key.Attach(pKey);
  uint8_t key[32];
  if (!ReadCipherKey(key)) {
    // Said without the value; the files stay unreadable rather than written
    // under a key nobody chose.
    QebPrintf("PersistSteam: ZARNS_SAVE_CIPHER_KEY is not 64 hexadecimal digits: saving is disabled\n");
    m_Key.Release();
    return;
  }
  m_Key->SetKey(key);
}

// The lookup has two steps: the record's "Area" names an entry of "StorageMap", and that entry's
// value is compared. An area without an entry is reported and then counts as remote storage.
bool PersistSteam::IsTitleArea(DataPageImpl* pRecord) const {
  const std::string strArea = PersistText(pRecord, "Area");
  QebScript::Datum* pConfig = GetConfig();
  QebScript::Datum* pMap = pConfig != nullptr ? pConfig->FindChild("StorageMap") : nullptr;
  QEB_ASSERT(pMap && "StorageMap");
  QebScript::Datum* pEntry = pMap != nullptr ? pMap->FindChild(strArea.c_str()) : nullptr;
  QEB_ASSERT(pEntry && "XSUCCEEDED(hRes)");
  return pEntry != nullptr && std::strcmp(pEntry->GetValueText(), "TMS_Title") == 0;
}

bool PersistSteam::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_pSwitch == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  // Zero is turned away before the comparisons, so a page without a code cannot match a request
  // whatever GetPageCode returns.
  if (uCode == 0) return false;
  if (uCode == GetPageCode(kPage_StorageOpenReq)) {
    m_pSwitch->PostMainResult("StorageOpenAck", kResult_Running);
    return true;
  }
  // The handlers return nothing; the comma operator runs one and then returns true. True means the
  // page was taken, not that the request succeeded, which the acknowledgement tells.
  if (uCode == GetPageCode(kPage_StorageEnumReq)) return HandleEnum(pPage), true;
  if (uCode == GetPageCode(kPage_StorageLoadReq)) return HandleLoad(pPage), true;
  if (uCode == GetPageCode(kPage_StorageSaveReq)) return HandleSave(pPage), true;
  if (uCode == GetPageCode(kPage_StorageDeleteReq)) {
    // Nothing here deletes a player's file.
    PostAck("StorageDeleteAck", pPage, kResult_Failure);
    return true;
  }
  return false;
}

// The list is read from the request again, so outcomes must be written into the records before
// this call.
void PersistSteam::PostAck(const char* pszAck, DataPageImpl* pRequest, Result result) {
  ImplPtr<DataPageImpl> ack = m_pSwitch->CreatePage(pszAck);
  uint32_t uGophid = 0;
  DataVector files;
  pRequest->Get("Gophid", uGophid);
  pRequest->Get("StorageFileDataList", files);
  ack->Set("StorageFileDataList", files);
  ack->MustSetUint32("Gophid", uGophid);
  ack->MustSetUint32("Result", result);
  m_pSwitch->PostMain(ack);
}

void PersistSteam::FailTitleRecord(DataPageImpl* pRecord) {
  pRecord->Set("Exists", false);
  pRecord->MustSetUint32("Result", kResult_Failure);
}

void PersistSteam::HandleEnum(DataPageImpl* pRequest) {
  bool bLater = false;
  for (DataPageImpl* pRecord : PersistRecords(pRequest)) {
    if (IsTitleArea(pRecord)) {
      // One download serves all title records of the request, so only the first starts it and
      // later ones fall through both tests. If the start fails, the record is failed at once and
      // the next title record tries again.
      if (!bLater && StartTitleDownload(pRequest, 1))
        bLater = true;
      else if (!bLater)
        FailTitleRecord(pRecord);
      continue;
    }
    // Remote files are listed as existing without asking: a load says
    // whether they do.
    pRecord->Set("Exists", true);
    pRecord->Set("FileCode", uint64_t(0));
    pRecord->Set("Date", XtsString(""));
    pRecord->MustSetUint32("Result", kResult_Success);
  }
  // With a download under way FinishTitleDownload posts the answer, so nothing is posted here;
  // otherwise the request would be answered early as well.
  if (!bLater) PostAck("StorageEnumAck", pRequest, kResult_Success);
}

void PersistSteam::HandleLoad(DataPageImpl* pRequest) {
  Result overall = kResult_Success;
  bool bLater = false;
  for (DataPageImpl* pRecord : PersistRecords(pRequest)) {
    if (IsTitleArea(pRecord)) {
      if (!bLater && StartTitleDownload(pRequest, 0)) {
        bLater = true;
        continue;
      }
      if (bLater) continue;
      FailTitleRecord(pRecord);
      overall = kResult_Failure;
      continue;
    }
    const Result result = LoadRemote(pRecord);
    pRecord->MustSetUint32("Result", result);
    // The overall result only tells success from failure. With records ending in success,
    // kResult_Expired and success, the answer says kResult_Failure, and the expiry is found only
    // in the second record.
    if (result != kResult_Success) overall = kResult_Failure;
  }
  if (!bLater) PostAck("StorageLoadAck", pRequest, overall);
}

Result PersistSteam::LoadRemote(DataPageImpl* pRecord) {
  const uint64_t uGamer = PersistGamer(pRecord);
  const std::string strName = PersistText(pRecord, "Name");
  const std::string strFile = strName + ".dat";
  // A file that is not there answers "Exists" false, so the game tells a
  // gamer without a save from a save it cannot read. A file nothing could
  // be learnt of (the store did not answer) is not "not there": the game
  // must not take the player for a new one and write over the save.
  uint64_t uSize = 0;
  std::string strWhy;
  // The look comes before any read because its fault decides "Exists", which every later return
  // leaves true.
  const sys::StoreRemoteFault eLook = sys::StoreRemoteLook(uGamer, strFile.c_str(), uSize, strWhy);
  if (eLook == sys::StoreRemoteFault::kMissing) {
    pRecord->Set("Exists", false);
    return kResult_Failure;
  }
  pRecord->Set("Exists", true);
  if (eLook != sys::StoreRemoteFault::kNone) {
    QebPrintf("PersistSteam: '%s' of gamer %llu is not loaded: whether it is there is not known (%s)\n",
              strFile.c_str(), static_cast<unsigned long long>(uGamer), strWhy.c_str());
    return PersistLoadFailure(eLook);
  }
  std::vector<uint8_t> version, bytes;
  sys::StoreRemoteFault eFault = sys::StoreRemoteFault::kNone;
  // A missing version.dat is let through here: the version stays 0 and the check below refuses the
  // load with its own log line. Other faults end the load now, keeping an expiry distinct from a
  // failure.
  if (!sys::StoreRemoteRead(uGamer, "version.dat", version, strWhy, &eFault) &&
      eFault != sys::StoreRemoteFault::kMissing) {
    QebPrintf("PersistSteam: '%s' of gamer %llu is not loaded: its version.dat cannot be read (%s)\n",
              strFile.c_str(), static_cast<unsigned long long>(uGamer), strWhy.c_str());
    return PersistLoadFailure(eFault);
  }
  uint32_t uVersion = 0;
  // Bytes are joined lowest first, so 0B 00 00 00 gives 11. Any other size leaves 0, which is
  // neither known version.
  if (version.size() == 4)
    uVersion = uint32_t(version[0]) | uint32_t(version[1]) << 8 | uint32_t(version[2]) << 16 |
               uint32_t(version[3]) << 24;
  if (uVersion != kVersionPlain && uVersion != kVersionEnciphered) {
    // Kept: a newer build's files, or a half-restored folder, are the
    // player's all the same.
    QebPrintf("PersistSteam: '%s' of gamer %llu is not loaded: its version.dat is %s; the files stay as they are\n",
              strFile.c_str(), static_cast<unsigned long long>(uGamer),
              version.empty() ? "missing" : "of an unknown version");
    return kResult_Failure;
  }
  if (!sys::StoreRemoteRead(uGamer, strFile.c_str(), bytes, strWhy, &eFault)) {
    QebPrintf("PersistSteam: cannot load '%s' of gamer %llu: %s\n", strFile.c_str(),
              static_cast<unsigned long long>(uGamer), strWhy.c_str());
    return PersistLoadFailure(eFault);
  }
  DataBuffer data;
  data.SetCount(static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(data.begin(), bytes.data(), bytes.size());
  if (strName == "MainData") {
    // Content starting with "MainFile" is passed on as it is, even when version.dat says 11.
    // Deciphering needs both version 11 and the absence of that mark; the size test keeps memcmp
    // within short files.
    const bool bPlain = bytes.size() >= 8 && std::memcmp(bytes.data(), "MainFile", 8) == 0;
    if (!bPlain && uVersion == kVersionEnciphered) {
      if (!m_Key) return kResult_Failure;
      m_Key->Decrypt(0, bytes.data(), data.begin(), static_cast<uint32_t>(bytes.size()));
    }
    // The leaderboard's score cache saved with it: its pending scores go
    // up once the user is logged on. A file that cannot be read leaves the
    // cache as it is.
    std::vector<uint8_t> cache;
    // Reached only once "MainData" itself is usable. Trouble with special.dat does not change the
    // result of the load.
    if (m_pLeaderboard != nullptr && sys::StoreRemoteExists(uGamer, "special.dat") &&
        sys::StoreRemoteRead(uGamer, "special.dat", cache, strWhy))
      m_pLeaderboard->RestoreCache(cache.data(), static_cast<uint32_t>(cache.size()));
  }
  pRecord->Set("Data", data);
  return kResult_Success;
}

void PersistSteam::HandleSave(DataPageImpl* pRequest) {
  Result overall = kResult_Success;
  for (DataPageImpl* pRecord : PersistRecords(pRequest)) {
    const Result result = SaveRemote(pRecord);
    pRecord->MustSetUint32("Result", result);
    // The saved content is replaced by an empty buffer, so the acknowledgement does not carry it
    // back.
    pRecord->Set("Data", DataBuffer());
    if (result != kResult_Success) overall = kResult_Failure;
  }
  PostAck("StorageSaveAck", pRequest, overall);
}

Result PersistSteam::SaveRemote(DataPageImpl* pRecord) {
  const uint64_t uGamer = PersistGamer(pRecord);
  const std::string strName = PersistText(pRecord, "Name");
  DataBuffer data;
  pRecord->Get("Data", data);
  const std::string strFile = strName + ".dat";
  if (strName == "MainData") {
    // Without a key the save is refused before anything is written, so "MainData" is never stored
    // unenciphered and the existing file stays.
    if (!m_Key) return kResult_Failure;
    std::vector<uint8_t> sealed(data.GetCount());
    if (!sealed.empty()) m_Key->Encrypt(0, data.begin(), sealed.data(), static_cast<uint32_t>(sealed.size()));
    if (!PersistWrite(uGamer, strFile, sealed.data(), sealed.size())) return kResult_Failure;
    // The leaderboard's score cache, 100 bytes a board.
    uint32_t uCache = 0;
    // Without a leaderboard the pointer is null and the size stays 0.
    const uint8_t* pCache = m_pLeaderboard != nullptr ? m_pLeaderboard->GetCache(uCache) : nullptr;
    if (!PersistWrite(uGamer, "special.dat", pCache, uCache)) return kResult_Failure;
  } else if (!PersistWrite(uGamer, strFile, data.GetCount() ? &data[0] : nullptr, data.GetCount())) {
    return kResult_Failure;
  }
  // Written last, after the other writes have succeeded. The mark is 11 for every file, although
  // only "MainData" is enciphered; this works because LoadRemote deciphers no other name.
  const uint8_t version[4] = {kVersionEnciphered, 0, 0, 0};
  return PersistWrite(uGamer, "version.dat", version, sizeof(version)) ? kResult_Success : kResult_Failure;
}

}  // namespace QebPlatform
