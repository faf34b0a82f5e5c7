// The lobby data of the online part's store lobby: the owner's text
// key/value pairs that the store copies to every member and every device
// that finds the lobby. They carry the lobby's advertisement (the slot
// counts, the version, one key per match attribute, the encoded match-data
// page "_Blob") and the slot ledger of the match: which slots are open,
// reserved for devices on their way in, and which one each rival holds.
//
// Only the owner writes; every device reads. The owner keeps what it wrote
// (its reads look there first, as the store hands a written value back only
// later). Runs on the pump thread, inside the online part's page handling
// and update.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"

namespace QebPlatform {

class OnlineSteamLobbyData {
 public:
  // The lobby and who is who: the local user (its store id) and the owner
  // as last seen.
  void SetLobby(uint64_t uLobby) { m_LobbyID = uLobby; }
  void SetRival(uint64_t uRival) { m_RivalID = uRival; }
  void SetOwner(uint64_t uOwner) { m_OwnerID = uOwner; }
  uint64_t GetLobby() const { return m_LobbyID; }
  uint64_t GetOwner() const { return m_OwnerID; }
  bool IsOwner() const { return m_OwnerID == m_RivalID; }
  // Whether links go through peer sockets (a confab with peer links): a
  // write by a device that is not the owner is then a fault of its caller.
  void SetPeerLinks(bool bPeerLinks) { m_PeerLinks = bPeerLinks; }

  // Owner only; false otherwise. The cache keeps the value even when the
  // store refuses it.
  bool SetLobbyData(const std::string& strKey, const std::string& strValue);
  // Writes "%d" when the value differs from the current one.
  void SetLobbyDataAsInt(const std::string& strKey, int32_t iValue);
  std::string GetLobbyData(const std::string& strKey) const;
  // The value read as a decimal number; 0 when absent.
  int32_t GetLobbyDataAsInt(const std::string& strKey) const;
  void IncrementLobbyData(const std::string& strKey);
  void DecrementLobbyData(const std::string& strKey);
  // Removes the key from the cache and the store; no owner test.
  void DeleteLobbyData(const std::string& strKey);
  // The pairs written while owner, in no kept order.
  const std::vector<std::pair<std::string, std::string>>& GetCache() const { return m_LobbyData; }
  void ClearCache() { m_LobbyData.clear(); }

  // Right after the store made the lobby: the six slot keys from the
  // request's "PubSlots" and "PriSlots", "_Version", one key per attribute
  // field, and "_Blob" from "AppletData". pBuffer encodes the page.
  void WriteCreationValues(const DataPageImpl& request, uint32_t uVersion, DataBuffImpl* pBuffer);
  // "FinderUpdateReq": the attribute keys, the slot keys started over and
  // "_Blob". False when this device is not the owner (nothing written).
  bool WriteUpdateValues(const DataPageImpl& request, DataBuffImpl* pBuffer);
  // "ConfabMatchData": "_Blob" from "AppletMatchData" when it is set.
  void WriteMatchData(const DataPageImpl& request, DataBuffImpl* pBuffer);

  // A device asks to join ("ConfabReservationReq"): true (yes) when a slot
  // was reserved for it, a private one when invited and one is free, else a
  // public one.
  bool Reserve(bool bInvited, uint64_t uRivalCode);
  // "ConfabReservationRst": the reservation is given back.
  void ReleaseReservation(uint64_t uRivalCode);
  // "TargetInsertRival": the rival joined and takes its slot. False when
  // this device is not the owner (the caller switches its deadline off).
  bool InsertRival(bool bInvited, uint64_t uRivalCode);
  // "TargetRemoveRival": the rival's slot is open again.
  void RemoveRival(uint64_t uRivalCode);
  // This device became the owner: the reserved counts start over and the
  // open counts follow the rivals present.
  void TakeOver();
  const std::vector<uint64_t>& GetRivalCodes() const { return m_RivalCodes; }
  void ClearRivals() { m_RivalCodes.clear(); }

  // The key of a rival's slot type: "0x%.8X%.8X_SlotType", high half first.
  static std::string SlotTypeKey(uint64_t uRivalCode);
  // The lobby version: the first four bytes of the configuration digest,
  // little-endian (missing bytes 0), plus the build number, modulo 2^32.
  static uint32_t LobbyVersion(const uint8_t* pDigest, uint32_t uDigestSize, uint32_t uBuildNumber);

 private:
  void WriteSlots(int32_t iPublic, int32_t iPrivate);
  void WriteAttributes(const DataPageImpl& request, bool bUpdate);
  void WriteBlob(const DataPageImpl& request, const char* pszField, DataBuffImpl* pBuffer);

  uint64_t m_LobbyID = 0;
  uint64_t m_OwnerID = 0;
  uint64_t m_RivalID = 0;
  bool m_PeerLinks = false;
  std::vector<std::pair<std::string, std::string>> m_LobbyData;
  std::vector<uint64_t> m_RivalCodes;
};

}  // namespace QebPlatform
