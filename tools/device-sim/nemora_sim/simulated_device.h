#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <memory>

#include "optiboot_protocol.h"
#include "port_link.h"
#include "pty_port.h"
#include "wire_pacer.h"

// The Nemora01 on its pseudo-terminal: carries bytes between the port and the bootloader,
// notices when the uploader opens and closes the port, and can leave the bus.
class SimulatedDevice : public QObject {
  Q_OBJECT
 public:
  struct Settings {
    FaultPlan fault;
    int pacedBaud = 0;  // 0: answer at once
    QString linkPath;   // empty: no stable link
  };

  explicit SimulatedDevice(Settings settings, QObject* parent = nullptr);
  ~SimulatedDevice() override;

  void powerUp();  // opens a fresh port if the device has none; throws std::runtime_error
  void vanish();   // hangs the port up under the uploader
  bool hasPort() const { return port_ != nullptr; }
  bool isUploaderConnected() const { return connected_; }
  QString portName() const;  // the link if there is one, else the pseudo-terminal
  QString slavePath() const;
  const QByteArray& flashImage() const { return protocol_.flash().image(); }

 signals:
  void portOpened(const QString& slavePath);
  void uploaderConnected();
  void uploaderClosedPort();
  void pageWritten(int pagesInSession);
  void leftProgrammingMode();
  void vanished();

 private:
  void onReadable();
  void onWritable();
  void watchForUploader();
  void handle(const OptibootProtocol::Exchange& exchange);
  void transmit(const QByteArray& reply);

  Settings settings_;
  OptibootProtocol protocol_;
  WirePacer pacer_;
  QTimer reopenPoll_;
  QByteArray outgoing_;
  bool connected_ = false;
  // Declared so that the notifiers go before the descriptor they watch.
  std::unique_ptr<PtyPort> port_;
  std::unique_ptr<PortLink> link_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
};
