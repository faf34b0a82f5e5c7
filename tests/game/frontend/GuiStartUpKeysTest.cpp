// The GUI's type ids and name keys: each is the key of its exact name,
// hashed with h = 5381, h = h * 33 xor byte, the bytes taken as signed
// 8-bit values; a class is of its own kind and of each base's, of no other.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/frontend/FeBaseButton.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeProgressBar.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiIconItem.h"
#include "game/gui/GuiListItem.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiObject.h"
#include "game/gui/GuiTestItem.h"
#include "game/gui/GuiTextEditItem.h"
#include "game/gui/GuiTextItem.h"
#include "game/gui/GuiVideoItem.h"
#include "game/gui/GuiWebcamItem.h"

namespace {

// The hash written out on its own, byte by byte.
uint32_t ReferenceKey(const char* pszName) {
  // Kept apart from Gui::Hash on purpose: expected values made by Gui::Hash itself would agree
  // with it even if its arithmetic were wrong. An empty name skips the loop and gives the seed,
  // 5381. The name must be non-null and end in a zero byte.
  uint32_t h = 5381u;
  for (const char* p = pszName; *p; ++p) {
    // Whether plain char is signed depends on the platform, so the cast fixes the sign before the
    // byte is widened.
    const int8_t iByte = static_cast<int8_t>(*p);
    // Widening through int32_t copies the sign bit upwards, so 0xE9 enters as 0xFFFFFFE9 and flips
    // the upper 24 bits too. The product wraps modulo 2^32, which is well defined for uint32_t.
    // For "a": 5381 * 33 = 177573, and xor 97 gives 177604.
    h = (h * 33u) ^ static_cast<uint32_t>(static_cast<int32_t>(iByte));
  }
  return h;
}

}  // namespace

// A type id is only a number, so a misspelt class name would still compile and yield a plausible
// id. Each row ties the id to the spelled-out name; a new class needs a row of its own here.
TEST(GuiStartUpKeysTest, EachTypeIdIsTheKeyOfItsExactClassName) {
  const struct {
    const char* pszName;
    Gui::Hash typeId;
  } kTypes[] = {
      {"ObjectImpl", Gui::ObjectImpl::g_TypeId},
      {"BaseItemImpl", Gui::BaseItemImpl::g_TypeId},
      {"BaseEventImpl", Gui::BaseEventImpl::g_TypeId},
      {"UserEventImpl", Gui::UserEventImpl::g_TypeId},
      {"TreeItemImpl", Gui::TreeItemImpl::g_TypeId},
      {"TextItemImpl", Gui::TextItemImpl::g_TypeId},
      {"ListItemImpl", Gui::ListItemImpl::g_TypeId},
      {"GridItemImpl", Gui::GridItemImpl::g_TypeId},
      {"TestItemImpl", Gui::TestItemImpl::g_TypeId},
      {"WebcamItemImpl", Gui::WebcamItemImpl::g_TypeId},
      {"ItemEventImpl", Gui::ItemEventImpl::g_TypeId},
      {"PositionalEventImpl", Gui::PositionalEventImpl::g_TypeId},
      {"InputEventImpl", Gui::InputEventImpl::g_TypeId},
      {"IconItemImpl", Gui::IconItemImpl::g_TypeId},
      {"MeshItemImpl", Gui::MeshItemImpl::g_TypeId},
      {"FlowItemImpl", Gui::FlowItemImpl::g_TypeId},
      {"FormItemImpl", Gui::FormItemImpl::g_TypeId},
      {"VideoItemImpl", Gui::VideoItemImpl::g_TypeId},
      {"TextEditItemImpl", Gui::TextEditItemImpl::g_TypeId},
      {"FeProgressBarImpl", FeProgressBarImpl::g_TypeId},
      {"DataEventImpl", Gui::DataEventImpl::g_TypeId},
      {"FeBaseScreen", FeBaseScreen::g_TypeId},
      {"ChatEventImpl", Gui::ChatEventImpl::g_TypeId},
      {"FeBaseButtonImpl", FeBaseButtonImpl::g_TypeId},
      {"FeButtonItemImpl", FeButtonItemImpl::g_TypeId},
  };
  // The name is streamed because a failure would otherwise show two bare numbers.
  for (const auto& type : kTypes) EXPECT_EQ(type.typeId.Value(), ReferenceKey(type.pszName)) << type.pszName;
  // A byte above 0x7F enters sign-extended.
  EXPECT_EQ(Gui::Hash("Caf\xC3\xA9").Value(), ReferenceKey("Caf\xC3\xA9"));
  // The expected value is written out without ReferenceKey, so a sign mistake shared by both
  // functions would still show. Sign-extended, the result is 0xFFFD4A5A; zero-extended it would be
  // 0x2B55A.
  EXPECT_EQ(Gui::Hash("\xFF").Value(), (5381u * 33u) ^ 0xFFFFFFFFu);
}

