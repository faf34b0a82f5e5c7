/*
 * Keeps one entry per gamer with the achievements known for that gamer, and moves each item
 * between queued, refused and confirmed as answers arrive. Award and ReadAchievements fill the
 * entries; Update then sends what is due and applies finished answers. An entry has at most one
 * award request and one read request in flight, and a held gopher is what marks them. Names are
 * matched by their FieldKey hash throughout. Without a channel, awards are still recorded but
 * nothing is sent, and Start and Stop both discard the entries.
 */
#include "qeb/qebplatform/QebPlatformAchievementQueue.h"

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

namespace {

// The page of an answer object; null for anything else.
DataPageImpl* QueueAnswerPage(const Object& answer) {
  ObjectImpl* pObject = answer.GetImpl();
  return pObject != nullptr && pObject->IsKindOf(kClassId_DataPage) ? static_cast<DataPageImpl*>(pObject) : nullptr;
}

// The code of the answer's "AchievementName"; false without one.
bool QueueAnswerName(const Object& answer, XtsString& name) {
  const DataPageImpl* pPage = QueueAnswerPage(answer);
  if (pPage == nullptr) return false;
  const Result res = pPage->Get("AchievementName", name);
  QEB_ASSERT(res == kResult_Success && "Res == kResult_Success");
  return res == kResult_Success;
}

}  // namespace

AchievementQueue& AchievementQueue::Get() {
  static AchievementQueue s_Queue;
  return s_Queue;
}

void AchievementQueue::Start(AwardChannel* pChannel) {
  m_pChannel = pChannel;
  m_Entries.clear();
}

void AchievementQueue::Stop() {
  m_pChannel = nullptr;
  m_Entries.clear();
}

// Does nothing when the queue already runs on another channel, so a late call cannot stop its new
// owner.
void AchievementQueue::StopFor(const AwardChannel* pChannel) {
  if (IsStartedOn(pChannel)) Stop();
}

// The pointer goes into m_Entries and holds only until an entry is added or the list is cleared.
AchievementQueue::Entry* AchievementQueue::Find(uint64_t uGamerCode) {
  for (size_t i = m_Entries.size(); i-- != 0;)
    if (m_Entries[i].uGamerCode == uGamerCode) return &m_Entries[i];
  return nullptr;
}

const AchievementQueue::Entry* AchievementQueue::FindEntry(uint64_t uGamerCode) const {
  return const_cast<AchievementQueue*>(this)->Find(uGamerCode);
}

void AchievementQueue::Award(uint64_t uGamerCode, const char* pszName) {
  if (pszName == nullptr) return;
  const uint32_t uCode = FieldKey(pszName);
  Entry* pEntry = Find(uGamerCode);
  if (pEntry == nullptr) {
    Entry entry;
    entry.uGamerCode = uGamerCode;
    entry.items.push_back(Item{XtsString(pszName), uCode, kItem_Queued});
    entry.fNextSend = Now();
    m_Entries.push_back(std::move(entry));
    return;
  }
  for (size_t i = pEntry->items.size(); i-- != 0;)
    if (pEntry->items[i].uCode == uCode) return;
  pEntry->items.push_back(Item{XtsString(pszName), uCode, kItem_Queued});
  // Only an entry with no send due (0) is made due now. One waiting for a retry keeps its time,
  // and the new item joins that batch.
  if (pEntry->fNextSend == 0.0f) pEntry->fNextSend = Now();
}

// The state is not looked at, so a queued or refused achievement counts as had.
bool AchievementQueue::Has(uint64_t uGamerCode, const char* pszName) const {
  const Entry* pEntry = FindEntry(uGamerCode);
  if (pEntry == nullptr || pEntry->items.empty() || pszName == nullptr) return false;
  const uint32_t uCode = FieldKey(pszName);
  for (const Item& item : pEntry->items)
    if (item.uCode == uCode) return true;
  return false;
}

void AchievementQueue::ReadAchievements(uint64_t uGamerCode) {
  Entry* pEntry = Find(uGamerCode);
  if (pEntry == nullptr) {
    m_Entries.push_back(Entry{});
    pEntry = &m_Entries.back();
    pEntry->uGamerCode = uGamerCode;
  }
  // The entry is created even when no request can go out. While a read is in flight, further calls
  // send nothing.
  if (pEntry->read || m_pChannel == nullptr) return;
  ImplPtr<DataPageImpl> page = m_pChannel->CreateAwardPage("PortalReadAchievements");
  if (!page) return;
  page->MustSetUint64("GamerCode", uGamerCode);
  pEntry->read = m_pChannel->SendAwardPage(page);
}

