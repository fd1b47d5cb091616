// A picture from the asset bundle, fitted into a white area of a fixed height
// and a preferred width (narrower when less room is available).
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>
#include <memory>

#include "tessel/app.h"

namespace nemora {

class AssetImage : public QWidget {
  Q_OBJECT

 public:
  AssetImage(const tessel::AssetBundle& bundle, QString key, int areaWidth, int areaHeight,
             QString description, QWidget* parent = nullptr);

  const QString& key() const { return key_; }
  // What the picture shows, for assistive technology.
  const QString& description() const { return description_; }
  bool isLoaded() const { return !image_.isNull(); }
  // Where the picture is drawn inside the white area.
  QRectF imageRect() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void loaded();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void startLoadingAfterThisFrame();
  void onLoaded();

  QString key_;
  QSize area_;
  QString description_;
  QImage image_;
  QFutureWatcher<QImage> watcher_;
  // Set until the picture's loading starts.
  std::unique_ptr<tessel::AssetBundle> bundle_;
  bool loadingScheduled_ = false;
};

}  // namespace nemora
