/*
 * Exchanges pages with a remote device over a socket, each as a frame of a length followed by the
 * written page. Queue accepts outgoing pages, and Update writes as many as fit into the socket's
 * send window; Download takes at most one complete page from the receive window per call. Both
 * directions share m_pPageStream, which is reset onto the socket's memory for each use. SetResult
 * ends the exchange, after which Update and Download do nothing.
 */
#include "qeb/qebplatform/QebPlatformRemoteTarg.h"

#include <algorithm>
#include <cstring>

#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace QebPlatform {

namespace {

const char* TextOr(const XtsString& s, const char* pszEmpty) { return s.IsNull() ? pszEmpty : s.GetText(); }

}  // namespace

RemoteTarg::RemoteTarg(DataDictImpl* pDict, SocketTarg* pSocket)
    : m_pDict(pDict),
      m_pPageStream(new DataBuffImpl(pDict)),
      m_pSizeStream(new DataSizeImpl(pDict)),
      m_Socket(pSocket),
      m_Result(kResult_Pending) {}

bool RemoteTarg::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Remote || ObjectImpl::IsKindOf(eClassId);
}

// Measures a page by writing it to a stream that only counts. 0 means the page could not be
// written, since a real frame has at least its header.
uint32_t RemoteTarg::FrameSize(DataPageImpl* pPage) {
  m_pSizeStream->SetSize(0);
  if (!m_pSizeStream->WriteObject(pPage)) return 0;
  return kFrameHeader + m_pSizeStream->GetSize();
}

bool RemoteTarg::Queue(DataPageImpl* pPage) {
  if (!pPage) return false;
  uint32_t uUsed = 0, uCapacity = 0;
  if (m_Socket) m_Socket->GetSendUsage(&uUsed, &uCapacity);
  const uint32_t uFrame = FrameSize(pPage);
  // A frame larger than the whole window could never be sent and would block the pages behind it,
  // so it is refused now. Without a socket the capacity stays 0 and every page is refused.
  if (uFrame == 0 || uFrame > uCapacity) {
    QebPrintf("the remote %s refused a page of %u bytes (send window %u)\n", GetDebugName(), uFrame, uCapacity);
    return false;
  }
  m_Queue.emplace_back(pPage);
  return true;
}

bool RemoteTarg::Upload(DataPageImpl* pPage) {
  uint8_t *Head_1 = nullptr, *Stop_1 = nullptr, *Head_2 = nullptr, *Stop_2 = nullptr;
  m_Socket->GetSendFreeRegions(&Head_1, &Stop_1, &Head_2, &Stop_2);
  m_pPageStream->Reset(Head_1, Stop_1, Head_2, Stop_2);
  // The length is known only after the page is written, so its place is held with zeros and filled
  // in after the stream is rewound.
  const uint32_t uPlaceholder = 0;
  if (!m_pPageStream->Write(&uPlaceholder, sizeof(uPlaceholder)) || !m_pPageStream->WriteObject(pPage)) return false;
  const uint32_t uLength = m_pPageStream->GetSize();
  m_pPageStream->Reset(Head_1, Stop_1, Head_2, Stop_2);
  // Lowest byte first, on any machine: a length of 300 is sent as 44, 1, 0, 0.
  const uint8_t length[4] = {static_cast<uint8_t>(uLength), static_cast<uint8_t>(uLength >> 8),
                             static_cast<uint8_t>(uLength >> 16), static_cast<uint8_t>(uLength >> 24)};
  m_pPageStream->Write(length, sizeof(length));
  // Nothing counts as sent before this commit, so a page that did not fit leaves no partial frame
  // and can be tried again.
  m_Socket->SendCommit(uLength);
  return true;
}

void RemoteTarg::Update() {
  if (!m_Socket) return;
  if (m_Result != kResult_Pending && m_Result != kResult_Running) return;
  // Pages go out in queue order and the loop stops at the first that does not fit; a smaller one
  // behind it must not overtake.
  size_t uSent = 0;
  while (uSent < m_Queue.size() && Upload(m_Queue[uSent].Get())) ++uSent;
  m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(uSent));
  m_Socket->Update();
  if (m_Result == kResult_Pending && m_Socket->GetResult() == kResult_Running) m_Result = kResult_Running;
  // Read after the socket's update, so that an end of the connection ends the remote in the same
  // step.
  const Result socket = m_Socket->GetResult();
  if (socket != kResult_Pending && socket != kResult_Running) SetResult(socket, m_iExtra);
}

