// The bake's colour target: 8192 x 4096 RGBA, 8 bits a channel, row 0 at
// the bottom (world y -2048), column 0 at world x -4096; one target pixel
// is one world unit. The baker draws texture nodes into it and reads it
// back whole.
//
// The land-state colours are always drawn here on the CPU, so a level bakes
// to the same land on every machine whatever its graphics driver (or none);
// a run that draws may have its layer pictures drawn by the GPU instead
// (FlushWith). Each pixel whose centre falls inside a draw's turned
// rectangle takes the texture's nearest texel. Two ways of combining a draw with the target:
//   - flat (the land-state colours): where the texel's alpha is not 0, each
//     channel becomes the larger of the target's and the draw colour's, so
//     the three renders of a division add up whatever their order;
//   - picture (a layer's picture): the texel tinted by the colour is laid
//     over the target by its alpha, and the target's alpha grows with it.
// The draws of one render are laid down by render priority, then sort key,
// then the order they were given in.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebZeroedBlock.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xsogl/XOglBakeDraw.h"

class WSRM_Texture;
class WS_SGNodeTexture;
struct WS_Rect;
struct WS_Colour;

class WS_BakeTarget {
 public:
  static constexpr int32_t kWidth = 8192;
  static constexpr int32_t kHeight = 4096;
  static constexpr size_t kBytes = static_cast<size_t>(kWidth) * kHeight * 4;

  enum Mode : uint32_t { kMode_Flat = 0, kMode_Picture = 1 };

  // A texture's picture: RGBA, 8 bits a channel, the top row first.
  struct Picture {
    uint32_t uWidth = 0;
    uint32_t uHeight = 0;
    std::vector<uint8_t> pixels;
  };
  // Reads the texture resource's file into the picture; false when it
  // cannot. The application installs it at start-up.
  using PictureReader = bool (*)(const WSRM_Texture& texture, Picture& rPicture);
  static void SetPictureReader(PictureReader pfnReader) { s_pfnReader = pfnReader; }
  static PictureReader GetPictureReader() { return s_pfnReader; }

  WS_BakeTarget() = default;
  WS_BakeTarget(const WS_BakeTarget&) = delete;
  WS_BakeTarget& operator=(const WS_BakeTarget&) = delete;

  // Allocates the target (once) and makes it transparent black. The first
  // allocation is zeroed by the system and touches no page; later clears
  // zero only the rows drawn since the last one (a prefab's land drawn at
  // the origin covers a few hundred of the 4096).
  void Clear();
  bool IsAllocated() const { return m_pPixels != nullptr; }
  // The picture of a texture, read once per bake and kept (null when it
  // cannot be read; reported once per texture).
  const Picture* GetPicture(const WSRM_Texture& texture);
  // The picture a texture node draws (null when it has none), the node
  // sized by it as a draw sizes it: without a graphics device its texture
  // takes the picture's size, and a node of another size takes the
  // texture's.
  const Picture* GetNodePicture(WS_SGNodeTexture& node);
  // Forgets the pictures read for this bake.
  void ForgetPictures() { m_Pictures.clear(); }

  // Queues one draw of the picture over the bounds placed by the world
  // matrix (its 2-D part), at the render priority and sort key.
  void Queue(const Picture& picture, const XMatrix4f& world, const WS_Rect& bounds, const WS_Colour& colour,
             Mode eMode, int32_t iPriority, float fSortKey);
  // Lays the queued draws down in order and empties the queue (a target
  // not yet allocated is allocated transparent black first).
  void Flush();
  // Lays them down with the drawer given instead: it draws the queue (in
  // the order Flush lays it down: GetQueuedQuad 0, 1, ...) and writes the
  // whole picture (kBytes, bottom row first) over the target; when it
  // answers false the CPU draws them. Empties the queue; true when the
  // drawer drew.
  using Drawer = std::function<bool(const WS_BakeTarget& target, uint8_t* pPixels)>;
  bool FlushWith(const Drawer& drawer);
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_Queue.size()); }
  // The placement of a queued draw as the target tests its pixels (see
  // XBakeQuad), its picture and its way of combining; false for a draw
  // that covers nothing. The GPU's picture draw takes the same quads.
  bool GetQueuedQuad(uint32_t uIndex, XBakeQuad& rQuad, const Picture** ppPicture, Mode* peMode) const;

  // The whole target as drawn (kBytes; null before it was allocated): the
  // bake reads it back from here.
  const uint8_t* GetPixels() const { return m_pPixels.get(); }

 private:
  struct Draw {
    const Picture* pPicture;
    float afMatrix[6];  // x' = a0 x + a2 y + a4, y' = a1 x + a3 y + a5
    float fLeft, fTop, fRight, fBottom;
    uint8_t auColour[4];
    Mode eMode;
    int32_t iPriority;
    float fSortKey;
    uint32_t uSequence;
  };
  void Rasterise(const Draw& draw);
  // By render priority, then sort key, then the order given.
  void SortQueue();
  static bool MakeQuad(const Draw& draw, XBakeQuad& rQuad);

  // Allocates the target transparent black when it has none yet (the
  // queue is kept); true when it did.
  bool Allocate();
  // Rows iFirst to iLast (inclusive) may hold something other than zero.
  void MarkRows(int32_t iFirst, int32_t iLast);

  static inline PictureReader s_pfnReader = nullptr;
  QebZeroedBlock<uint8_t> m_pPixels;
  // The rows drawn since the last clear; none when the first is past the last.
  int32_t m_iDirtyFirst = kHeight;
  int32_t m_iDirtyLast = -1;
  std::vector<Draw> m_Queue;
  // Keyed by the resource's id; an entry with no picture is one that could
  // not be read.
  std::map<uint32_t, std::unique_ptr<Picture>> m_Pictures;
};
