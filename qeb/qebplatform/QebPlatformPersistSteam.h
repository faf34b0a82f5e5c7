// The persistence part of the store target: it opens the storage
// ("StorageOpenReq" is answered kResult_Running) and enumerates, loads and
// saves each gamer's files in the store's remote storage (the store
// layer's cloud files, sys/store/SysStoreRemote.h: the store service's for
// the logged-on user, a local folder for other gamers and offline).
//
// A file record's storage area is looked up in "StorageMap" of the target's
// configuration: "TMS_Title" marks title storage (read-only files of the
// title, fetched over the store's HTTP interface), anything else remote
// storage. A record named N is the remote file "N.dat". "MainData" is
// enciphered (AES-256 in counter mode from offset 0) and travels with the
// leaderboard's score cache, "special.dat" (the leaderboard component's
// whole cache, written with every save of "MainData" and handed back to
// the component when "MainData" is loaded); every successful save writes
// "version.dat" (4 bytes, 11 little-endian: enciphered; 10 marks a plain
// file of an older build).
//
// A file whose "version.dat" is missing or unknown is never deleted: its
// load fails with one log line and every file stays on disk. Every write is
// whole or not at all (the store layer's replacing writer).
//
// The key is 32 bytes: by default the fixed key every build shares (so each
// build reads the files of another); the setting ZARNS_SAVE_CIPHER_KEY (64
// hexadecimal digits, from the environment) replaces it. It is never logged.
//
// Title storage is fetched over HTTP: "URL_External" of "URLs" followed by
// "dlcInfo.txt" (an address of more than 244 characters is refused). A
// request holding a title record is answered when the download completes,
// once per title record (status 200 with a body: "Exists" true, a load's
// "Data" the body and a zero byte; anything else "Exists" false and
// kResult_Failure); one without is answered at once. One download is in
// flight: a newer request replaces the pending one. Pump thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"
#include "qeb/xbase/QebPtr.h"

class IXCryptSymKey;
namespace sys {
class SysHttpTransfer;
}

namespace QebPlatform {

class OnlineImpl;
class OnlineSteamLeaderboard;
class SwitchImpl;

class PersistSteam : public PersistImpl {
 public:
  static constexpr uint32_t kVersionPlain = 10;
  static constexpr uint32_t kVersionEnciphered = 11;

  PersistSteam();
  ~PersistSteam() override;

  // The leaderboard component whose score cache travels with "MainData" is
  // the Steam online part's, when pOnline is one.
  void Setup(QebScript::Datum* pConfig, DataDictImpl* pDict, SwitchImpl* pSwitch, OnlineImpl* pOnline);
  // Another component for the score cache (tests); null: "special.dat" is
  // written empty and not read.
  void SetLeaderboard(OnlineSteamLeaderboard* pLeaderboard) { m_pLeaderboard = pLeaderboard; }
  bool HandlePage(DataPageImpl* pPage) override;
  // Moves a title download on and answers its request when it is done.
  void Update() override;

  // The key the part uses, read from the setting or the default; false (key
  // untouched) when the setting is present but not 64 hexadecimal digits.
  static bool ReadCipherKey(uint8_t (&key)[32]);

 private:
  // Whether the record's area is title storage.
  bool IsTitleArea(DataPageImpl* pRecord) const;
  void HandleEnum(DataPageImpl* pRequest);
  void HandleLoad(DataPageImpl* pRequest);
  void HandleSave(DataPageImpl* pRequest);
  // A title download that could not start: the record gets "Exists" false.
  void FailTitleRecord(DataPageImpl* pRecord);
  // Starts the title download for the request (pending operation 1 for an
  // enumeration, 0 for a load); false when it cannot start.
  bool StartTitleDownload(DataPageImpl* pRequest, int iOperation);
  void FinishTitleDownload();
  void PostAck(const char* pszAck, DataPageImpl* pRequest, Result result);
  Result LoadRemote(DataPageImpl* pRecord);
  Result SaveRemote(DataPageImpl* pRecord);

  SwitchImpl* m_pSwitch = nullptr;
  OnlineImpl* m_pOnline = nullptr;
  OnlineSteamLeaderboard* m_pLeaderboard = nullptr;
  QebPtr<IXCryptSymKey> m_Key;
  std::unique_ptr<sys::SysHttpTransfer> m_Download;
  uint32_t m_uPendingGophid = 0;
  DataVector m_PendingList;
  int m_iPendingOperation = 0;
};

}  // namespace QebPlatform
