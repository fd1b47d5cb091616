#pragma once

#include <QObject>
#include <QString>

#include "cable.h"
#include "sim_options.h"
#include "simulated_device.h"

// The bench: the device, its cable and the flash image file, operated by hand through the
// window or by a script through signals.
class Simulator : public QObject {
  Q_OBJECT
 public:
  explicit Simulator(const SimOptions& options, QObject* parent = nullptr);

  void start();  // throws std::runtime_error
  bool plugged() const { return cable_.plugged(); }
  void setPlugged(bool plugged);
  void shutdown();
  QString status() const;

 signals:
  void reported(const QString& line);
  void statusChanged();

 private:
  QString listedName() const;
  void report(const QString& line);
  void saveFlashImage();
  void setActivity(const QString& activity);

  QString imagePath_;
  SimulatedDevice device_;
  Cable cable_;
  bool startPlugged_;
  QString listedName_;
  QString activity_;
};
