// Gui::IconItemImpl: a leaf item that shows one sprite image, tinted, at
// the item's size times its scale.
//
// The sprite instance is made by the first Prepare after construction or a
// rebuild, in the current drawing mode's layers (an empty image name shows
// "WhiteSquare"); a failed creation is reported and tried again at the
// next Prepare. An image handed over before the instance exists waits and
// is applied by the next Submit that has one; with an instance it is shown
// at once. The pixels go into the instance's own copy of its texture
// image, never into the image other icons of the resource share.
//
// Description, after the common header: image name (length, bytes), scale
// x and y (floats), mode (32 bits), colour bytes A, R, G, B. The icon's
// prompt becomes its image name; it stays shown only when the description
// asked for a prompt and gave one.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiColour.h"
#include "game/gui/GuiPoint.h"
#include "game/gui/GuiText.h"
#include "qeb/xbase/QebPtr.h"

class XImage;
class XResourceInstance;

namespace Gui {

class IconItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(IconItemImpl, BaseItemImpl)

 public:
  explicit IconItemImpl(Data* pReader);
  ~IconItemImpl() override;
  static BaseItemImpl* Factory(Data* pReader);

  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void ReleaseResources() override;

  // Each stores the value and asks for a rebuild: the change shows after
  // the next Prepare.
  void SetImageName(const Text& name);
  void SetColour(const Colour& colour);
  void SetMode(uint32_t uMode);
  void SetImageNameAndMode(const Text& name, uint32_t uMode);
  Text GetImageName() const { return m_ImageName; }
  Colour GetColour() const { return m_Colour; }
  uint32_t GetMode() const { return m_Mode; }
  Point GetScale() const { return m_Scale; }
  // Shows the image's pixels: the instance takes them at the next Submit
  // that has one. A second image before then is reported and replaces the
  // first.
  void SetImage(XImage* pImageIn);
  XImage* GetPendingImage() const { return m_pImageToSet.Get(); }
  XResourceInstance* GetInstance() const { return m_pInstance.Get(); }

 private:
  // Copies the image's pixels, size and format into the sprite's own
  // texture image; false (said) when the sprite has none.
  bool ApplyImage(const XImage* pSource);

  uint32_t m_Mode = 0;
  Point m_Scale = Point(1.0f, 1.0f);
  Text m_ImageName;
  QebPtr<XResourceInstance> m_pInstance;
  Colour m_Colour;
  QebPtr<XImage> m_pImageToSet;
};

class IconItem : public ItemHandle<IconItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  void SetImageName(const Text& name) {
    if (Get()) Get()->SetImageName(name);
  }
  void SetColour(const Colour& colour) {
    if (Get()) Get()->SetColour(colour);
  }
  void SetMode(uint32_t uMode) {
    if (Get()) Get()->SetMode(uMode);
  }
  void SetImageNameAndMode(const Text& name, uint32_t uMode) {
    if (Get()) Get()->SetImageNameAndMode(name, uMode);
  }
  Text GetImageName() const { return Get() ? Get()->GetImageName() : Text(); }
  Colour GetColour() const { return Get() ? Get()->GetColour() : Colour(); }
  uint32_t GetMode() const { return Get() ? Get()->GetMode() : 0u; }
  void SetImage(XImage* pImage) {
    if (Get()) Get()->SetImage(pImage);
  }
};

}  // namespace Gui
