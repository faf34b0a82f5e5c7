// Pictures of the editor's panes compared with their goldens under
// tests/editor/golden (a few pixels may differ a little); WE_RECORD_GOLDENS=1
// writes the pictures instead. Also the two nodes whose object pane is
// pictured: a texture and a random start with two chains.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "editor/WE_PropertiesView.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtProperty.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace wetest {

// The water's waves held at one moment while a session takes pictures: a
// session's frames follow its timed waits, so neither the wall clock nor
// the count of frames would put the waves in the same place every run.
inline uint32_t StillWavesClockMs() { return 1000; }
inline void HoldTheWaves() {
  if (XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager())
    pRenderManager->SetWaveClock(&StillWavesClockMs);
}

inline std::string GoldenPath(const char* pszName) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource ? pszSource : ".") + "/tests/editor/golden/" + pszName + ".png";
}

// The picture of the pane at a fixed size in a fixed style.
inline QImage Picture(QWidget& pane, QStyle* pStyle) {
  pane.setStyle(pStyle);
  pane.resize(360, 440);
  pane.show();
  QCoreApplication::processEvents();
  return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A pane in its dock made ready for its picture: in the style, its dock
// floating and sized so that the pane inside is the goldens' size.
inline void FloatForPicture(QDockWidget& dock, QWidget& pane, QStyle* pStyle) {
  pane.setStyle(pStyle);
  dock.setFloating(true);
  dock.show();
  QCoreApplication::processEvents();
  const QSize frame = dock.size() - pane.size();
  dock.resize(QSize(360, 440) + frame);
}

// Same size, and at most 0.5 % of the pixels off by more than the
// tolerance (32 unless given) in a channel.
inline void ExpectLikeGolden(const QImage& picture, const char* pszName, int iTolerance = 32) {
  const std::string path = GoldenPath(pszName);
  if (const char* pszRecord = std::getenv("WE_RECORD_GOLDENS"); pszRecord && std::string(pszRecord) == "1") {
    ASSERT_TRUE(picture.save(QString::fromStdString(path))) << path;
    return;
  }
  QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << "no golden picture " << path;
  golden = golden.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), golden.size()) << pszName;
  int iOff = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb a = picture.pixel(x, y);
      const QRgb b = golden.pixel(x, y);
      const int iDiff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
      if (iDiff > iTolerance) ++iOff;
    }
  }
  EXPECT_LE(iOff, picture.width() * picture.height() / 200) << pszName << ": " << iOff << " pixels differ";
}

// The texture "Cliff" and the random start "Start" with the chains "East"
// (enabled, two steps) and "West", added to the graph as roots.
inline bool AddPictureNodes(WS_SceneGraph& graph, WS_SGNodeBase** ppTexture, WS_SGNodeRandomStart** ppStart) {
  WS_SGNodeBase* pTexture = graph.CreateNode(WS_TYPE_NODE_TEXTURE, XID(WS_TYPE_NODE_TEXTURE, 0), XID(), true, false);
  auto* pStart = dynamic_cast<WS_SGNodeRandomStart*>(
      graph.CreateNode(WS_TYPE_NODE_RANDOM_START, XID(WS_TYPE_NODE_RANDOM_START, 0), XID(), true, false));
  if (!pTexture || !pStart) return false;
  pTexture->SetName("Cliff");
  pTexture->SetPosition3D({120.0f, -40.0f, 0.0f});
  pTexture->SetLocalRect({-64.0f, 32.0f, 64.0f, -32.0f});
  pStart->SetName("Start");
  pStart->SetNumberOfChains(2);
  pStart->SetChainName(0, "East");
  pStart->SetChainEnabled(0, true);
  pStart->SetChainDirection(0, 1.0f, 0.0f);
  pStart->SetChainNumberOfSteps(0, 2);
  pStart->SetChainName(1, "West");
  pStart->SetChainDirection(1, -1.0f, 0.0f);
  *ppTexture = pTexture;
  *ppStart = pStart;
  return true;
}

// Every row unfolded; for a random start the groups above the node's own
// rows folded again, so that those show.
inline void UnfoldForPicture(WE_PropertiesView& pane, bool bRandomStart) {
  pane.treeWidget()->expandAll();
  if (!bRandomStart) return;
  for (QtBrowserItem* pItem : pane.topLevelItems())
    if (pItem->property()->propertyName() != QLatin1String("Specific Information")) pane.setExpanded(pItem, false);
}

}  // namespace wetest