// The true rows walk up each object's bases, and the false rows ask for classes outside that
// chain. The "textitemimpl" row shows that a name in the wrong case is a different kind.
TEST(GuiStartUpKeysTest, AnItemIsOfItsClassesKindAndOfEachBasesOnly) {
  Gui::TextItemImpl text(nullptr);
  FeProgressBarImpl bar(nullptr);
  FeBaseScreen screen(nullptr);
  FeButtonItemImpl button(nullptr);
  const struct {
    // Points at the local objects above and owns nothing.
    const Gui::ObjectImpl* pItem;
    Gui::Hash id;
    bool bKind;
  } kCases[] = {
      {&text, Gui::TextItemImpl::g_TypeId, true},      {&text, Gui::BaseItemImpl::g_TypeId, true},
      {&text, Gui::TreeItemImpl::g_TypeId, true},      {&text, Gui::ObjectImpl::g_TypeId, true},
      {&text, Gui::TextEditItemImpl::g_TypeId, false}, {&text, Gui::ListItemImpl::g_TypeId, false},
      {&text, Gui::BaseEventImpl::g_TypeId, false},    {&text, Gui::Hash("textitemimpl"), false},
      {&bar, FeProgressBarImpl::g_TypeId, true},       {&bar, Gui::GridItemImpl::g_TypeId, true},
      {&bar, Gui::ListItemImpl::g_TypeId, true},       {&bar, Gui::BaseItemImpl::g_TypeId, true},
      {&bar, Gui::ObjectImpl::g_TypeId, true},         {&bar, Gui::FormItemImpl::g_TypeId, false},
      {&bar, Gui::TextItemImpl::g_TypeId, false},
      {&screen, FeBaseScreen::g_TypeId, true},         {&screen, Gui::FormItemImpl::g_TypeId, true},
      {&screen, Gui::GridItemImpl::g_TypeId, true},    {&screen, FeBaseButtonImpl::g_TypeId, false},
      {&button, FeButtonItemImpl::g_TypeId, true},     {&button, FeBaseButtonImpl::g_TypeId, true},
      {&button, Gui::GridItemImpl::g_TypeId, true},    {&button, FeBaseScreen::g_TypeId, false},
      {&button, FeProgressBarImpl::g_TypeId, false},
  };
  // The call goes through the ObjectImpl pointer, so the answer has to come from the object's
  // actual class. A row keeps no name, so a failure prints the id's number.
  for (const auto& c : kCases) EXPECT_EQ(c.pItem->IsKindOf(c.id), c.bKind) << c.id.Value();
  // IsKindOf accepts bases as well; these four lines pin the one id an object reports as its own,
  // which must not be a base's.
  EXPECT_EQ(text.GetTypeId(), Gui::TextItemImpl::g_TypeId);
  EXPECT_EQ(bar.GetTypeId(), FeProgressBarImpl::g_TypeId);
  EXPECT_EQ(screen.GetTypeId(), FeBaseScreen::g_TypeId);
  EXPECT_EQ(button.GetTypeId(), FeButtonItemImpl::g_TypeId);
}

// A name that matches no key falls back to centre, as "left", "RIGHT" and the empty name show. The
// "Centre" row would therefore pass even with a wrong centre key, which is why the key is also
// checked directly below.
TEST(GuiStartUpKeysTest, AlignmentNamesMatchTheirKeysWithTheirCase) {
  using Text = Gui::TextItemImpl;
  using Edit = Gui::TextEditItemImpl;
  const struct {
    const char* pszName;
    int32_t iAlignment;
  } kCases[] = {
      {"Left", Text::kAlign_Left},   {"Right", Text::kAlign_Right},  {"Centre", Text::kAlign_Centre},
      {"left", Text::kAlign_Centre}, {"RIGHT", Text::kAlign_Centre}, {"", Text::kAlign_Centre},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Text::AlignmentOf(Gui::Hash(c.pszName)), c.iAlignment) << c.pszName;
    // The cast lets one table serve both classes, and so also requires their alignment values to
    // be numerically equal.
    EXPECT_EQ(static_cast<int32_t>(Edit::AlignmentOf(Gui::Hash(c.pszName))), c.iAlignment) << c.pszName;
  }
  // Both sides are bools: equal keys are expected for "Centre" and unequal ones for "Left" and
  // "Right". The std::string makes == compare characters rather than pointers.
  for (const char* pszName : {"Centre", "Left", "Right"}) {
    EXPECT_EQ(Text::g_CentreKey == Gui::Hash(pszName), std::string(pszName) == "Centre");
  }
  EXPECT_EQ(Text::g_CentreKey.Value(), ReferenceKey("Centre"));
  // Each class has its own centre key, and the two must stay equal for a name to mean the same in
  // both.
  EXPECT_EQ(Edit::g_CentreKey, Text::g_CentreKey);
  EXPECT_NE(Gui::Hash("centre"), Text::g_CentreKey);
  EXPECT_NE(Gui::Hash("centre"), Edit::g_CentreKey);
  EXPECT_EQ(FeProgressBarImpl::g_MeshKey.Value(), ReferenceKey("Mesh"));
  EXPECT_EQ(FeBaseScreen::g_IngameVideoKey.Value(), ReferenceKey("IngameVideo"));
  EXPECT_EQ(FeBaseScreen::g_BackKey.Value(), ReferenceKey("Back"));
  EXPECT_NE(FeBaseScreen::g_BackKey, FeButtonItemImpl::g_BackTarget);  // "Back" is not "BACK"
  EXPECT_EQ(FeProgressBarImpl::g_TextKey.Value(), ReferenceKey("Text"));
}
