/*
 * Collects mouse events for one reader and keeps a mask of the buttons held. Qt button and wheel
 * events come in through the event filter that Attach installs; a host can also call Push
 * directly. Push updates the mask and the queue under one mutex, and Drain empties the queue into
 * the reader's vector.
 */
#include "sys/input/SysMouseSource.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWheelEvent>
#include <mutex>

namespace sys {
namespace {

int32_t ButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return 0;
    case Qt::RightButton:
      return 1;
    case Qt::MiddleButton:
      return 2;
    case Qt::BackButton:
      return 3;
    case Qt::ForwardButton:
      return 4;
    case Qt::ExtraButton3:
      return 5;
    case Qt::ExtraButton4:
      return 6;
    case Qt::ExtraButton5:
      return 7;
    default:
      // The filter drops events with this code, so other buttons are not queued.
      return -1;
  }
}

class MouseFilter : public QObject {
 public:
  explicit MouseFilter(MouseSource& source) : m_source(source) {}

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    switch (pEvent->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        auto* pMouse = static_cast<QMouseEvent*>(pEvent);
        const int32_t iCode = ButtonCode(pMouse->button());
        if (iCode >= 0) {
          m_source.Push(HostMouseEvent{static_cast<float>(pMouse->localPos().x()),
                                       static_cast<float>(pMouse->localPos().y()), iCode,
                                       pEvent->type() == QEvent::MouseButtonPress, false});
        }
        break;
      }
      case QEvent::Wheel: {
        auto* pWheel = static_cast<QWheelEvent*>(pEvent);
        const float fDelta = static_cast<float>(pWheel->angleDelta().y());
        // One notch of a common wheel is 120 in angleDelta, so a notch up queues x = y = 120 with
        // code 2. A purely horizontal scroll has a y of 0 and queues nothing.
        if (fDelta != 0.0f) m_source.Push(HostMouseEvent{fDelta, fDelta, 2, false, true});
        break;
      }
      default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
  }

 private:
  MouseSource& m_source;
};

}  // namespace

struct MouseSource::Impl {
  mutable std::mutex mutex;
  std::unique_ptr<MouseFilter> pFilter;
  QPointer<QObject> pView;
  std::vector<HostMouseEvent> queue;
  uint32_t uButtons = 0;
};

MouseSource::MouseSource() : m_pImpl(std::make_unique<Impl>()) {}

MouseSource::~MouseSource() { Detach(); }

MouseSource& MouseSource::System() {
  static MouseSource s_mouse;
  return s_mouse;
}

void MouseSource::Attach(QObject* pView) {
  Detach();
  if (!pView) return;
  auto pFilter = std::make_unique<MouseFilter>(*this);
  pView->installEventFilter(pFilter.get());
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  m_pImpl->pFilter = std::move(pFilter);
  m_pImpl->pView = pView;
}

void MouseSource::Detach() {
  // Declared before the lock and so destroyed after it: the mutex is free again when the filter
  // goes.
  std::unique_ptr<MouseFilter> pFilter;
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (m_pImpl->pView && m_pImpl->pFilter) m_pImpl->pView->removeEventFilter(m_pImpl->pFilter.get());
  pFilter = std::move(m_pImpl->pFilter);
  m_pImpl->pView = nullptr;
}

void MouseSource::Push(const HostMouseEvent& event) {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  // Motion events use codes 0 to 2 as well, so without the bMotion test a wheel event would clear
  // the middle button's bit. Pressing button 2 sets 1u << 2 = 4, and its release clears that bit.
  if (!event.bMotion && event.iCode >= 0 && event.iCode < static_cast<int32_t>(kButtonCount)) {
    const uint32_t uBit = 1u << event.iCode;
    m_pImpl->uButtons = event.bState ? (m_pImpl->uButtons | uBit) : (m_pImpl->uButtons & ~uBit);
  }
  // The mask has already changed at this point, so it follows the buttons even when a full queue
  // drops the event.
  if (m_pImpl->queue.size() < kQueueLimit) m_pImpl->queue.push_back(event);
}

void MouseSource::Drain(std::vector<HostMouseEvent>& out) {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  out.insert(out.end(), m_pImpl->queue.begin(), m_pImpl->queue.end());
  m_pImpl->queue.clear();
}

uint32_t MouseSource::GetButtonMask() const {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  return m_pImpl->uButtons;
}

}  // namespace sys
