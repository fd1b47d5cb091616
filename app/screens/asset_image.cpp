#include "asset_image.h"

#include <tessel/app.h>
#include <QFileInfo>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include "diagnostics.h"
#include "screens_accessibility.h"

namespace nemora {

namespace {

// Decodes a picture's bytes, in the format that its name's suffix says: Qt
// then neither guesses nor loads the image format plug-ins to ask them.
QImage decodePicture(const QString& key, const QByteArray& bytes) {
  const QByteArray format = QFileInfo(key).suffix().toLatin1();
  QImage image;
  if (!image.loadFromData(bytes, format.isEmpty() ? nullptr : format.constData())) {
    throw std::runtime_error(
        QStringLiteral("%1 is not a readable picture").arg(key).toStdString());
  }
  return image;
}

}  // namespace

AssetImage::AssetImage(const tessel::AssetBundle& bundle, QString key, int areaWidth,
                       int areaHeight, QString description, QWidget* parent)
    : QWidget(parent),
      key_(std::move(key)),
      area_(areaWidth, areaHeight),
      description_(std::move(description)) {
  installScreensAccessibility();
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMaximumWidth(areaWidth);
  setFixedHeight(areaHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  connect(&watcher_, &QFutureWatcher<QImage>::finished, this, &AssetImage::onLoaded);
  bundle_ = std::make_unique<tessel::AssetBundle>(bundle);
}

// A picture is read and decoded once its widget has first been painted into
// a window on the screen, after that frame: the pictures of steps that are
// not shown yet wait until they are, and the window's first frame (which the
// engine draws off screen before the window shows, then again on screen)
// waits for none of them. Decoding a large picture takes tens of
// milliseconds, so it is done on a worker thread, where it holds up neither
// the window nor the log box.
void AssetImage::startLoadingAfterThisFrame() {
  if (!bundle_ || loadingScheduled_) return;
  const QWindow* shownIn = window()->windowHandle();
  if (!shownIn || !shownIn->isExposed()) return;
  loadingScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    watcher_.setFuture(bundle_->load(key_).then(
        QtFuture::Launch::Async,
        [key = key_](const QByteArray& bytes) { return decodePicture(key, bytes); }));
    bundle_.reset();
  });
}

QSize AssetImage::sizeHint() const { return area_; }

QSize AssetImage::minimumSizeHint() const { return {0, area_.height()}; }

void AssetImage::onLoaded() {
  try {
    image_ = watcher_.future().result();
  } catch (...) {
    // A missing picture leaves its white area empty; the wizard stays usable.
    reportUnhandledError(QStringLiteral("loading %1").arg(key_), std::current_exception());
    return;
  }
  update();
  emit loaded();
}

QRectF AssetImage::imageRect() const {
  if (image_.isNull()) return {};
  QSizeF natural = QSizeF(image_.size()) / image_.devicePixelRatio();
  natural.scale(QSizeF(size()), Qt::KeepAspectRatio);
  return {(width() - natural.width()) / 2, (height() - natural.height()) / 2, natural.width(),
          natural.height()};
}

void AssetImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (image_.isNull()) {
    startLoadingAfterThisFrame();
    return;
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(imageRect(), image_);
}

}  // namespace nemora
