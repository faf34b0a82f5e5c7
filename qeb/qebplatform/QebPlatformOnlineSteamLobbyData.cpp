/*
 * Keeps the owner's copy of the lobby's key/value pairs and, in the same pairs, the count of open
 * and reserved slots. Writes go through SetLobbyData, which tests ownership, stores the pair in
 * m_LobbyData and then hands it to the store; reads take m_LobbyData first and the store second. A
 * slot normally moves from open to reserved in Reserve, to held in InsertRival, and back to open
 * in RemoveRival, with the rival's own key recording its kind. SetLobby, SetRival and SetOwner
 * must come before the first write. TakeOver rebuilds the counts when ownership moves to this
 * device.
 */
#include "qeb/qebplatform/QebPlatformOnlineSteamLobbyData.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformLobbyBlob.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/store/SysStore.h"

namespace QebPlatform {

namespace {

// Fields of a finder request that are no match attributes.
constexpr const char* kCreationFixed[] = {"FindFriends", "PubSlots",    "PriSlots",      "Mode",
                                          "AppletData",  "GamerList",   "OnlyFirstLocal", "SessionName",
                                          "SessionStatus", "AllowForeverSearching"};
// An update filters with its own list, so a field skipped at creation is not by that alone skipped
// here.
constexpr const char* kUpdateFixed[] = {"Gophid", "Mode", "AppletData", "GamerList", "SessionName", "SessionStatus"};

// A form describes its fields by code, not by name, so each listed name is turned into its key for
// the comparison.
template <size_t N>
bool IsFixed(const char* const (&names)[N], uint32_t uCode) {
  return std::any_of(std::begin(names), std::end(names), [uCode](const char* pszName) { return FieldKey(pszName) == uCode; });
}

// The fixed width of eight digits gives a code or value just one spelling: 10 becomes
// "0x0000000A".
std::string Hex32(uint32_t v) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "0x%.8X", v);
  return sz;
}

std::string Decimal(int64_t v) { return std::to_string(v); }

}  // namespace

// The code is printed as two 32-bit halves, so leading zeros stay: 0x0110000100000001 gives
// "0x0110000100000001_SlotType". Reserve, InsertRival, RemoveRival and ReleaseReservation must all
// build the same key to find the rival's entry.
std::string OnlineSteamLobbyData::SlotTypeKey(uint64_t uRivalCode) {
  char sz[40];
  std::snprintf(sz, sizeof sz, "0x%.8X%.8X_SlotType", static_cast<uint32_t>(uRivalCode >> 32),
                static_cast<uint32_t>(uRivalCode));
  return sz;
}

// Digest bytes 01 02 03 04 with build number 5 give 0x04030201 + 5 = 0x04030206. A null digest
// leaves just the build number.
uint32_t OnlineSteamLobbyData::LobbyVersion(const uint8_t* pDigest, uint32_t uDigestSize, uint32_t uBuildNumber) {
  uint32_t uVersion = 0;
  for (uint32_t i = 0; i < 4 && i < uDigestSize && pDigest != nullptr; ++i) uVersion |= uint32_t(pDigest[i]) << (8 * i);
  return uVersion + uBuildNumber;
}

bool OnlineSteamLobbyData::SetLobbyData(const std::string& strKey, const std::string& strValue) {
  if (!IsOwner()) {
    // The assertion fires only with peer links; without them a write by another device is turned
    // down quietly.
    QEB_ASSERT(!m_PeerLinks && "0 && \"Only the host should be setting the lobby data!\"");
    return false;
  }
  auto it = std::find_if(m_LobbyData.begin(), m_LobbyData.end(), [&strKey](const auto& e) { return e.first == strKey; });
  if (it != m_LobbyData.end()) {
    it->second = strValue;
  } else {
    m_LobbyData.emplace_back(strKey, strValue);
  }
  const bool bSucceeded = sys::SetStoreLobbyData(m_LobbyID, strKey, strValue);
  QEB_ASSERT(bSucceeded && "bSucceeded");
  return bSucceeded;
}

// An absent key reads as 0, so setting 0 on it writes nothing and the key stays absent.
void OnlineSteamLobbyData::SetLobbyDataAsInt(const std::string& strKey, int32_t iValue) {
  if (GetLobbyDataAsInt(strKey) == iValue) return;
  SetLobbyData(strKey, Decimal(iValue));
}

std::string OnlineSteamLobbyData::GetLobbyData(const std::string& strKey) const {
  for (const auto& [key, value] : m_LobbyData)
    if (key == strKey) return value;
  return sys::GetStoreLobbyData(m_LobbyID, strKey);
}

