/*
 * Holds one gamer's awards and repeats a request for the unconfirmed ones until none is left, and
 * also converts two sets of type names to and from numbers. Award and ResendAll only change the
 * records and clear the send time; the traffic happens in Update. SendStep builds one request from
 * the unconfirmed awards, and CollectStep applies its result and sets the next send time. The held
 * request blocks another send until CollectStep releases it. The Awarder handle forwards to this
 * object and falls back to fixed answers when it is not valid.
 */
#include "qeb/qebplatform/QebPlatformAwarderImpl.h"

#include <iterator>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/xbase/StandardWrappers.h"

namespace QebPlatform {

namespace {

// A name's position is its number, so kBanType_NoAvatars is 2. Reordering or inserting names
// changes the numbers in both directions.
constexpr const char* kBanTypeNames[] = {"kBanType_NoTextChat",    "kBanType_NoVoiceChat",
                                         "kBanType_NoAvatars",     "kBanType_NoBuddyInvites",
                                         "kBanType_NoMatchInvites", "kBanType_TooYoung"};
constexpr const char* kInvolvedTypeNames[] = {"kInvolvedType_Active",
                                              "kInvolvedType_OnlineMenus",
                                              "kInvolvedType_OnlineMatch",
                                              "kInvolvedType_SinglePlayer_Match",
                                              "kInvolvedType_Secondary_User",
                                              "kInvolvedType_LoadingScreen",
                                              "kInvolvedType_ResultsScreen",
                                              "kInvolvedType_OnlineOptional",
                                              "kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers"};

// The array size is deduced from the table, so the search follows a table that grows. iNone must
// stay outside its indexes to be told apart from a match.
template <size_t N>
int32_t AwarderParseName(const char* const (&names)[N], const char* pszName, int32_t iNone) {
  if (pszName == nullptr) return iNone;
  for (size_t i = 0; i < N; ++i)
    if (QebStricmp(names[i], pszName) == 0) return static_cast<int32_t>(i);
  return iNone;
}

}  // namespace

const char* GetBanTypeName(int32_t iValue) {
  return iValue >= 0 && iValue < static_cast<int32_t>(std::size(kBanTypeNames)) ? kBanTypeNames[iValue]
                                                                                : "[Invalid BanTypeEnum]";
}

// The names fill 0 to 5, so 8 cannot be a match, and GetBanTypeName turns it into the invalid
// text.
int32_t ParseBanType(const char* pszName) { return AwarderParseName(kBanTypeNames, pszName, 8); }

const char* GetInvolvedTypeName(int32_t iValue) {
  return iValue >= 0 && iValue < static_cast<int32_t>(std::size(kInvolvedTypeNames)) ? kInvolvedTypeNames[iValue]
                                                                                     : "[Invalid InvolvedTypeEnum]";
}

// With nine names at 0 to 8, the no-match value 9 is the first number past the table.
int32_t ParseInvolvedType(const char* pszName) { return AwarderParseName(kInvolvedTypeNames, pszName, 9); }

AwarderImpl::AwarderImpl(AwardChannel* pChannel, uint64_t uGamerCode, const XString& gamerName)
    : m_pChannel(pChannel), m_uGamerCode(uGamerCode), m_GamerName(gamerName) {}

bool AwarderImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Awarder || ObjectImpl::IsKindOf(eClassId);
}

void AwarderImpl::Award(const char* pszName) {
  if (pszName == nullptr) return;
  const uint32_t uHash = FieldKey(pszName);
  for (const Record& award : m_Awards)
    if (award.uHash == uHash) return;
  m_Awards.insert(m_Awards.begin(), Record{XString(pszName), uHash, kAward_Pending});
  // Clearing the time also ends a running retry delay, so refused awards go out again together
  // with the new one. A request in flight still has to be answered first.
  m_fNextSend = 0.0f;
}

void AwarderImpl::Update() {
  SendStep();
  CollectStep();
}

void AwarderImpl::ResendAll() {
  for (Record& award : m_Awards) award.iState = kAward_Pending;
  m_fNextSend = 0.0f;
}

