#include "tools/storeservice/StoreWorkshopRole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"
#include "sys/store/SysStoreRemote.h"

namespace tools {

namespace {

constexpr uint64_t kSubscriptionsFileMax = 1u << 20;

bool IsLineText(const std::string& strText, size_t uMax) {
  if (strText.size() > uMax) return false;
  for (const char c : strText)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

bool ParseU64(const std::string& strText, uint64_t uMax, uint64_t& uValue) {
  if (strText.empty() || strText.size() > 20 || !std::all_of(strText.begin(), strText.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return false;
  errno = 0;
  char* pEnd = nullptr;
  const unsigned long long uRead = std::strtoull(strText.c_str(), &pEnd, 10);
  if (errno != 0 || *pEnd != '\0' || uRead > uMax) return false;
  uValue = uRead;
  return true;
}

}  // namespace

bool IsPlainStoreFileName(const std::string& strName) {
  static_assert(sys::kStoreWorkshopFileNameMax == sys::kStoreRemoteNameMax);
  return sys::IsStoreRemoteName(strName);
}

bool ParseStoreWorkshopItem(const std::string& strText, StoreWorkshopItem& item, std::string& strWhy) {
  item = StoreWorkshopItem();
  if (strText.size() > kStoreWorkshopItemFileMax) {
    strWhy = "longer than " + std::to_string(kStoreWorkshopItemFileMax) + " bytes";
    return false;
  }
  std::istringstream in(strText);
  int iLine = 0;
  for (std::string strLine; std::getline(in, strLine);) {
    ++iLine;
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (strLine.empty() || strLine[0] == '#') continue;
    const size_t uSpace = strLine.find(' ');
    const std::string strKey = strLine.substr(0, uSpace);
    const std::string strValue = uSpace == std::string::npos ? std::string() : strLine.substr(uSpace + 1);
    const std::string strAt = "line " + std::to_string(iLine) + ": ";
    if (!IsLineText(strValue, sys::kStoreWorkshopDescriptionMax)) {
      strWhy = strAt + "control characters or too long";
      return false;
    }
    if (strKey == "title" && strValue.size() <= sys::kStoreWorkshopTitleMax) {
      item.strTitle = strValue;
    } else if (strKey == "description") {
      item.strDescription = strValue;
    } else if (strKey == "tags" && strValue.size() <= sys::kStoreWorkshopTagsMax) {
      item.strTags = strValue;
    } else if (strKey == "updated") {
      uint64_t uUpdated = 0;
      if (!ParseU64(strValue, UINT32_MAX, uUpdated)) {
        strWhy = strAt + "the update time is not a number of seconds";
        return false;
      }
      item.uUpdated = static_cast<uint32_t>(uUpdated);
    } else if ((strKey == "package" || strKey == "preview") && IsPlainStoreFileName(strValue)) {
      (strKey == "package" ? item.strPackage : item.strPreview) = strValue;
    } else {
      strWhy = strAt + (strKey == "package" || strKey == "preview" ? "not a plain file name"
                        : strKey == "title" || strKey == "tags" ? "too long"
                                                                 : "unknown key \"" + strKey.substr(0, 32) + "\"");
      return false;
    }
  }
  if (item.strPackage.empty()) {
    strWhy = "no package";
    return false;
  }
  return true;
}

std::string StoreWorkshopRole::ItemFolder(uint64_t uItem) const {
  return m_strFolder + "/workshop/" + std::to_string(uItem);
}

std::string StoreWorkshopRole::SubscriptionsFile(uint64_t uUser) const {
  return m_strFolder + "/users/" + std::to_string(uUser) + "/subscribed.txt";
}

bool StoreWorkshopRole::ReadSubscriptions(uint64_t uUser, std::vector<uint64_t>& items) const {
  items.clear();
  if (m_strFolder.empty()) return true;
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  const std::string strFile = SubscriptionsFile(uUser);
  if (!sys::ReadDataFile(strFile.c_str(), kSubscriptionsFileMax, strText, eError)) {
    if (eError == sys::DataFileError::kNotFound) return true;
    m_Log("workshop: " + strFile + " is unreadable: " + sys::DescribeDataFileError(eError));
    return false;
  }
  std::istringstream in(strText);
  for (std::string strLine; std::getline(in, strLine);) {
    if (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
    if (strLine.empty()) continue;
    uint64_t uItem = 0;
    if (!ParseU64(strLine, UINT64_MAX, uItem) || uItem == 0 || items.size() >= sys::kStoreWorkshopSubscriptionsMax) {
      m_Log("workshop: " + strFile + " is not a list of item ids");
      items.clear();
      return false;
    }
    if (std::find(items.begin(), items.end(), uItem) == items.end()) items.push_back(uItem);
  }
  return true;
}

bool StoreWorkshopRole::WriteSubscriptions(uint64_t uUser, const std::vector<uint64_t>& items) {
  const std::string strFile = SubscriptionsFile(uUser);
  std::string strWhy;
  if (!sys::CreateFolders(strFile.substr(0, strFile.rfind('/')).c_str(), strWhy)) {
    m_Log("workshop: cannot make the folder of " + strFile + ": " + strWhy);
    return false;
  }
  std::string strText;
  for (const uint64_t uItem : items) strText += std::to_string(uItem) + "\n";
  if (!sys::WriteFileReplacing(strFile.c_str(), {{strText.data(), strText.size()}}, strWhy)) {
    m_Log("workshop: cannot write " + strFile + ": " + strWhy);
    return false;
  }
  return true;
}

bool StoreWorkshopRole::ReadItem(uint64_t uItem, StoreWorkshopItem& item, bool& bMissing) const {
  bMissing = false;
  if (m_strFolder.empty() || uItem == 0) {
    bMissing = true;
    return false;
  }
  const std::string strFile = ItemFolder(uItem) + "/item.txt";
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(strFile.c_str(), kStoreWorkshopItemFileMax, strText, eError)) {
    bMissing = eError == sys::DataFileError::kNotFound;
    if (!bMissing) m_Log("workshop: " + strFile + " is unreadable: " + sys::DescribeDataFileError(eError));
    return false;
  }
  std::string strWhy;
  if (!ParseStoreWorkshopItem(strText, item, strWhy)) {
    m_Log("workshop: " + strFile + " is not an item's metadata: " + strWhy);
    return false;
  }
  return true;
}

uint64_t StoreWorkshopRole::HandleOf(uint64_t uItem, bool bPreview) {
  const auto it = m_HandleOf.find({uItem, bPreview});
  if (it != m_HandleOf.end()) return it->second;
  if (m_Handles.size() >= kStoreWorkshopHandlesMax) return sys::kStoreWorkshopNoHandle;
  const uint64_t uHandle = m_uNextHandle++;
  m_Handles[uHandle] = {uItem, bPreview};
  m_HandleOf[{uItem, bPreview}] = uHandle;
  return uHandle;
}

sys::StoreWireWriter StoreWorkshopRole::Enumerate(uint64_t uCall, uint64_t uUser, uint32_t uStart,
                                                  const std::string& strLabel) {
  std::vector<uint64_t> items;
  const bool bRead = ReadSubscriptions(uUser, items);
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopEnumerated);
  answer.U64(uCall).I32(bRead ? sys::kStoreResult_OK : sys::kStoreResult_Fail);
  answer.I32(static_cast<int32_t>(items.size()));
  const size_t uFirst = std::min<size_t>(uStart, items.size());
  const size_t uCount = std::min<size_t>(sys::kStoreWorkshopPageMax, items.size() - uFirst);
  answer.U8(static_cast<uint8_t>(uCount));
  for (size_t i = 0; i < uCount; ++i) answer.U64(items[uFirst + i]);
  m_Log("workshop: " + strLabel + " listed " + std::to_string(uCount) + " of its " + std::to_string(items.size()) +
        " subscribed items from " + std::to_string(uStart));
  return answer;
}

sys::StoreWireWriter StoreWorkshopRole::Details(uint64_t uCall, uint64_t uItem) {
  StoreWorkshopItem item;
  bool bMissing = false;
  const bool bRead = ReadItem(uItem, item, bMissing);
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopItem);
  answer.U64(uCall);
  answer.I32(bRead ? sys::kStoreResult_OK : bMissing ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail);
  answer.U64(uItem);
  answer.U64(bRead ? HandleOf(uItem, false) : sys::kStoreWorkshopNoHandle);
  answer.U64(bRead && !item.strPreview.empty() ? HandleOf(uItem, true) : sys::kStoreWorkshopNoHandle);
  answer.U32(item.uUpdated).Text(item.strTitle).Text(item.strDescription).Text(item.strPackage).Text(item.strTags);
  return answer;
}

sys::StoreWireWriter StoreWorkshopRole::Part(uint64_t uCall, uint64_t uHandle, uint32_t uOffset,
                                             const std::string& strLabel) {
  sys::StoreWireWriter answer(sys::kStoreMsg_WorkshopPart);
  const auto failed = [&](int32_t iResult) {
    sys::StoreWireWriter refused(sys::kStoreMsg_WorkshopPart);
    refused.U64(uCall).I32(iResult).U64(uHandle).U32(0).U32(uOffset).Text("");
    return refused;
  };
  const auto it = m_Handles.find(uHandle);
  if (it == m_Handles.end()) return failed(sys::kStoreResult_FileNotFound);
  const auto [uItem, bPreview] = it->second;
  StoreWorkshopItem item;
  bool bMissing = false;
  if (!ReadItem(uItem, item, bMissing)) return failed(bMissing ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail);
  const std::string& strName = bPreview ? item.strPreview : item.strPackage;
  if (strName.empty()) return failed(sys::kStoreResult_FileNotFound);
  const std::string strFile = ItemFolder(uItem) + "/" + strName;
  // The item's own file only: never through a symlink, never a device.
  const int iFile = open(strFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (iFile < 0) {
    if (errno != ENOENT) m_Log("workshop: cannot read " + strFile + ": " + std::strerror(errno));
    return failed(errno == ENOENT ? sys::kStoreResult_FileNotFound : sys::kStoreResult_Fail);
  }
  struct stat info;
  if (fstat(iFile, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
      static_cast<uint64_t>(info.st_size) > sys::kStoreWorkshopContentMax) {
    close(iFile);
    m_Log("workshop: " + strFile + " is not a regular file of at most " +
          std::to_string(sys::kStoreWorkshopContentMax) + " bytes");
    return failed(sys::kStoreResult_Fail);
  }
  const uint32_t uSize = static_cast<uint32_t>(info.st_size);
  if (uOffset > uSize) {
    close(iFile);
    return failed(sys::kStoreResult_Fail);
  }
  std::string part(std::min<uint32_t>(sys::kStoreWorkshopPartMax, uSize - uOffset), '\0');
  size_t uDone = 0;
  while (uDone < part.size()) {
    const ssize_t iRead = pread(iFile, part.data() + uDone, part.size() - uDone, static_cast<off_t>(uOffset + uDone));
    if (iRead < 0 && errno == EINTR) continue;
    if (iRead <= 0) break;
    uDone += static_cast<size_t>(iRead);
  }
  close(iFile);
  if (uDone != part.size()) return failed(sys::kStoreResult_Fail);
  if (uOffset + part.size() == uSize)
    m_Log("workshop: item " + std::to_string(uItem) + (bPreview ? " preview" : " package") + " \"" + strName +
          "\" (" + std::to_string(uSize) + " bytes) sent to " + strLabel);
  answer.U64(uCall).I32(sys::kStoreResult_OK).U64(uHandle).U32(uSize).U32(uOffset).Text(part);
  return answer;
}

bool StoreWorkshopRole::HandleRequest(uint8_t uType, sys::StoreWireReader& in, uint64_t uUser,
                                      const std::string& strLabel, std::optional<sys::StoreWireWriter>& answer,
                                      std::string& strWhy) {
  answer.reset();
  switch (uType) {
    case sys::kStoreMsg_WorkshopEnumerate: {
      const uint64_t uCall = in.U64();
      const uint32_t uStart = in.U32();
      if (!in.Done()) break;
      answer = Enumerate(uCall, uUser, uStart, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopDetails: {
      const uint64_t uCall = in.U64();
      const uint64_t uItem = in.U64();
      if (!in.Done()) break;
      answer = Details(uCall, uItem);
      return true;
    }
    case sys::kStoreMsg_WorkshopRead: {
      const uint64_t uCall = in.U64();
      const uint64_t uHandle = in.U64();
      const uint32_t uOffset = in.U32();
      if (!in.Done()) break;
      answer = Part(uCall, uHandle, uOffset, strLabel);
      return true;
    }
    case sys::kStoreMsg_WorkshopUnsubscribe:
    case sys::kStoreMsg_WorkshopSubscribe: {
      const bool bSubscribe = uType == sys::kStoreMsg_WorkshopSubscribe;
      uint64_t uFor = bSubscribe ? in.U64() : 0;
      const uint64_t uItem = in.U64();
      if (!in.Done() || uItem == 0 || m_strFolder.empty()) break;
      if (uFor == 0) uFor = uUser;
      std::vector<uint64_t> items;
      if (!ReadSubscriptions(uFor, items)) return true;  // logged; the file is left as it is
      const auto it = std::find(items.begin(), items.end(), uItem);
      if (bSubscribe == (it != items.end())) return true;  // nothing to change
      if (bSubscribe) {
        if (items.size() >= sys::kStoreWorkshopSubscriptionsMax) {
          strWhy = "workshop subscription over the limit";
          return false;
        }
        items.push_back(uItem);
      } else {
        items.erase(it);
      }
      if (WriteSubscriptions(uFor, items))
        m_Log("workshop: " + strLabel + (bSubscribe ? " subscribed " : " unsubscribed ") + std::to_string(uFor) +
              (bSubscribe ? " to item " : " from item ") + std::to_string(uItem));
      return true;
    }
    default: break;
  }
  strWhy = "workshop request";
  return false;
}

}  // namespace tools
