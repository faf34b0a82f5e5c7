// The engine service that owns every collision mask of the game. It cuts
// them from the one-bit picture made from the graphical resource "Masks":
// id 1 is the landscape, 2..4 fixed cuts, 5..32 named boxes whose corners
// come from the game options ("CollisionMasks.<name>.TopLeft" ...).
//
// Start-up runs in stages over its updates. The picture is read and the
// table built in the logical update (stage 2), so that a run without
// rendering gets its masks on the same logic tick as a drawn one; the
// graphical update only moves the stages on. The picture comes from the
// installed loader; without one only the landscape mask exists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/BitmapImage.h"
#include "game/world/CollisionMask.h"
#include "qeb/xapp/Service.h"

class XImage;

inline constexpr GUID CLSID_CollisionMasks = {
    0x3EA700F8, 0x8876, 0x44D6, {0x99, 0xF0, 0xEB, 0x00, 0x9E, 0x56, 0x0F, 0x4A}};

enum CollisionMaskId : int32_t {
  CollisionMask_None = 0,
  CollisionMask_Landscape = 1,
  CollisionMask_SmallBox = 2,
  CollisionMask_Zarn = 3,
  CollisionMask_WideBox = 4,
  CollisionMask_Max = 32,
};

class CollisionMasks : public Service {
  QEB_DECLARE_CLASS_RECORD(CollisionMasks, XServiceClass)

 public:
  static constexpr int32_t kMaskCount = 33;
  // The picture "Masks": its 32-bit pixels, bottom row first.
  struct Picture {
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    std::vector<uint32_t> pixels;
  };
  using PictureLoader = bool (*)(Picture& out);
  static void SetPictureLoader(PictureLoader pfnLoader);
  static bool HasPictureLoader();
  // The program's loader: the pixels of an instance of the sprite-set
  // resource "Masks" (its picture is decoded when the bundles are built).
  // False, with a report, when the resource cannot be made or holds no
  // 32-bit picture.
  static constexpr const char* kPictureResource = "Masks";
  static bool LoadPictureFromResources(Picture& out);
  // An A8R8G8B8 image's pixels as the picture (false for another format or
  // no pixels).
  static bool PictureFromImage(const XImage* pImage, Picture& out);

  CollisionMasks();
  ~CollisionMasks() override;
  static CollisionMasks* GetInstance();
  static CollisionMasks* PeekInstance() { return c_pTheInstance; }

  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 3; }

  // Null for id 0, for ids whose mask could not be made, and (reported) for
  // ids outside 0..32.
  CollisionMask* GetMask(int32_t iId) const;
  // The same, inline for scans over many entities (a bad id goes the
  // reporting way).
  CollisionMask* GetMaskInline(int32_t iId) const {
    return static_cast<uint32_t>(iId) < static_cast<uint32_t>(kMaskCount) ? m_Masks[iId].get() : GetMask(iId);
  }
  int32_t GetStage() const { return m_Stage; }
  const BitmapImage1* GetZarnMask() const { return m_pZarnMask.get(); }

  // Builds the one-bit picture from a loaded picture (stored row r is row
  // height - 1 - r; a pixel is set when its value is not 0). Refuses
  // (reports) sizes outside 1..BitmapImage::kMaxEdge or too few pixels.
  static std::unique_ptr<BitmapImage1> MakeOneBitPicture(const Picture& picture);
  // Builds the table from the one-bit picture (null: the landscape only).
  void BuildMasks(std::unique_ptr<BitmapImage1> pPicture);
  // The names of ids 5..32, in id order.
  static const char* GetMaskName(int32_t iId);

 private:
  void LoadPicture();

  std::unique_ptr<CollisionMask> m_Masks[kMaskCount];
  int32_t m_Stage = 0;
  std::unique_ptr<BitmapImage1> m_pZarnMask;
  std::unique_ptr<BitmapImage1> m_pLoaded;
  static inline CollisionMasks* c_pTheInstance = nullptr;
};