void AwarderImpl::SendStep() {
  if (m_Request || m_pChannel == nullptr) return;
  if (!(m_pChannel->GetAwardTime() > m_fNextSend)) return;
  // Nothing to send: no page is made (the request would be empty anyway).
  bool bAny = false;
  // Confirmed awards stay in the list to stop duplicates, so a list that is not empty does not
  // mean there is work.
  for (const Record& award : m_Awards) bAny = bAny || award.iState != kAward_Confirmed;
  if (!bAny) return;
  ImplPtr<DataPageImpl> page = m_pChannel->CreateAwardPage("PortalGivePlayerAwards");
  if (!page) return;
  page->MustSetUint64("GamerCode", m_uGamerCode);
  DataVector list;
  for (Record& award : m_Awards) {
    if (award.iState == kAward_Confirmed) continue;
    ImplPtr<DataPageImpl> item = m_pChannel->CreateAwardPage("AwardDataItem");
    if (!item) continue;
    item->Set("AwardName", XtsString(award.name));
    list.Add(Object(item.Get()));
    // Set only once the award is in the list; an award whose page could not be made keeps its
    // state for a later attempt.
    award.iState = kAward_Pending;
  }
  if (list.GetCount() == 0) return;
  page->Set("AwardsList", list);
  // A null result leaves m_Request empty and the send time unchanged, so the next update tries
  // again.
  m_Request = m_pChannel->SendAwardPage(page);
}

void AwarderImpl::CollectStep() {
  if (!m_Request || m_Request->GetResult() == kResult_Pending) return;
  // One outcome covers the whole request but reaches only the awards its answers name. An award
  // not named stays pending and is sent again after the delay.
  const int32_t iOutcome = m_Request->GetResult() == kResult_Success ? kAward_Confirmed : kAward_Refused;
  for (const Object& answer : m_Request->GetAnswers()) {
    ObjectImpl* pObject = answer.GetImpl();
    if (pObject == nullptr || !pObject->IsKindOf(kClassId_DataPage)) continue;
    XtsString name;
    if (static_cast<DataPageImpl*>(pObject)->Get("AwardName", name) != kResult_Success) continue;
    const uint32_t uHash = FieldKey(name.GetText());
    for (Record& award : m_Awards)
      if (award.uHash == uHash) {
        award.iState = iOutcome;
        break;
      }
  }
  // Refused awards go to the back; the others keep their order.
  for (bool bMoved = true; bMoved;) {
    bMoved = false;
    // Neighbours are swapped until a pass moves nothing: refused A, pending B, confirmed C becomes
    // B, C, A. Writing i + 1 < size keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < m_Awards.size(); ++i)
      if (m_Awards[i].iState == kAward_Refused && m_Awards[i + 1].iState != kAward_Refused) {
        std::swap(m_Awards[i], m_Awards[i + 1]);
        bMoved = true;
      }
  }
  bool bAllConfirmed = true;
  for (const Record& award : m_Awards) bAllConfirmed = bAllConfirmed && award.iState == kAward_Confirmed;
  // 0 remains when all are confirmed, and SendStep then stops at its check for unconfirmed awards.
  // Otherwise a delay of 2500 ms at time 10 gives 12.5.
  m_fNextSend = 0.0f;
  if (!bAllConfirmed && m_pChannel != nullptr)
    m_fNextSend = m_pChannel->GetAwardTime() + static_cast<float>(m_pChannel->GetConfigAwardRetryDelay()) / 1000.0f;
  // Released last, since the answers read above belong to the request. From here SendStep may send
  // again.
  m_Request.Reset();
}

void Awarder::Award(const char* pszName) {
  if (IsValid()) GetImpl()->Award(pszName);
}

uint64_t Awarder::GetGamerCode() const { return IsValid() ? GetImpl()->GetGamerCode() : 0; }

// Returned by value, so the name stays usable after the awarder is gone.
XString Awarder::GetName() const { return IsValid() ? GetImpl()->GetGamerName() : XString("[Invalid Awarder]"); }

void Awarder::ResendAll() {
  if (IsValid()) GetImpl()->ResendAll();
}

}  // namespace QebPlatform