// Base 10 stops at the "x" of a value written by Hex32, so attribute values read as 0 here; this
// is for the decimal slot counts.
int32_t OnlineSteamLobbyData::GetLobbyDataAsInt(const std::string& strKey) const {
  return static_cast<int32_t>(std::strtol(GetLobbyData(strKey).c_str(), nullptr, 10));
}

void OnlineSteamLobbyData::IncrementLobbyData(const std::string& strKey) {
  SetLobbyDataAsInt(strKey, GetLobbyDataAsInt(strKey) + 1);
}

void OnlineSteamLobbyData::DecrementLobbyData(const std::string& strKey) {
  const int32_t iValue = GetLobbyDataAsInt(strKey);
  QEB_ASSERT(iValue > 0 && "GetLobbyDataAsInt(item) > 0");
  SetLobbyDataAsInt(strKey, iValue - 1);
}

void OnlineSteamLobbyData::DeleteLobbyData(const std::string& strKey) {
  // The order of pairs is not kept: the last pair fills the gap. Walking from the end means the
  // pair moved in has already been looked at.
  for (size_t i = m_LobbyData.size(); i-- > 0;) {
    if (m_LobbyData[i].first != strKey) continue;
    m_LobbyData[i] = std::move(m_LobbyData.back());
    m_LobbyData.pop_back();
  }
  sys::DeleteStoreLobbyData(m_LobbyID, strKey);
}

// Starts the counts over with every slot open and none reserved: 6 public and 2 private give
// "_NumSlots" 8, "_OpenPubSlots" 6 and "_OpenPrivateSlots" 2.
void OnlineSteamLobbyData::WriteSlots(int32_t iPublic, int32_t iPrivate) {
  const uint32_t uPublic = static_cast<uint32_t>(iPublic);
  const uint32_t uPrivate = static_cast<uint32_t>(iPrivate);
  SetLobbyData("_NumSlots", std::to_string(uPublic + uPrivate));
  SetLobbyData("_PubSlots", std::to_string(uPublic));
  SetLobbyData("_PrivateSlots", std::to_string(uPrivate));
  SetLobbyData("_OpenPubSlots", std::to_string(uPublic));
  SetLobbyData("_OpenPrivateSlots", std::to_string(uPrivate));
  SetLobbyData("_ReservedPubSlots", "0");
  SetLobbyData("_ReservedPrivateSlots", "0");
}

void OnlineSteamLobbyData::WriteAttributes(const DataPageImpl& request, bool bUpdate) {
  const DataFormImpl* pForm = request.GetForm();
  if (pForm == nullptr) return;
  for (uint32_t i = 0; i < pForm->GetCount(); ++i) {
    const DataDescImpl* pDesc = pForm->GetDesc(i);
    if (pDesc == nullptr) continue;
    const uint32_t uCode = pDesc->GetCode();
    if (bUpdate ? IsFixed(kUpdateFixed, uCode) : IsFixed(kCreationFixed, uCode)) continue;
    // Both integer types end up as the same 32 bits in hex, so a Uint32 field of 0xFFFFFFFF also
    // counts as -1 in the assertion below.
    int32_t iValue = 0;
    if (pDesc->GetType() == kClassId_Sint32) {
      request.Get(uCode, iValue);
    } else if (pDesc->GetType() == kClassId_Uint32) {
      uint32_t uValue = 0;
      request.Get(uCode, uValue);
      iValue = static_cast<int32_t>(uValue);
    } else {
      QEB_ASSERT(false && "an attribute field must be a 32-bit integer");
      continue;
    }
    QEB_ASSERT((iValue != -1) && "(Temp != -1) && \"Only when searching can value be -1 (any)\"");
    // The field's code is the key: code 0x1234 with value 10 is written as "0x00001234" =
    // "0x0000000A".
    SetLobbyData(Hex32(uCode), Hex32(static_cast<uint32_t>(iValue)));
  }
}

void OnlineSteamLobbyData::WriteBlob(const DataPageImpl& request, const char* pszField, DataBuffImpl* pBuffer) {
  ImplPtr<DataPageImpl> page;
  // A request without the page leaves an earlier "_Blob" as it was, and so does a page that fails
  // to encode.
  if (request.GetPage(pszField, page) != kResult_Success || !page || pBuffer == nullptr) return;
  std::string strDigits;
  if (!EncodeLobbyBlob(*pBuffer, page.Get(), strDigits)) {
    QEB_ASSERT(false && "the match data page must fit 1,024 bytes");
    return;
  }
  SetLobbyData("_Blob", strDigits);
}

