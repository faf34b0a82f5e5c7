// Gui::WebcamItemImpl: the "GuiWebcam" root that can show a camera feed.
// StartWebcam makes the engine's movie instance in the current drawing
// mode's layers, hands it to the movie service's webcam player (the
// application makes the service when it has none yet) and places it as a
// fixed 176 x 144 rectangle near the screen's top right. The movie service
// draws the feed, not the GUI: Submit draws nothing and gives the order
// back, but it is where each new camera frame is handed to the player.
//
// The camera is the machine's (sys/camera) unless a feed opener is
// installed. Without a camera the start logs one line saying why and the
// instance is made and shows nothing.
//
// Starting again while a feed is shown is reported and releases the held
// instance and feed first: neither is ever overwritten.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiPlacement.h"
#include "qeb/xbase/QebPtr.h"
#include "sys/camera/SysCameraFeed.h"

class XResourceInstance;
class XWebcamPlayer;

namespace Gui {

class WebcamItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(WebcamItemImpl, BaseItemImpl)

 public:
  static constexpr float kFeedWidth = 176.0f;
  static constexpr float kFeedHeight = 144.0f;

  // Opens a feed of that size, or answers null with the reason.
  using FeedOpener = std::unique_ptr<SysCameraFeed> (*)(int32_t iWidth, int32_t iHeight, std::string& rError);
  // Null: the machine's camera.
  static void SetFeedOpener(FeedOpener pfnOpener);

  explicit WebcamItemImpl(Data* pReader) : BaseItemImpl(pReader) {}
  ~WebcamItemImpl() override;

  Point GetSize() override { return BaseItemImpl::GetSize(); }
  void Prepare() override {}
  // The movie service draws the feed: the order comes back unchanged. A
  // frame the camera gave since the last call goes to the webcam player.
  int32_t Submit(int32_t iOrder, const Placement&) override;
  void ReleaseResources() override;

  void StartWebcam(int32_t iOrder, const Placement& placement);
  XResourceInstance* GetWebcamInstance() const { return m_WebcamInstance.Get(); }
  bool HasFeed() const { return static_cast<bool>(m_pFeed); }
  // Where the feed's rectangle goes for an item placement: the placement's
  // turn and scale, its translation replaced by the feed's corner.
  static Placement FeedPlacement(const Placement& placement);

 private:
  static XWebcamPlayer* FindPlayer();

  QebPtr<XResourceInstance> m_WebcamInstance;
  std::unique_ptr<SysCameraFeed> m_pFeed;
};

}  // namespace Gui
