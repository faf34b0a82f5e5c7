/*
 * Turns one picture into the table of collision masks that GetMask looks up by id. A loader
 * callback delivers 32-bit pixels, MakeOneBitPicture reduces them to set and unset pixels, and
 * BuildMasks cuts rectangles out of that picture, with corners taken from constants or from
 * GameOptions. The work is spread over stages kept in m_Stage, which the logical and graphical
 * updates advance in turn. Until the building stage has run, GetMask has nothing to hand out from
 * this code.
 */
#include "game/world/CollisionMasks.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/app/GameOptions.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/BitmapCollisionMask.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xs/XImage.h"
#include "qeb/xrm/XSpriteSetInstance.h"

static const QebClassInfo s_CollisionMasksInfo = {
    "CollisionMasks", 0, sizeof(CollisionMasks), &CLSID_CollisionMasks, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass CollisionMasks::c_class(&s_CollisionMasksInfo, &Service::c_class, &QebCreateTracked<CollisionMasks>,
                                      kCategoryService, nullptr);

namespace CollisionMasksLocal {

// Must be set before the logical update that finds stage 2: that update moves on to stage 3
// whether or not the picture could be loaded.
CollisionMasks::PictureLoader g_pfnLoader = nullptr;

// Ids 5..32 by name; made in the order of kBuildOrder.
const char* const kNames[] = {
    "TankTracksSide", "TankTracksMiddle", "TankBody",     "TankBodyHalf",     "Helicopter",         "Mech",
    "BBCarSide",      "BBCarMiddle",      "BBCarBody",    "StaticMachineGun", "StaticMortar",       "StaticFlameThrower",
    "StaticSniper",   "StaticDubstepGun", "WeaponCrate",  "UtilityCrate",     "HealthCrate",        "CogCrate",
    "VehicleCrate",   "OilBarrel",        "SmallGiblet",  "MediumGiblet",     "LargeGiblet",        "SentryGun",
    "Electromagnet",  "Target",           "TankMine",     "BunkerBuster",
};
// Offset between an id and its place in kNames: id 28 reads kNames[23], "SentryGun".
constexpr int32_t kFirstNamed = 5;
// Holds each id from 5 to 32 once, with 28 and 29 ahead of 25 to 27. Each mask takes the next
// serial number when it is constructed, so reordering this list changes the serials seen in
// reports.
constexpr int32_t kBuildOrder[] = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                   19, 20, 21, 22, 23, 24, 28, 29, 25, 26, 27, 30, 31, 32};

// A failed read is reported and gives (0, 0); the second clearing discards whatever the failed
// call may have written.
void ReadCorner(const std::string& key, float (&af)[2]) {
  af[0] = af[1] = 0.0f;
  if (GameOptions::GetVector2(key.c_str(), af) < 0) {
    QebAssertFailed("CollisionMasks", __LINE__, "((HRESULT)(res) >= 0)");
    af[0] = af[1] = 0.0f;
  }
}

}  // namespace CollisionMasksLocal

void CollisionMasks::SetPictureLoader(PictureLoader pfnLoader) { CollisionMasksLocal::g_pfnLoader = pfnLoader; }
bool CollisionMasks::HasPictureLoader() { return CollisionMasksLocal::g_pfnLoader != nullptr; }

// Returns true even for short data: a 4 by 4 image with 40 bytes yields 10 pixels while the size
// stays 4 by 4. Code that walks the picture by its size must therefore check against
// pixels.size().
bool CollisionMasks::PictureFromImage(const XImage* pImage, Picture& out) {
  const uint8_t* pData = pImage != nullptr ? pImage->GetData() : nullptr;
  if (pData == nullptr || pImage->m_Format != XImage::kImageFormat_A8R8G8B8) return false;
  // 32-bit pixels (A8R8G8B8), stored bottom row first, as the masks want
  // them; a level shorter than its size gives fewer pixels, which the
  // one-bit picture reports.
  const size_t uCount = std::min<size_t>(static_cast<size_t>(pImage->m_Width) * pImage->m_Height,
                                         pImage->GetDataSize() / 4);
  out.iWidth = pImage->m_Width;
  out.iHeight = pImage->m_Height;
  out.pixels.resize(uCount);
  // Assembling the value byte by byte, lowest first, gives the same result whatever the byte order
  // of the machine.
  for (size_t i = 0; i < uCount; ++i)
    out.pixels[i] = static_cast<uint32_t>(pData[4 * i]) | (static_cast<uint32_t>(pData[4 * i + 1]) << 8) |
                    (static_cast<uint32_t>(pData[4 * i + 2]) << 16) | (static_cast<uint32_t>(pData[4 * i + 3]) << 24);
  return true;
}

