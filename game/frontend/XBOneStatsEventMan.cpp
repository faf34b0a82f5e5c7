/*
 * Registers a singleton service that holds counters, indices and a small event buffer, which Reset
 * puts into their start state. Its update does no work and just returns the delay until the next
 * one.
 */
#include "game/frontend/XBOneStatsEventMan.h"

#include <cstring>

#include "game/tasktree/GameUnit.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_XBOneStatsEventManInfo = {"XBOneStatsEventMan", 0, sizeof(XBOneStatsEventMan),
                                                      &CLSID_XBOneStatsEventMan, &g_GameUnit, 0, 0, 0, nullptr,
                                                      nullptr};
XServiceClass XBOneStatsEventMan::c_class(&s_XBOneStatsEventManInfo, &Service::c_class,
                                          &QebCreateTracked<XBOneStatsEventMan>, kCategoryService, nullptr);

XBOneStatsEventMan::XBOneStatsEventMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) c_pTheInstance = this;
  Reset();
}

XBOneStatsEventMan::~XBOneStatsEventMan() {
  QEB_ASSERT(c_pTheInstance);
  // A surplus object was never registered, so its end must not clear the pointer to the first.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void XBOneStatsEventMan::Reset() {
  for (uint32_t& u : m_Counters) u = 0;
  m_pPending.reset();
  for (int32_t& i : m_Indices) i = -1;
  // Allocates a new block and frees the old one, so a pointer taken from GetEventBuffer does not
  // survive a Reset.
  m_pEventBuffer.reset(new uint8_t[kEventBufferSize]);
  std::memset(m_pEventBuffer.get(), 0, kEventBufferSize);
}

float XBOneStatsEventMan::LogicalUpdate(float) { return kLogicUpdateDelay; }