void AchievementQueue::ResendAll() {
  // Every entry is due at once: a send time of 0 would mean that nothing is
  // due, and nothing would be sent until the gamer's next award.
  const float fNow = Now();
  for (Entry& entry : m_Entries) {
    for (Item& item : entry.items) item.iState = kItem_Queued;
    entry.fNextSend = fNow;
  }
}

// Sending comes first, so an entry whose answer is applied in this update is not sent again before
// the next one.
void AchievementQueue::Update() {
  SendStep();
  AwardAnswerStep();
  ReadAnswerStep();
}

void AchievementQueue::SendStep() {
  if (m_pChannel == nullptr) return;
  const float fNow = Now();
  for (Entry& entry : m_Entries) {
    // The comparison is strict: an entry made due at time 5.0 goes out only once the clock has
    // passed 5.0. An unanswered batch also holds back items added since.
    if (entry.award || entry.fNextSend == 0.0f || !(entry.fNextSend < fNow)) continue;
    ImplPtr<DataPageImpl> page = m_pChannel->CreateAwardPage("PortalAwardAchievements");
    if (!page) continue;
    page->MustSetUint64("GamerCode", entry.uGamerCode);
    DataVector list;
    for (Item& item : entry.items) {
      if (item.iState != kItem_Refused && item.iState != kItem_Queued) continue;
      // A refused item counts as queued again from here, even if its own page cannot be made.
      item.iState = kItem_Queued;
      ImplPtr<DataPageImpl> data = m_pChannel->CreateAwardPage("AchievementsDataItem");
      if (!data) continue;
      data->Set("AchievementName", item.name);
      list.Add(Object(data.Get()));
    }
    if (list.GetCount() == 0) continue;
    page->Set("AchievementsData", list);
    // If nothing could be sent, the gopher stays null and the send time is unchanged, so the next
    // update tries again.
    entry.award = m_pChannel->SendAwardPage(page);
  }
}

void AchievementQueue::AwardAnswerStep() {
  for (size_t e = m_Entries.size(); e-- != 0;) {
    Entry& entry = m_Entries[e];
    if (!entry.award || entry.award->GetResult() == kResult_Pending) continue;
    // The request has one result for the whole batch. It is applied only to items named in the
    // answers; the others stay queued and so cause a retry.
    const bool bConfirmed = entry.award->GetResult() == kResult_Success;
    for (const Object& answer : entry.award->GetAnswers()) {
      XtsString name;
      if (!QueueAnswerName(answer, name)) continue;
      const uint32_t uCode = FieldKey(name.GetText());
      for (Item& item : entry.items)
        if (item.uCode == uCode) {
          item.iState = bConfirmed ? kItem_Confirmed : kItem_Refused;
          break;
        }
    }
    bool bAllConfirmed = true;
    for (const Item& item : entry.items) bAllConfirmed = bAllConfirmed && item.iState == kItem_Confirmed;
    const uint32_t uDelay = m_pChannel ? m_pChannel->GetSwitchAwardRetryDelay() : 0;
    // The delay is in milliseconds and the clock in seconds: 1500 at time 10 gives 11.5. Once all
    // items are confirmed, 0 switches sending off until the next award or ResendAll.
    entry.fNextSend = bAllConfirmed ? 0.0f : Now() + static_cast<float>(uDelay) / 1000.0f;
    entry.award.Reset();
  }
}

void AchievementQueue::ReadAnswerStep() {
  for (Entry& entry : m_Entries) {
    if (!entry.read || entry.read->GetResult() == kResult_Pending) continue;
    if (entry.read->GetResult() == kResult_Success)
      for (const Object& answer : entry.read->GetAnswers()) {
        XtsString name;
        if (!QueueAnswerName(answer, name)) continue;
        const uint32_t uCode = FieldKey(name.GetText());
        size_t i = entry.items.size();
        while (i-- != 0 && entry.items[i].uCode != uCode) {
        }
        // When nothing matched, i has wrapped past zero to the largest size_t, so this test fails
        // and the name is added. With two items it runs 1, 0, then wraps.
        if (i < entry.items.size())
          entry.items[i].iState = kItem_Confirmed;
        else
          entry.items.push_back(Item{name, uCode, kItem_Confirmed});
      }
    // Released after a failed read too, which leaves the items as they were and lets
    // ReadAchievements ask again.
    entry.read.Reset();
  }
}

}  // namespace QebPlatform
