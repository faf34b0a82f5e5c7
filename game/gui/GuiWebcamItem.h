// Gui::WebcamItemImpl: the "GuiWebcam" root that can show a camera feed.
// StartWebcam makes the engine's movie instance in the current drawing
// mode's layers, hands it to the movie service (made by the application
// when it has none yet) and places it as a fixed 176 x 144 rectangle near
// the screen's top right; the movie service draws the feed, not the GUI,
// so Submit draws nothing. Without a camera or a movie player the
// instance is made and shows nothing.
//
// Starting again while a feed is shown is reported and releases the held
// instance first: it is never overwritten.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiPlacement.h"
#include "qeb/xbase/QebPtr.h"

class XResourceInstance;

namespace Gui {

class WebcamItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(WebcamItemImpl, BaseItemImpl)

 public:
  static constexpr float kFeedWidth = 176.0f;
  static constexpr float kFeedHeight = 144.0f;

  explicit WebcamItemImpl(Data* pReader) : BaseItemImpl(pReader) {}
  ~WebcamItemImpl() override;

  Point GetSize() override { return BaseItemImpl::GetSize(); }
  void Prepare() override {}
  // The movie service draws the feed: the order comes back unchanged.
  int32_t Submit(int32_t iOrder, const Placement&) override { return iOrder; }
  void ReleaseResources() override;

  void StartWebcam(int32_t iOrder, const Placement& placement);
  XResourceInstance* GetWebcamInstance() const { return m_WebcamInstance.Get(); }
  // Where the feed's rectangle goes for an item placement: the placement's
  // turn and scale, its translation replaced by the feed's corner.
  static Placement FeedPlacement(const Placement& placement);

 private:
  QebPtr<XResourceInstance> m_WebcamInstance;
};

}  // namespace Gui