void RemoteTarg::Download(ImplPtr<DataPageImpl>& out) {
  out.Reset();
  if (!m_Socket || (m_Result != kResult_Pending && m_Result != kResult_Running)) return;
  uint8_t *Head_1 = nullptr, *Stop_1 = nullptr, *Head_2 = nullptr, *Stop_2 = nullptr;
  m_Socket->GetReceiveUsedRegions(&Head_1, &Stop_1, &Head_2, &Stop_2);
  // The readable bytes may lie in two pieces, so both are counted.
  const uint32_t uReadable = static_cast<uint32_t>((Stop_1 - Head_1) + (Stop_2 - Head_2));
  if (uReadable < kFrameHeader) return;
  m_pPageStream->Reset(Head_1, Stop_1, Head_2, Stop_2);
  uint8_t length[4];
  m_pPageStream->Read(length, sizeof(length));
  const uint32_t L = uint32_t{length[0]} | (uint32_t{length[1]} << 8) | (uint32_t{length[2]} << 16) |
                     (uint32_t{length[3]} << 24);
  uint32_t uUsed = 0, uCapacity = 0;
  m_Socket->GetReceiveUsage(&uUsed, &uCapacity);
  // A length with no page behind the header, or one beyond the receive window, can never become a
  // complete frame. Waiting for it would never end, so the stream is declared corrupted.
  if (L <= kFrameHeader || L > uCapacity) {
    SetResult(kResult_RemoteCorrupted, 0);
    return;
  }
  if (uReadable < L) return;  // not all here yet
  // The page is read within exactly its frame: the stream ends where the
  // frame does.
  uint8_t* pFrameEnd1 = Stop_1;
  uint8_t* pFrameEnd2 = Stop_2;
  const uint32_t uFirst = static_cast<uint32_t>(Stop_1 - Head_1);
  // With 60 bytes in the first piece, a frame of 50 ends inside it and the second piece becomes
  // empty; a frame of 100 takes 40 bytes of the second.
  if (L <= uFirst) {
    pFrameEnd1 = Head_1 + L;
    pFrameEnd2 = Head_2;
  } else {
    pFrameEnd2 = Head_2 + (L - uFirst);
  }
  m_pPageStream->Reset(Head_1, pFrameEnd1, Head_2, pFrameEnd2);
  m_pPageStream->Read(length, sizeof(length));
  ObjectImpl* pObject = nullptr;
  const bool bRead = m_pPageStream->ReadObject(pObject);
  // Holds the object through the checks, so a rejected one is released on return.
  ImplPtr<ObjectImpl> object = pObject;
  // The stream's size must equal the frame length: a page that ends early is as wrong as one of
  // another class.
  if (!bRead || !pObject || !pObject->IsKindOf(kClassId_DataPage) || m_pPageStream->GetSize() != L) {
    SetResult(kResult_RemoteCorrupted, 0);
    return;
  }
  // The bytes are given back to the socket only after the page has been read from them.
  m_Socket->ReceiveSkip(L);
  out = static_cast<DataPageImpl*>(pObject);
}

void RemoteTarg::SetResult(Result result, int32_t iExtra) {
  // The first final result stays; later calls change nothing.
  if (m_Result != kResult_Pending && m_Result != kResult_Running) return;
  m_Result = result;
  m_iExtra = iExtra;
  if (m_Socket) m_Socket->SetResult(result);
  if (result != kResult_Success) {
    const char* pszName = nullptr;
    GetResultInfo(result, nullptr, &pszName);
    QebPrintf("the remote %s failed with '%s' (ExtraInfo %d)\n", GetDebugName(), pszName ? pszName : "", iExtra);
  }
}

