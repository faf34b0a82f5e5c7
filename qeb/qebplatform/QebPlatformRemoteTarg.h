// RemoteTarg: the confab's view of one device. It owns the socket to the
// device, frames whole data pages onto the socket's ordered byte stream and
// takes them off again (a frame is a u32 length that counts itself, then
// the page as a platform stream object), and keeps the device's confab
// data, its rivals and the links it reports.
//
// Outside input is read only within its frame: a frame length below 5 or
// above the receive window, or a page that does not read back to exactly
// its frame, ends the remote with kResult_RemoteCorrupted. A page larger
// than the whole send window can never go out and is refused by Queue.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDataSizeImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebplatform/QebPlatformSocketTarg.h"
#include "qeb/xbase/XtsString.h"

namespace QebPlatform {

class RemoteTarg : public ObjectImpl {
 public:
  static constexpr uint32_t kFrameHeader = 4;

  struct Rival {
    uint64_t uCode = 0;
    uint64_t uClanCode = 0;
    XtsString Name;
    XtsString RealName;
    bool bIsRealName = false;
    XtsString ClanName;
    ImplPtr<DataPageImpl> GamerData;
  };

  RemoteTarg(DataDictImpl* pDict, SocketTarg* pSocket);
  ~RemoteTarg() override = default;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Remote; }

  // Appends the page to the upload queue; false (reported, nothing queued)
  // for a page whose frame is larger than the whole send window.
  bool Queue(DataPageImpl* pPage);
  void Update();
  // The next whole page off the socket, or an empty out page.
  void Download(ImplPtr<DataPageImpl>& out);
  void SetResult(Result result, int32_t iExtra);
  void SetConfabData(DataPageImpl* pPage);

  Result GetResult() const { return m_Result; }
  int32_t GetExtra() const { return m_iExtra; }
  DataPageImpl* GetConfabData() const { return m_ConfabData.Get(); }
  bool IsSynced() const { return m_bSynced; }
  void SetSynced(bool bSynced) { m_bSynced = bSynced; }
  bool IsInvited() const { return m_bInvited; }
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_Queue.size()); }

  uint32_t GetRivalCount() const { return static_cast<uint32_t>(m_Rivals.size()); }
  uint64_t GetRivalCode(uint32_t i) const { return i < m_Rivals.size() ? m_Rivals[i].uCode : 0; }
  uint64_t GetRivalClanCode(uint32_t i) const { return i < m_Rivals.size() ? m_Rivals[i].uClanCode : 0; }
  const char* GetRivalName(uint32_t i) const;
  const char* GetRivalRealName(uint32_t i) const;
  bool GetRivalIsRealName(uint32_t i) const { return i < m_Rivals.size() && m_Rivals[i].bIsRealName; }
  const char* GetRivalClanName(uint32_t i) const;
  DataPageImpl* GetRivalGamerData(uint32_t i) const {
    return i < m_Rivals.size() ? m_Rivals[i].GamerData.Get() : nullptr;
  }

  void AddLink(uint64_t uDevice);
  void RemoveLink(uint64_t uDevice);
  bool HasLink(uint64_t uDevice) const;

  SocketTarg* GetSocket() const { return m_Socket.Get(); }
  uint64_t GetThatDeviceCode() const { return m_Socket ? m_Socket->GetThatDeviceCode() : 0; }
  uint64_t GetThisDeviceCode() const { return m_Socket ? m_Socket->GetThisDeviceCode() : 0; }
  uint64_t GetConfabCode() const { return m_Socket ? m_Socket->GetConfabCode() : 0; }
  uint64_t GetThisSocketCode() const { return m_Socket ? m_Socket->GetThisSocketCode() : 0; }
  uint64_t GetThatSocketCode() const { return m_Socket ? m_Socket->GetThatSocketCode() : 0; }
  // With pages queued, used is the capacity plus their serialised size.
  void GetSendUsage(uint32_t* puUsed, uint32_t* puCapacity);

 private:
  bool Upload(DataPageImpl* pPage);
  uint32_t FrameSize(DataPageImpl* pPage);

  ImplPtr<DataDictImpl> m_pDict;
  ImplPtr<DataBuffImpl> m_pPageStream;
  ImplPtr<DataSizeImpl> m_pSizeStream;
  ImplPtr<SocketTarg> m_Socket;
  Result m_Result;
  int32_t m_iExtra = 0;
  ImplPtr<DataPageImpl> m_ConfabData;
  std::vector<Rival> m_Rivals;
  std::vector<ImplPtr<DataPageImpl>> m_Queue;
  std::vector<uint64_t> m_Links;
  bool m_bSynced = false;
  bool m_bInvited = false;
};

}  // namespace QebPlatform
