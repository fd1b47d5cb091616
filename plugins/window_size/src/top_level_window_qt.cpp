/*
 * Carries out title, frame and size-limit requests on a Qt widget. Requests give outer sizes, but
 * Qt's resize and size limits take the client area, so sizes are rounded, fitted and only then
 * reduced by the decorations' margins. Margins are asked for again on each sizing request.
 */
#include "top_level_window_qt.h"

#include <QScreen>
#include <QWidget>
#include <optional>

#include "work_area_fit.h"

namespace window_size {

namespace {

// The work area of the monitor that the window is on, in Qt's logical
// pixels, which are the plug-in's units; none without a screen.
std::optional<Box> workArea(const QWidget& window) {
  const QScreen* screen = window.screen();
  if (!screen) return std::nullopt;
  const QRect area = screen->availableGeometry();
  return Box{area.x(), area.y(), area.width(), area.height()};
}

// Rounds and fits the outer extent before taking off the decorations: 800 that the fit leaves
// alone, with borders of 1 on either side, gives 798. An extent smaller than its decorations gives
// 0, not a negative size.
int toExtent(double value, int extra, long workExtent) {
  return value < 0 ? QWIDGETSIZE_MAX
                   : qMax(0, static_cast<int>(fitExtent(qRound(value), workExtent)) - extra);
}

QSize clientLimit(const QWidget& window, const QMargins& decorations, const WindowExtent& size,
                  bool withinWorkArea) {
  // Without a work area, whether not wanted or not available, QWIDGETSIZE_MAX stands in as the
  // extent to fit to.
  const std::optional<Box> work = withinWorkArea ? workArea(window) : std::nullopt;
  return {toExtent(size.width, decorations.left() + decorations.right(),
                   work ? work->width : QWIDGETSIZE_MAX),
          toExtent(size.height, decorations.top() + decorations.bottom(),
                   work ? work->height : QWIDGETSIZE_MAX)};
}

}  // namespace

QtTopLevelWindow::QtTopLevelWindow(QWidget& window) : window(window), decorations(window) {}

void QtTopLevelWindow::setTitle(const std::u16string& title) {
  window.setWindowTitle(QString::fromStdU16String(title));
}

void QtTopLevelWindow::setFrame(const WindowFrame& frame) {
  Box wanted{qRound(frame.left), qRound(frame.top), qRound(frame.width), qRound(frame.height)};
  // Fitted while still an outer frame, so that the decorations count towards the work area too.
  if (const std::optional<Box> work = workArea(window)) wanted = fitIntoWorkArea(wanted, *work);
  const QMargins extra = decorations.margins();
  // Qt places a top-level window by its frame's corner.
  window.move(static_cast<int>(wanted.left), static_cast<int>(wanted.top));
  window.resize(static_cast<int>(wanted.width) - extra.left() - extra.right(),
                static_cast<int>(wanted.height) - extra.top() - extra.bottom());
}

void QtTopLevelWindow::setMinimumSize(const WindowExtent& size) {
  window.setMinimumSize(clientLimit(window, decorations.margins(), size, true));
}

void QtTopLevelWindow::setMaximumSize(const WindowExtent& size) {
  window.setMaximumSize(clientLimit(window, decorations.margins(), size, false));
}

}  // namespace window_size
