/*
 * Ties a screen's logic to its GUI item: CreateScreen makes the item hidden and registers this
 * object as its user data, and the static ItemEventHandler finds the way back from item to object.
 * The created event brings the GUI user, which the reports later translate into a gamer code.
 * OnScreenOpened has to run before LogTimeOnScreen, which measures from the time it stores.
 * OnScreenClosed detaches the item before asking for its end.
 */
#include "game/frontend/FeBaseScreenHandler.h"

#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiListItem.h"
#include "game/input/UserMan.h"
#include "game/netplay/Platform.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xnet/IXAnalyticsManager.h"
#include "qeb/xbase/QebTimer.h"

namespace {

FeBaseScreenHandler::ClockMs g_pfnClock = nullptr;
FeBaseScreenHandler::AnalyticsSink g_pfnAnalyticsSink = nullptr;

// The clock and the sink are shared by all handlers; setting either back to null restores the
// system timer or the analytics manager.
uint64_t NowMs() { return g_pfnClock != nullptr ? g_pfnClock() : QebGetTimeMs(); }

// Gives the first active peep with this GUI user, or null; callers have to cope with a user who
// has no peep.
const UserMan::Peep* PeepOfGuiUser(int32_t iGuiUser) {
  for (PeepIndex uPeep = 0; uPeep < UserMan::kMaxPeeps; ++uPeep) {
    const UserMan::Peep* pPeep = UserMan::GetPeep(uPeep);
    if (pPeep != nullptr && UserMan::IsPeepActive(uPeep) && pPeep->m_GuiUser == iGuiUser) return pPeep;
  }
  return nullptr;
}

}  // namespace

void FeBaseScreenHandler::SetClock(ClockMs pfnClock) { g_pfnClock = pfnClock; }
void FeBaseScreenHandler::SetAnalyticsSink(AnalyticsSink pfnSink) { g_pfnAnalyticsSink = pfnSink; }

FeBaseScreenHandler::FeBaseScreenHandler(Gui::Hash Identifier, int32_t iGroup)
    : m_Identifier(Identifier), m_Group(iGroup) {}

FeBaseScreenHandler::~FeBaseScreenHandler() { m_menu.Release(); }

// A parent that is not a grid item gives a screen without a parent. The item keeps this object's
// address, so OnScreenClosed has to detach it before the object goes away.
Gui::Handle FeBaseScreenHandler::CreateScreen(const Gui::Handle& parent) {
  QEB_ASSERT(!m_menu.IsValid());
  Gui::GridItem grid(parent);
  if (grid.IsValid())
    m_menu = grid.CreateChild(m_Identifier, &FeBaseScreenHandler::ItemEventHandler, this);
  else
    m_menu.Create(m_Identifier, &FeBaseScreenHandler::ItemEventHandler, this);
  m_menu.SetFlags(0, Gui::kBaseFlag_Visible);
  return m_menu;
}

void FeBaseScreenHandler::OnScreenClosed() {
  // The handler is removed first, so events raised while the item dies no longer reach this
  // object. The handle is given up last, as both calls before it need it.
  m_menu.SetHandler(nullptr);
  m_menu.RequestKill();
  m_menu.Release();
}

void FeBaseScreenHandler::OnScreenOpened() { m_OpenedAt = NowMs(); }

const XString& FeBaseScreenHandler::GetName() const {
  if (m_Name.IsEmpty()) QebAssertFailed(__FILE__, __LINE__, "!m_Name.IsEmpty() && \"You need to set the name!\"");
  return m_Name;
}

bool FeBaseScreenHandler::ItemEventHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  auto* pHandler = pItem != nullptr ? static_cast<FeBaseScreenHandler*>(pItem->GetUserData()) : nullptr;
  if (pHandler == nullptr || pEvent == nullptr) return false;
  switch (pEvent->GetType()) {
    case FeScreenManager::kEvent_ScreenCreated: {
      auto* pUser = Gui::KindOf<Gui::UserEventImpl>(pEvent);
      // An event of another kind carries no user, and -1 stands for nobody. The user is stored
      // before OnScreenCreated, so an override can already rely on it.
      pHandler->m_GuiUser = pUser != nullptr ? pUser->GetUser() : -1;
      pHandler->OnScreenCreated();
      return true;
    }
    case Gui::kEvent_ItemReleased:
      pHandler->m_GuiUser = -1;
      return true;
    case FeScreenManager::kEvent_TransitionDone:
      return true;
    default:
      return false;
  }
}

void FeBaseScreenHandler::LogTimeOnScreen() {
  const XString& name = GetName();
  QebPtr<QebScript::Datum> pRecord(new QebScript::Datum());
  QebScript::InsertText(pRecord.Get(), "Name", "TimeOnScreen");
  QebScript::InsertText(pRecord.Get(), "Type", "Frontend");
  QebScript::InsertText(pRecord.Get(), "ScreenName", name.c_str() != nullptr ? name.c_str() : "");
  const uint64_t uNow = NowMs();
  // Whole seconds, rounded down: opened at 10000 and logged at 12900 gives 2. A clock that reads
  // earlier than the opening time gives 0 instead of a huge unsigned difference.
  const uint64_t uSeconds = uNow >= m_OpenedAt ? (uNow - m_OpenedAt) / 1000u : 0u;
  QebScript::InsertNumber(pRecord.Get(), "Time", static_cast<uint32_t>(uSeconds));
  QebScript::InsertNumber(pRecord.Get(), "Platform", static_cast<uint32_t>(1));
  // Stays 0 when the GUI user has no active peep; the record is sent all the same.
  uint64_t uGamerCode = 0;
  if (const UserMan::Peep* pPeep = PeepOfGuiUser(m_GuiUser)) uGamerCode = pPeep->m_Sibling.GetGamerCode();
  // A sink replaces the manager entirely. It gets a borrowed pointer, as pRecord drops its
  // reference when the method returns.
  if (g_pfnAnalyticsSink != nullptr) {
    g_pfnAnalyticsSink(uGamerCode, pRecord.Get());
    return;
  }
  // The manager takes over one reference; ours goes with pRecord.
  if (IXAnalyticsManager* pManager = QebHelp::GetAnalyticsManager(false)) {
    pRecord->AddRef();
    pManager->SendHit(uGamerCode, pRecord.Get());
  }
}

void FeBaseScreenHandler::SendGamerDocket(int32_t iUser, const char* pszFormName) {
  QebPlatform::Matron* pMatron = Platform::FindMatron();
  QebPlatform::Portal portal = Platform::GetPortal();
  const UserMan::Peep* pPeep = PeepOfGuiUser(iUser);
  // One test covers everything the docket needs, before anything is created; if a piece is
  // missing, nothing is sent and the caller is not told.
  if (pMatron == nullptr || pPeep == nullptr || !pPeep->m_Sibling.IsValid() || pszFormName == nullptr) return;
  QebPlatform::Docket docket = pMatron->CreateDocket(pszFormName);
  docket.SetUint64("GamerCode", pPeep->m_Sibling.GetGamerCode());
  static_cast<void>(portal.Send(docket));
}