void OnlineSteamLobbyData::WriteCreationValues(const DataPageImpl& request, uint32_t uVersion, DataBuffImpl* pBuffer) {
  int32_t iPublic = 0;
  int32_t iPrivate = 0;
  request.Get("PubSlots", iPublic);
  request.Get("PriSlots", iPrivate);
  WriteSlots(iPublic, iPrivate);
  SetLobbyData("_Version", std::to_string(uVersion));
  WriteAttributes(request, false);
  WriteBlob(request, "AppletData", pBuffer);
}

// "_Version" is not written here, so the value from creation stays.
bool OnlineSteamLobbyData::WriteUpdateValues(const DataPageImpl& request, DataBuffImpl* pBuffer) {
  QEB_ASSERT(IsOwner() && "m_OwnerID == m_RivalID");
  if (!IsOwner()) return false;
  WriteAttributes(request, true);
  int32_t iPublic = 0;
  int32_t iPrivate = 0;
  request.Get("PubSlots", iPublic);
  request.Get("PriSlots", iPrivate);
  WriteSlots(iPublic, iPrivate);
  WriteBlob(request, "AppletData", pBuffer);
  return true;
}

void OnlineSteamLobbyData::WriteMatchData(const DataPageImpl& request, DataBuffImpl* pBuffer) {
  WriteBlob(request, "AppletMatchData", pBuffer);
}

bool OnlineSteamLobbyData::Reserve(bool bInvited, uint64_t uRivalCode) {
  // Without peer links a device that is not the owner keeps no count, so it agrees without
  // reserving anything.
  if (!m_PeerLinks && !IsOwner()) return true;
  QEB_ASSERT(IsOwner() && "m_OwnerID == m_RivalID");
  const int32_t iOpenPrivate = GetLobbyDataAsInt("_OpenPrivateSlots");
  const int32_t iOpenPublic = GetLobbyDataAsInt("_OpenPubSlots");
  const int32_t iReservedPrivate = GetLobbyDataAsInt("_ReservedPrivateSlots");
  const int32_t iReservedPublic = GetLobbyDataAsInt("_ReservedPubSlots");
  bool bPrivate = false;
  // Open counts still include reserved slots, so the free ones are the difference. With 2 private
  // open and 2 reserved, an invited device falls through to the public test; 3 public open and 1
  // reserved leave 2, and it gets a public slot.
  if (bInvited && iOpenPrivate - iReservedPrivate > 0) {
    bPrivate = true;
  } else if (iOpenPublic - iReservedPublic <= 0) {
    return false;
  }
  // Only the reserved count rises; the open count falls later, in InsertRival. The rival's key
  // records which count to lower again.
  IncrementLobbyData(bPrivate ? "_ReservedPrivateSlots" : "_ReservedPubSlots");
  SetLobbyData(SlotTypeKey(uRivalCode), bPrivate ? "ReservedPrivate" : "ReservedPublic");
  return true;
}

void OnlineSteamLobbyData::ReleaseReservation(uint64_t uRivalCode) {
  const std::string strKey = SlotTypeKey(uRivalCode);
  // The type must be read before the key is deleted, as it tells which count to give back. A rival
  // that already holds "Private" or "Public" changes no count here, though its key goes.
  const std::string strType = GetLobbyData(strKey);
  DeleteLobbyData(strKey);
  if (strType == "ReservedPrivate") {
    DecrementLobbyData("_ReservedPrivateSlots");
  } else if (strType == "ReservedPublic") {
    DecrementLobbyData("_ReservedPubSlots");
  }
}

bool OnlineSteamLobbyData::InsertRival(bool bInvited, uint64_t uRivalCode) {
  // Every device notes the rival, owner or not, because TakeOver counts this list if the device
  // becomes owner later.
  m_RivalCodes.push_back(uRivalCode);
  if (!IsOwner()) return false;
  int32_t iOpenPrivate = GetLobbyDataAsInt("_OpenPrivateSlots");
  int32_t iOpenPublic = GetLobbyDataAsInt("_OpenPubSlots");
  if (iOpenPrivate + iOpenPublic <= 0) {
    QEB_ASSERT(false && "0 && \"this should never happen!\"");
    return true;
  }
  // The slot is chosen afresh from the open counts, not from the reservation. An invited rival
  // with 1 private and 3 public open leaves 0 and 3.
  const bool bPrivate = iOpenPrivate != 0 && bInvited;
  (bPrivate ? iOpenPrivate : iOpenPublic) -= 1;
  SetLobbyDataAsInt("_OpenPrivateSlots", iOpenPrivate);
  SetLobbyDataAsInt("_OpenPubSlots", iOpenPublic);
  const std::string strKey = SlotTypeKey(uRivalCode);
  const std::string strType = GetLobbyData(strKey);
  // The reservation is given back by its recorded type, even when the slot taken is of the other
  // kind. A rival without a reservation lowers neither count.
  if (strType == "ReservedPrivate") {
    DecrementLobbyData("_ReservedPrivateSlots");
  } else if (strType == "ReservedPublic") {
    DecrementLobbyData("_ReservedPubSlots");
  }
  SetLobbyData(strKey, bPrivate ? "Private" : "Public");
  return true;
}

