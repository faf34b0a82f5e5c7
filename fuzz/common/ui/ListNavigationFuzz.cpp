// Drives a list over a value store of random size with random navigation,
// pointer, scroll and refresh steps (a scroll bar attached), the refill
// naming any current entry, in the store or not: the window, the cursor
// and the current element stay in range, every pool row is a live item of
// the scene, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"

namespace {

// Feeds a list from a fill callback and treats the input bytes as a program of steps against it.
// Start registers FillTable once per process; each input then builds a fresh scene of template,
// list and scroll bar, sets their sizes from the first bytes and spends the rest on steps, with
// Check after each. The two globals carry the wanted size and current entry to FillTable, which
// receives only the query.
constexpr uint16_t kTableField = 40;
int32_t g_iElements = 0;
// The entry the fill names as current; -1 names none.
int32_t g_iCurrent = -1;

// Entry ids count from 1, so three elements give indices 1, 2 and 3. The current index is passed
// on unclamped, which lets the list meet entries outside the store.
int FillTable(cNDS_Query* pQuery) {
  if (!pQuery || !pQuery->m_pStore || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (g_iElements > 0 && !pList->Allocate(g_iElements)) return 0;
  for (int32_t i = 0; i < g_iElements; ++i) pList->Add(XID(13001, static_cast<uint16_t>(1 + i)));
  if (g_iCurrent != -1) pQuery->m_pStore->SetCurrentIndex(g_iCurrent);
  return pList->GetCount();
}

// The key is the packed id of the table field, and the list's m_FieldID must name the same field
// for this fill to serve it.
bool Register(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&FillTable, static_cast<int32_t>(XID(cNDS_System::kFieldType, kTableField).ToU32()),
                              0);
}

cVI2_2DSystem* Start() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  p2D->Initialise({}, {&Register}, false, nullptr, nullptr);
  if (cNDS_Field* pField = p2D->GetDataSystem().AddField(kTableField)) pField->m_bTable = 1;
  return p2D;
}

// Yields zeros once the bytes run out, so a step cut off in its operands still completes. It only
// borrows the input.
struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  int16_t Short() { return static_cast<int16_t>(Byte() | (Byte() << 8)); }
};

// With five elements the data index must lie in 0 to 4; with none it must be 0, and the current
// element is not checked. Comparing pointers catches a row whose slot in the scene is empty or
// holds another item.
void Check(const cVI2_2DList& list, const cVI2_2DScene& scene) {
  const int32_t n = list.GetNDSDataMaxElements();
  const int32_t iPool = static_cast<int32_t>(list.GetRows().size());
  if (list.GetCursorRow() < 0 || (iPool > 0 && list.GetCursorRow() > iPool - 1)) std::abort();
  if (list.GetNDSDataIndex() < 0 || list.GetNDSDataIndex() > (n > 0 ? n - 1 : 0)) std::abort();
  const int32_t iCurrent = list.GetCurrentElement();
  if (n > 0 && (iCurrent < 0 || iCurrent > n - 1)) std::abort();
  if (iPool > cVI2_2DList::kMaxRows) std::abort();
  for (const cVI2_2DP* pRow : list.GetRows())
    if (pRow && scene.GetItem(pRow->GetID().GetIndex()) != pRow) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  static cVI2_2DSystem* p2D = Start();
  Reader in{pData, uSize};
  g_iCurrent = -1;
  cVI2_2DScene scene;
  scene.Initialise(0);
  // The casts are unchecked, so each must match the type constant passed to CreateItem. The three
  // ids use separate indices, 2 to 4.
  auto* pTemplate =
      static_cast<cVI2_2DMenu*>(scene.CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 2).ToU32(), 0));
  auto* pList = static_cast<cVI2_2DList*>(scene.CreateItem(VI2UI_TYPE_LIST, XID(VI2UI_TYPE_LIST, 3).ToU32(), 0));
  auto* pBar =
      static_cast<cVI2_2DScrollBar*>(scene.CreateItem(VI2UI_TYPE_SCROLLBAR, XID(VI2UI_TYPE_SCROLLBAR, 4).ToU32(), 0));
  if (!pTemplate || !pList || !pBar) std::abort();
  // Template heights from a tenth of a pixel, lists up to 1,000 pixels.
  pTemplate->SetRect(0.0f, 0.0f, 100.0f, 0.1f + static_cast<float>(in.Byte()) * 0.5f);
  pList->SetRect(0.0f, 0.0f, 100.0f, static_cast<float>(in.Byte() * 4));
  pList->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  pList->m_TemplateID = pTemplate->GetID().ToU32();
  pList->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kTableField);
  pBar->SetRect(0.0f, 0.0f, 10.0f, static_cast<float>(in.Byte()));
  pBar->SetControlledItem(pList->GetID());
  while (in.n > 0) {
    // The whole byte picks the step while its top bit also serves as the pressed state: 3 is an
    // unpressed refill, and 135 (135 % 12 = 3) a pressed one.
    const uint8_t op = in.Byte();
    const bool bPressed = (op & 0x80) != 0;
    switch (op % 12) {
      case 0:
        pList->OnUp(bPressed, 0.0f);
        break;
      case 1:
        pList->OnDown(bPressed, 0.0f);
        break;
      case 2:
        pList->OnAccept(bPressed, 0);
        break;
      case 3:
        // Going through uint16_t keeps the remainder in 0 to 1999: -1 becomes 65535 and gives
        // 1535, where a signed remainder would stay negative.
        g_iElements = static_cast<uint16_t>(in.Short()) % 2000;
        // A pressed refill names a current entry, anywhere from before the
        // store's start to past its end.
        g_iCurrent = bPressed ? in.Short() : -1;
        pList->MarkDirty(cVI2_2DP::kDirtyData);
        pList->RefreshData();
        break;
      case 4: {
        float f = 0.0f;
        // Any bit pattern may result, so NaN and infinities reach the scroll offset too.
        uint32_t u = static_cast<uint32_t>(static_cast<uint16_t>(in.Short())) << 16 |
                     static_cast<uint16_t>(in.Short());
        std::memcpy(&f, &u, sizeof(f));
        pList->SetScrollOffset(f);
        break;
      }
      case 5:
        pList->ScrollRows(in.Short());
        break;
      case 6:
        pList->OnPointerMoved(0.0f, static_cast<float>(in.Short()));
        break;
      case 7:
        pList->OnWheel(static_cast<float>(static_cast<int8_t>(in.Byte())));
        break;
      case 8:
        pList->Render();
        pBar->Render();
        break;
      case 9:
        pList->StorePendingPosition();
        break;
      case 10:
        // The pressed states are opposite, so each step presses one action and releases the other.
        pList->OnScrollAction9(bPressed, 0.0f);
        pList->OnScrollAction10(!bPressed, 0.0f);
        break;
      default:
        pList->SetCursorRow(in.Short());
        break;
    }
    // Checking after each step stops the run at the one that broke a rule, before a later step can
    // hide it.
    Check(*pList, scene);
  }
  static_cast<void>(p2D);
  return 0;
}
