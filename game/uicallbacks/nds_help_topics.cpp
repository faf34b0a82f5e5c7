/*
 * Fills a query with how-to-play data taken from HowToPlayTopics. The list primer hands out one id
 * per topic; the title, picture and text primers take such an id back as their context and turn it
 * into a topic number through TopicOf, so the plus one in the list and the minus one in TopicOf
 * must change together. Nothing is remembered here between calls.
 */
#include "game/uicallbacks/nds_help_topics.h"

#include <algorithm>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/HowToPlayTopics.h"

namespace NDSInterface_help_topics {

namespace {

constexpr uint16_t kContext_HelpTopic = 13033;

// The topic (from 0) of a topic context, or -1 for any other context; the
// value id is the context.
int32_t TopicOf(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  // Index 0 is refused because the list numbers its ids from 1: (13033, 3) gives topic 2, while
  // (13033, 0) gives -1 just like a foreign type.
  if (context.GetType() != kContext_HelpTopic || context.GetIndex() == 0) return -1;
  return context.GetIndex() - 1;
}

}  // namespace

// The topics, (13033, i + 1) each; none while the data is not loaded.
int NDSPRIMER_HelpTopicList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  // The cap keeps i + 1 within 16 bits. Without it a very large count would wrap the cast round to
  // 0, the index TopicOf refuses.
  const uint32_t uTopics = std::min<uint32_t>(HowToPlayTopics::GetTopicCount(), 0xFFFEu);
  pList->Allocate(static_cast<int32_t>(uTopics));
  for (uint32_t i = 0; i < uTopics; ++i) pList->Add(XID(kContext_HelpTopic, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

int NDSPRIMER_HelpTopicTitle(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTopic = TopicOf(pQuery);
  if (iTopic < 0) return 0;
  pQuery->m_TitleToken = HowToPlayTopics::GetTopicTitle(static_cast<uint32_t>(iTopic)).c_str();
  return 1;
}

// The topic's picture when it names a UI texture, else the blank one.
int NDSPRIMER_HelpTopicPicture(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTopic = TopicOf(pQuery);
  if (iTopic < 0) return 0;
  const std::string strImage = HowToPlayTopics::GetTopicImage(static_cast<uint32_t>(iTopic));
  // A missing resource system, an empty image name and a failed lookup all end in a null pPicture,
  // so the primer still answers 1 with the blank texture.
  cRM_System* pResources = cRM_System::GetInstance();
  const cRM_Resource* pPicture =
      pResources != nullptr && !strImage.empty() ? pResources->FindResource(strImage.c_str(), cRM_System::kTypeTexture)
                                                 : nullptr;
  if (pPicture != nullptr)
    pQuery->SetTexture(pPicture->GetID());
  else
    pQuery->SetBlankTexture();
  return 1;
}

int NDSPRIMER_HelpTopicText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const int32_t iTopic = TopicOf(pQuery);
  if (iTopic < 0) return 0;
  pQuery->m_TitleToken = HowToPlayTopics::GetTopicText(static_cast<uint32_t>(iTopic)).c_str();
  return 1;
}

const NDS_PrimerRow kPrimers[4] = {
    {&NDSPRIMER_HelpTopicList, kFieldHelpTopicList},
    {&NDSPRIMER_HelpTopicTitle, kFieldHelpTopicTitle},
    {&NDSPRIMER_HelpTopicPicture, kFieldHelpTopicPicture},
    {&NDSPRIMER_HelpTopicText, kFieldHelpTopicText},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_help_topics