bool CollisionMasks::LoadPictureFromResources(Picture& out) {
  QebPtr<XSpriteSetInstance> pInstance;
  const HRESULT hRes = Rm::CreateInstance<XSpriteSetInstance>(kPictureResource, pInstance, nullptr, false);
  if (FAILED(hRes) || !pInstance) {
    QebPrintf("CollisionMasks: the graphical resource \"%s\" cannot be made (0x%08X)\n", kPictureResource,
              static_cast<uint32_t>(hRes));
    return false;
  }
  if (!PictureFromImage(pInstance->GetImage(), out)) {
    QebPrintf("CollisionMasks: the graphical resource \"%s\" holds no 32-bit picture\n", kPictureResource);
    return false;
  }
  return true;
}

CollisionMasks::CollisionMasks() {
  // After the report the newer object still takes over as the instance, which is why the
  // destructor clears the pointer only if it is its own.
  if (c_pTheInstance != nullptr) QebAssertFailed("CollisionMasks", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

CollisionMasks::~CollisionMasks() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

CollisionMasks* CollisionMasks::GetInstance() {
  if (c_pTheInstance == nullptr) QebAssertFailed("CollisionMasks", __LINE__, "CollisionMasks::GetInstance()");
  return c_pTheInstance;
}

// Ids below 5 have no name and give null. BuildMasks appends the result to a string unchecked, so
// kBuildOrder must stay within the named range.
const char* CollisionMasks::GetMaskName(int32_t iId) {
  if (iId < CollisionMasksLocal::kFirstNamed || iId > CollisionMask_Max) return nullptr;
  return CollisionMasksLocal::kNames[iId - CollisionMasksLocal::kFirstNamed];
}

// The table keeps ownership, and BuildMasks destroys the old masks, so a pointer from here must
// not be kept across a rebuild. A valid id whose mask has not been built gives null without a
// report.
CollisionMask* CollisionMasks::GetMask(int32_t iId) const {
  if (iId < 0 || iId >= kMaskCount) {
    QebAssertFailed("CollisionMasks", __LINE__, "0 && \"invalid collision mask id\"");
    return nullptr;
  }
  return m_Masks[iId].get();
}

// Stage 0 can be left by either update, 1 only by the graphical one and 2 only by this one.
// Loading and building thus happen in a single logical step.
float CollisionMasks::LogicalUpdate(float) {
  switch (m_Stage) {
    case 0:
      m_Stage = 1;
      break;
    case 2:
      LoadPicture();
      BuildMasks(std::move(m_pLoaded));
      m_Stage = 3;
      break;
    default:
      break;
  }
  return TaskMan::kLogicStep;
}

float CollisionMasks::GraphicalUpdate(float) {
  // Stage 1 only asks for the picture: it is read in the next logical
  // update, so that the masks do not depend on when frames are drawn.
  if (m_Stage == 0 || m_Stage == 1 || m_Stage == 3) ++m_Stage;
  return kUpdateNextFrame;
}

// A pixel counts as set if its 32-bit value is not zero, so opaque black (0xFF000000) is solid.
// Rows are flipped: with a height of 10, stored row 0 becomes y 9.
std::unique_ptr<BitmapImage1> CollisionMasks::MakeOneBitPicture(const Picture& picture) {
  const int32_t w = picture.iWidth, h = picture.iHeight;
  if (w <= 0 || h <= 0 || w > BitmapImage::kMaxEdge || h > BitmapImage::kMaxEdge) {
    QebAssertFailed("CollisionMasks", __LINE__, "0 && \"failed to create masks\"");
    return nullptr;
  }
  auto pPicture = std::make_unique<BitmapImage1>(w, h);
  const size_t uCount = picture.pixels.size();
  bool bShort = false;
  for (int32_t r = 0; r < h; ++r)
    for (int32_t x = 0; x < w; ++x) {
      const size_t uIndex = static_cast<size_t>(r) * static_cast<size_t>(w) + static_cast<size_t>(x);
      // Missing pixels are skipped and noted, giving one report after the loops instead of one per
      // pixel. As rows are stored from the bottom, they are missing from the top of the picture.
      if (uIndex >= uCount) {
        bShort = true;
        continue;
      }
      if (picture.pixels[uIndex] != 0) pPicture->SetPixel(x, h - 1 - r, 1);
    }
  if (bShort) QebAssertFailed("CollisionMasks", __LINE__, "uIndex<uCount");
  return pPicture;
}

// On failure m_pLoaded is left as it was, and BuildMasks copes with a null picture.
void CollisionMasks::LoadPicture() {
  Picture picture;
  if (CollisionMasksLocal::g_pfnLoader == nullptr || !CollisionMasksLocal::g_pfnLoader(picture)) {
    QebAssertFailed("CollisionMasks", __LINE__, "((HRESULT)(hRes) >= 0) && \"failed to create masks\"");
    return;
  }
  m_pLoaded = MakeOneBitPicture(picture);
}

void CollisionMasks::BuildMasks(std::unique_ptr<BitmapImage1> pPicture) {
  // The old masks go before the picture they were cut from is replaced.
  for (auto& p : m_Masks) p.reset();
  m_pZarnMask = std::move(pPicture);
  m_Masks[CollisionMask_Landscape] = std::make_unique<LandscapeCollisionMask>();
  if (!m_pZarnMask) {
    // Without the picture only the landscape can collide.
    QebAssertFailed("CollisionMasks", __LINE__, "m_pZarnMask && \"ZarnMask not initialised\"");
    return;
  }
  const BitmapImage1& pic = *m_pZarnMask;
  m_Masks[CollisionMask_Zarn] = std::make_unique<BitmapCollisionMask>(24, 18, 46, 54, 34, 38, pic);
  // The numbers are left, top, right, bottom and centre, as in the loop below. The centre need not
  // be the middle: here it is (96, 18), while the middle is (97, 19).
  m_Masks[CollisionMask_SmallBox] = std::make_unique<BoxCollisionMask>(90, 14, 104, 24, 96, 18, pic);
  m_Masks[CollisionMask_WideBox] = std::make_unique<BoxCollisionMask>(704, 18, 956, 20, 830, 19, pic);
  for (const int32_t iId : CollisionMasksLocal::kBuildOrder) {
    const std::string strBase = std::string("CollisionMasks.") + GetMaskName(iId);
    float tl[2], br[2];
    CollisionMasksLocal::ReadCorner(strBase + ".TopLeft", tl);
    CollisionMasksLocal::ReadCorner(strBase + ".BottomRight", br);
    // The middle is the default centre. Corners at x 10 and 21 give 15.5, which the cast below
    // truncates to 15.
    float centre[2] = {tl[0] + (br[0] - tl[0]) * 0.5f, tl[1] + (br[1] - tl[1]) * 0.5f};
    // The optional centre key leaves the middle in place when it is missing.
    GameOptions::GetVector2(("?" + strBase + ".Centre").c_str(), centre);
    m_Masks[iId] = std::make_unique<BoxCollisionMask>(
        static_cast<int32_t>(tl[0]), static_cast<int32_t>(tl[1]), static_cast<int32_t>(br[0]),
        static_cast<int32_t>(br[1]), static_cast<int32_t>(centre[0]), static_cast<int32_t>(centre[1]), pic);
  }
}