void OnlineSteamLobbyData::RemoveRival(uint64_t uRivalCode) {
  for (size_t i = m_RivalCodes.size(); i-- > 0;) {
    if (m_RivalCodes[i] != uRivalCode) continue;
    m_RivalCodes[i] = m_RivalCodes.back();
    m_RivalCodes.pop_back();
  }
  // The rival list is kept on each device, but the slot counts belong to the owner.
  if (!IsOwner()) return;
  const std::string strKey = SlotTypeKey(uRivalCode);
  const std::string strType = GetLobbyData(strKey);
  // A rival that only had a reservation, or has no key, took no open slot, so none is opened; its
  // reservation is left to ReleaseReservation.
  if (strType != "Private" && strType != "Public") return;
  DeleteLobbyData(strKey);
  int32_t iOpenPrivate = GetLobbyDataAsInt("_OpenPrivateSlots");
  int32_t iOpenPublic = GetLobbyDataAsInt("_OpenPubSlots");
  (strType == "Private" ? iOpenPrivate : iOpenPublic) += 1;
  // Open counts are held to the number of slots of their kind. Private slots are the total less
  // the public ones: 8 - 6 = 2.
  iOpenPublic = std::min(iOpenPublic, GetLobbyDataAsInt("_PubSlots"));
  iOpenPrivate = std::min(iOpenPrivate, GetLobbyDataAsInt("_NumSlots") - GetLobbyDataAsInt("_PubSlots"));
  SetLobbyDataAsInt("_OpenPrivateSlots", iOpenPrivate);
  SetLobbyDataAsInt("_OpenPubSlots", iOpenPublic);
}

void OnlineSteamLobbyData::TakeOver() {
  // A device that was not the owner has cached nothing, so the reads below get the former owner's
  // values from the store. SetOwner must already name this device, or the writes are refused.
  QEB_ASSERT(m_LobbyData.empty() && "m_LobbyData.GetTailSize() == 0");
  m_LobbyData.clear();
  SetLobbyDataAsInt("_ReservedPubSlots", 0);
  SetLobbyDataAsInt("_ReservedPrivateSlots", 0);
  const int32_t iSlots = GetLobbyDataAsInt("_NumSlots");
  int32_t iOpenPublic = GetLobbyDataAsInt("_OpenPubSlots");
  int32_t iOpenPrivate = GetLobbyDataAsInt("_OpenPrivateSlots");
  const int32_t iPublic = GetLobbyDataAsInt("_PubSlots");
  const int32_t iPrivate = GetLobbyDataAsInt("_PrivateSlots");
  // Slots in use by the counts are compared with the rivals present. With 8 slots, 2 public and 1
  // private open, 5 are in use; 3 rivals give iDiff 2, so two slots must be opened.
  const int32_t iUsed = iSlots - iOpenPrivate - iOpenPublic;
  int32_t iDiff = iUsed - static_cast<int32_t>(m_RivalCodes.size());
  if (iDiff == 0) return;
  if (iDiff > 0) {
    // Public slots are opened first, up to their total, then private ones. With 6 public slots,
    // the 2 open become 4 and iDiff reaches 0.
    while (iOpenPublic < iPublic && iDiff > 0) {
      ++iOpenPublic;
      --iDiff;
    }
    SetLobbyDataAsInt("_OpenPubSlots", iOpenPublic);
    while (iOpenPrivate < iPrivate && iDiff > 0) {
      ++iOpenPrivate;
      --iDiff;
    }
    SetLobbyDataAsInt("_OpenPrivateSlots", iOpenPrivate);
  } else {
    // More rivals than used slots: private slots are closed first, then public ones, and neither
    // count goes below 0.
    while (iDiff < 0 && iOpenPrivate > 0) {
      --iOpenPrivate;
      ++iDiff;
    }
    SetLobbyDataAsInt("_OpenPrivateSlots", iOpenPrivate);
    while (iDiff < 0 && iOpenPublic > 0) {
      --iOpenPublic;
      ++iDiff;
    }
    SetLobbyDataAsInt("_OpenPubSlots", iOpenPublic);
  }
}

}  // namespace QebPlatform
