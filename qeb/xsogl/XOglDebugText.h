// XOglDebugText: the render manager's debug text overlay. Text is collected
// into a byte buffer during the frame (free lines, and lines at given screen
// positions) and, when the render manager flushes it at the end of the
// frame, laid out into a screen-text geometry that a shape named
// "Debug Text" draws with a 16 x 16-pixel-cell texture font.
//
// Buffer format: plain characters; a line ends at a line feed or a NUL. A
// positioned block is the bytes 00 40 40, then x and y (two 32-bit floats,
// native byte order), then its text; the bytes 00 40 3A end the block.
// Any other byte after 0x40 has no meaning and stays in the text.
//
// One lock guards the buffers of every overlay, so that writers on other
// threads and the layout never overlap; a block holds it from BeginBlock to
// EndBlock.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XContainer;
class XDrawAction;
class IXMemoryMappedStream;
class XPsShape;
class XScreenText;
class XTexFont;
class IXSequentialStream;
class XOglDebugTextStream;

class XOglDebugText {
 public:
  // A font image is cut into cells of this many pixels each way.
  static constexpr uint32_t kCellPixels = 16;
  static constexpr uint32_t kDefaultLineHeight = 12;
  // The buffer's first capacity, and the longest text one Printf appends.
  static constexpr uint32_t kInitialCapacity = 2048;
  static constexpr uint32_t kPrintfBufferSize = 1024;

  XOglDebugText();
  ~XOglDebugText();
  XOglDebugText(const XOglDebugText&) = delete;
  XOglDebugText& operator=(const XOglDebugText&) = delete;

  // Makes the shape, its screen text and its texture font from the font
  // image the resource manager holds under the name. Without the image
  // nothing is made (E_FAIL) and Flush draws nothing.
  HRESULT Build(const char* pszFontImage);

  void SetPosition(float x, float y);
  void SetScale(float fScale) { m_fScale = fScale; }
  void SetLineHeight(uint32_t uHeight) { m_uLineHeight = uHeight; }
  // A positioned block: BeginBlock takes the lock and writes the block's
  // start, EndBlock writes its end and gives the lock back.
  void BeginBlock(float x, float y);
  void EndBlock();
  // Appends formatted text (cut at 1023 characters).
  void Printf(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  // Appends bytes as they are (the writer's path).
  void Write(const void* pData, uint32_t uLength);
  // With a shape: lays the text out and applies the draw action to the
  // shape. The buffer is empty afterwards.
  HRESULT Flush(XDrawAction* pDrawAction);
  // Empties the screen text and the buffer.
  void Clear();

  // The stream the writer of CreateTextOverlay writes through: it appends
  // to the buffer under the lock.
  IXSequentialStream* GetStream() const;

  XPsShape* GetShape() const { return m_pShape; }
  XScreenText* GetScreenText() const { return m_pText; }
  XTexFont* GetFont() const { return m_pFont; }
  uint32_t GetBufferedBytes() const;
  uint32_t GetFlushCount() const { return m_uFlushCount; }
  float GetScale() const { return m_fScale; }
  uint32_t GetLineHeight() const { return m_uLineHeight; }

 private:
  void Layout();
  void Append(const void* pData, uint32_t uLength);

  XPsShape* m_pShape = nullptr;     // counted
  XScreenText* m_pText = nullptr;   // counted
  XTexFont* m_pFont = nullptr;      // counted
  IXMemoryMappedStream* m_pBuffer = nullptr;  // counted
  XOglDebugTextStream* m_pWriterStream = nullptr;  // counted
  float m_fBaseX = 0.0f;
  float m_fBaseY = 0.0f;
  float m_fScale = 1.0f;
  uint32_t m_uLineHeight = kDefaultLineHeight;
  uint32_t m_uFlushCount = 1;
};