void RemoteTarg::SetConfabData(DataPageImpl* pPage) {
  QEB_ASSERT(m_ConfabData == nullptr);
  // The data is taken once. m_ConfabData is set at the very end and makes later calls return here.
  if (!pPage || m_ConfabData) return;
  uint64_t Code = 0;
  pPage->Get("DeviceCode", Code);
  QEB_ASSERT(Code == m_Socket->GetThatDeviceCode());
  if (!m_Socket || Code != m_Socket->GetThatDeviceCode()) return;
  Code = 0;
  pPage->Get("ConfabCode", Code);
  QEB_ASSERT(Code == m_Socket->GetConfabCode());
  bool bInvited = false;
  pPage->Get("Invited", bInvited);
  m_bInvited = bInvited;
  DataVector ConfabRivalList;
  pPage->Get("ConfabRivalList", ConfabRivalList);
  for (uint32_t i = 0; i < ConfabRivalList.GetCount(); ++i) {
    ObjectImpl* pElement = ConfabRivalList[i].GetImpl();
    QEB_ASSERT(pElement && pElement->IsKindOf(kClassId_DataPage));
    // A skipped element leaves no gap, so an index into m_Rivals can be lower than the place in
    // the page's list.
    if (!pElement || !pElement->IsKindOf(kClassId_DataPage)) continue;
    const auto* pRivalPage = static_cast<const DataPageImpl*>(pElement);
    Rival rival;
    Result Res = pRivalPage->Get("RivalCode", rival.uCode);
    QEB_ASSERT(Res == kResult_Success);
    Res = pRivalPage->Get("RivalName", rival.Name);
    QEB_ASSERT(Res == kResult_Success);
    Res = pRivalPage->Get("IsRealName", rival.bIsRealName);
    QEB_ASSERT(Res == kResult_Success);
    Res = pRivalPage->Get("RivalRealName", rival.RealName);
    QEB_ASSERT(Res == kResult_Success);
    Res = pRivalPage->Get("RivalClanCode", rival.uClanCode);
    QEB_ASSERT(Res == kResult_Success);
    Res = pRivalPage->Get("RivalClanName", rival.ClanName);
    QEB_ASSERT(Res == kResult_Success);
    Res = pRivalPage->GetPage("TargetGamerData", rival.GamerData);
    QEB_ASSERT(Res == kResult_Success);
    m_Rivals.push_back(std::move(rival));
  }
  m_ConfabData = pPage;
}

// An index out of range gives a single space, while a rival without a name gives an empty text, so
// the two can be told apart.
const char* RemoteTarg::GetRivalName(uint32_t i) const {
  return i < m_Rivals.size() ? TextOr(m_Rivals[i].Name, "") : " ";
}
const char* RemoteTarg::GetRivalRealName(uint32_t i) const {
  return i < m_Rivals.size() ? TextOr(m_Rivals[i].RealName, "") : " ";
}
const char* RemoteTarg::GetRivalClanName(uint32_t i) const {
  return i < m_Rivals.size() ? TextOr(m_Rivals[i].ClanName, "") : " ";
}

void RemoteTarg::AddLink(uint64_t uDevice) {
  if (!HasLink(uDevice)) m_Links.push_back(uDevice);
}

// Erasing one entry is enough, because AddLink never stores a device twice.
void RemoteTarg::RemoveLink(uint64_t uDevice) {
  const auto it = std::find(m_Links.begin(), m_Links.end(), uDevice);
  if (it != m_Links.end()) m_Links.erase(it);
}

bool RemoteTarg::HasLink(uint64_t uDevice) const {
  return std::find(m_Links.begin(), m_Links.end(), uDevice) != m_Links.end();
}

void RemoteTarg::GetSendUsage(uint32_t* puUsed, uint32_t* puCapacity) {
  *puUsed = *puCapacity = 0;
  if (m_Socket) m_Socket->GetSendUsage(puUsed, puCapacity);
  if (m_Queue.empty()) return;
  // With pages waiting, the used figure starts at the full capacity and adds each page without its
  // header: capacity 1000 and pages of 50 and 70 bytes give 1120. The sum has 64 bits and is
  // capped to fit the 32-bit result.
  uint64_t uBacklog = *puCapacity;
  for (const ImplPtr<DataPageImpl>& p : m_Queue) uBacklog += FrameSize(p.Get()) - kFrameHeader;
  *puUsed = static_cast<uint32_t>(std::min<uint64_t>(uBacklog, 0xFFFFFFFFu));
}

}  // namespace QebPlatform
