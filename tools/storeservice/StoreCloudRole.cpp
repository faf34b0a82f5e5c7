/*
 * Answers the cloud file requests of logged-on users from a folder for each user. HandleRequest
 * reads a request's fields, checks them and answers reads, stats, deletes, quotas and lists
 * directly; a write part goes on to HandleWrite, which gathers parts in m_Writes until the file is
 * whole. The folder is picked by uUser, which the caller passes, not by a field of the request. A
 * false return means a malformed request; a refused one still gets an answer with a result code.
 */
#include "tools/storeservice/StoreCloudRole.h"

#include <algorithm>

namespace tools {

std::string StoreCloudRole::UserFolderOf(const std::string& strFolder, uint64_t uUser) {
  // Without this an empty service folder would give "/users/...", a path at the root of the disk.
  if (strFolder.empty()) return std::string();
  return strFolder + "/users/" + std::to_string(uUser) + "/remote";
}

sys::StoreWireWriter StoreCloudRole::HandleWrite(uint64_t uCall, uint64_t uUser, const std::string& strName,
                                                 uint32_t uSize, uint32_t uOffset, const std::string& part,
                                                 const std::string& strLabel) {
  const auto Done = [uCall](int32_t iResult) {
    return sys::StoreWireWriter(sys::kStoreMsg_CloudDone).U64(uCall).I32(iResult);
  };
  // Comes before the checks, so a restart drops the held write even when the new one is then
  // refused.
  if (uOffset == 0) m_Writes.erase(uUser);
  if (uSize > sys::kStoreRemoteMaxRead) {
    m_Log(strLabel + ": the cloud file \"" + strName + "\" of " + std::to_string(uSize) +
          " bytes is more than a file may hold");
    return Done(sys::kStoreResult_LimitExceeded);
  }
  const sys::StoreRemoteFolder folder(UserFolder(uUser), m_uQuota);
  if (uOffset == 0) {
    // Refused before any part is held: what the other files hold plus
    // this one must stay within the quota.
    uint64_t uOld = 0;
    // The file being replaced does not count against its successor: with 1,000 bytes used, 300 of
    // them by this name, a new size of 400 is weighed as 700 + 400 = 1,100.
    folder.Size(strName.c_str(), uOld);
    const uint64_t uOthers = folder.GetUsed() - uOld;
    if (uOthers + uSize > m_uQuota) {
      m_Log(strLabel + ": the cloud file \"" + strName + "\" of " + std::to_string(uSize) + " bytes passes the quota");
      return Done(sys::kStoreResult_LimitExceeded);
    }
    Write& write = m_Writes[uUser];
    write.uCall = uCall;
    write.strName = strName;
    write.uSize = uSize;
  }
  const auto it = m_Writes.find(uUser);
  // A part must carry the call, name and size of the first one, start where the held bytes end,
  // and be full unless it is the last. A finished write is erased, so a held one is shorter than
  // uSize unless both are 0, and uSize - uOffset cannot wrap once the offset has matched.
  const bool bInPlace = it != m_Writes.end() && it->second.uCall == uCall && it->second.strName == strName &&
                        it->second.uSize == uSize && it->second.bytes.size() == uOffset &&
                        part.size() == std::min<uint64_t>(sys::kStoreCloudPartMax, uSize - uOffset);
  if (!bInPlace) {
    if (it != m_Writes.end()) m_Writes.erase(it);
    m_Log(strLabel + ": a part of the cloud file \"" + strName + "\" out of place; the write is dropped");
    return Done(sys::kStoreResult_Fail);
  }
  Write& write = it->second;
  write.bytes.insert(write.bytes.end(), part.begin(), part.end());
  // OK here means that the part is held, not that the file is written. An empty file is complete
  // with its one empty part and goes straight on to the write.
  if (write.bytes.size() < write.uSize) return Done(sys::kStoreResult_OK);
  std::string strWhy;
  const bool bWritten = folder.Write(strName.c_str(), write.bytes.data(), write.bytes.size(), strWhy);
  // Ends the life of the write reference, so the log lines below use the parameters instead. The
  // write is dropped whether or not the folder took it.
  m_Writes.erase(it);
  if (!bWritten) {
    m_Log(strLabel + ": cannot write the cloud file \"" + strName + "\": " + strWhy);
    // The folder's reason is the one sign of a full quota here, so its wording decides the result
    // code.
    return Done(strWhy.find("quota") != std::string::npos ? sys::kStoreResult_LimitExceeded : sys::kStoreResult_Fail);
  }
  m_Log(strLabel + " wrote the cloud file \"" + strName + "\" (" + std::to_string(uSize) + " bytes)");
  return Done(sys::kStoreResult_OK);
}

bool StoreCloudRole::HandleRequest(uint8_t uType, sys::StoreWireReader& in, uint64_t uUser,
                                   const std::string& strLabel, std::optional<sys::StoreWireWriter>& answer,
                                   std::string& strWhy) {
  const uint64_t uCall = in.U64();
  std::string strName;
  // Quota and list requests carry no name; reading one would eat into the fields that follow.
  if (uType != sys::kStoreMsg_CloudQuota && uType != sys::kStoreMsg_CloudList)
    strName = in.Text(sys::kStoreRemoteNameMax);
  const bool bPlain = sys::IsStoreRemoteName(strName);
  const sys::StoreRemoteFolder folder(UserFolder(uUser), m_uQuota);
  const bool bNoFolder = m_strFolder.empty();
  // In each case a break leads to the malformed request at the end, so in.Done() is tested before
  // the fields are acted on.
  switch (uType) {
    case sys::kStoreMsg_CloudWrite: {
      const uint32_t uSize = in.U32();
      const uint32_t uOffset = in.U32();
      const std::string part = in.Text(sys::kStoreCloudPartMax);
      if (!in.Done()) break;
      if (!bPlain || bNoFolder) {
        m_Log(strLabel + ": a cloud write refused (" + (bNoFolder ? "no folder" : "not a plain file name") + ")");
        answer = sys::StoreWireWriter(sys::kStoreMsg_CloudDone).U64(uCall).I32(sys::kStoreResult_Fail);
        return true;
      }
      answer = HandleWrite(uCall, uUser, strName, uSize, uOffset, part, strLabel);
      return true;
    }
    case sys::kStoreMsg_CloudRead: {
      const uint32_t uOffset = in.U32();
      if (!in.Done()) break;
      std::vector<uint8_t> bytes;
      std::string strReadWhy;
      sys::StoreWireWriter data(sys::kStoreMsg_CloudData);
      data.U64(uCall);
      if (bNoFolder || !bPlain || !folder.Exists(strName.c_str())) {
        answer = data.I32(sys::kStoreResult_FileNotFound).U32(0).U32(0).Text("");
        return true;
      }
      // An offset equal to the size is in range and gives an empty OK part: for a file of 100
      // bytes, 100 is answered and 101 fails.
      if (!folder.Read(strName.c_str(), bytes, strReadWhy) || uOffset > bytes.size()) {
        m_Log(strLabel + ": cannot read the cloud file \"" + strName + "\": " +
              (strReadWhy.empty() ? "an offset past its end" : strReadWhy));
        answer = data.I32(sys::kStoreResult_Fail).U32(0).U32(0).Text("");
        return true;
      }
      const size_t uPart = std::min<size_t>(sys::kStoreCloudPartMax, bytes.size() - uOffset);
      answer = data.I32(sys::kStoreResult_OK)
                   .U32(static_cast<uint32_t>(bytes.size()))
                   .U32(uOffset)
                   .Text(std::string_view(reinterpret_cast<const char*>(bytes.data()) + uOffset, uPart));
      return true;
    }
    case sys::kStoreMsg_CloudStat: {
      if (!in.Done()) break;
      uint64_t uSize = 0;
      const bool bThere = !bNoFolder && bPlain && folder.Size(strName.c_str(), uSize);
      answer = sys::StoreWireWriter(sys::kStoreMsg_CloudInfo)
                   .U64(uCall)
                   .I32(bThere ? sys::kStoreResult_OK : sys::kStoreResult_FileNotFound)
                   .U32(static_cast<uint32_t>(std::min<uint64_t>(uSize, sys::kStoreRemoteMaxRead)));
      return true;
    }
    case sys::kStoreMsg_CloudDelete: {
      if (!in.Done()) break;
      bool bMissing = false;
      // Holds the reason for the two cases where the && below stops before Delete is called.
      std::string strDeleteWhy = bNoFolder ? "no folder" : "not a plain file name";
      const bool bGone = !bNoFolder && bPlain && folder.Delete(strName.c_str(), bMissing, strDeleteWhy);
      // A name that was not there counts as deleted: the answer is OK, but no deletion is logged.
      if (!bGone) m_Log(strLabel + ": cannot delete the cloud file \"" + strName.substr(0, 64) + "\": " + strDeleteWhy);
      else if (!bMissing) m_Log(strLabel + " deleted the cloud file \"" + strName + "\"");
      answer = sys::StoreWireWriter(sys::kStoreMsg_CloudDone)
                   .U64(uCall)
                   .I32(bGone ? sys::kStoreResult_OK : sys::kStoreResult_Fail);
      return true;
    }
    case sys::kStoreMsg_CloudQuota: {
      if (!in.Done()) break;
      answer = sys::StoreWireWriter(sys::kStoreMsg_CloudQuotaInfo)
                   .U64(uCall)
                   .U64(m_uQuota)
                   .U64(bNoFolder ? 0 : folder.GetAvailable());
      return true;
    }
    case sys::kStoreMsg_CloudList: {
      const uint32_t uStart = in.U32();
      if (!in.Done()) break;
      std::vector<sys::StoreRemoteEntry> entries;
      if (!bNoFolder) entries = folder.List();
      if (entries.size() > sys::kStoreCloudFilesMax) entries.resize(sys::kStoreCloudFilesMax);
      sys::StoreWireWriter names(sys::kStoreMsg_CloudNames);
      names.U64(uCall).I32(sys::kStoreResult_OK).U32(static_cast<uint32_t>(entries.size()));
      // A start past the end gives an empty page, not an error: with 10 entries and a start of 12,
      // uFirst is 10 and uCount 0, while the total sent stays 10.
      const size_t uFirst = std::min<size_t>(uStart, entries.size());
      const size_t uCount = std::min<size_t>(sys::kStoreCloudListPageMax, entries.size() - uFirst);
      // The count goes out as one byte, so kStoreCloudListPageMax must not pass 255.
      names.U8(static_cast<uint8_t>(uCount));
      for (size_t i = uFirst; i < uFirst + uCount; ++i)
        names.Text(entries[i].strName).U32(static_cast<uint32_t>(std::min<uint64_t>(entries[i].uSize, UINT32_MAX)));
      answer = names;
      return true;
    }
    default: break;
  }
  strWhy = "cloud request of type " + std::to_string(uType);
  return false;
}

}  // namespace tools
