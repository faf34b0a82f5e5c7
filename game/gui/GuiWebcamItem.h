// Gui::WebcamItemImpl: the "GuiWebcam" root that shows a camera picture.
// Least form: an item that shows nothing (no camera is read).
#pragma once

#include "game/gui/GuiBaseItem.h"

namespace Gui {

class WebcamItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(WebcamItemImpl, BaseItemImpl)

 public:
  explicit WebcamItemImpl(Data* pReader) : BaseItemImpl(pReader) {}
};

}  // namespace Gui
