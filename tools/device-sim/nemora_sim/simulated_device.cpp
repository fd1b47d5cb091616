#include "simulated_device.h"

namespace {

// The device can vanish from inside a notifier's own slot, so the notifier is switched off at
// once and deleted later by the event loop.
void retire(std::unique_ptr<QSocketNotifier>& notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  notifier.release()->deleteLater();
}

// The master sees no event when the slave is opened, so the device looks for the uploader this
// often while the port is closed. The uploader spends a quarter second on its reset pulse
// before it sends anything, so this costs nothing.
constexpr int kReopenPollMs = 20;
}  // namespace

SimulatedDevice::SimulatedDevice(Settings settings, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      protocol_(settings_.fault),
      pacer_(settings_.pacedBaud) {
  reopenPoll_.setInterval(kReopenPollMs);
  connect(&reopenPoll_, &QTimer::timeout, this, [this] {
    if (port_ && port_->peerOpen()) {
      reopenPoll_.stop();
      readNotifier_->setEnabled(true);
    }
  });
  connect(&pacer_, &WirePacer::due, this, &SimulatedDevice::transmit);
}

SimulatedDevice::~SimulatedDevice() = default;

void SimulatedDevice::powerUp() {
  if (port_) return;
  auto port = std::make_unique<PtyPort>();
  if (!settings_.linkPath.isEmpty())
    link_ = std::make_unique<PortLink>(settings_.linkPath, port->slavePath());
  port_ = std::move(port);
  readNotifier_ = std::make_unique<QSocketNotifier>(port_->fd(), QSocketNotifier::Read);
  connect(readNotifier_.get(), &QSocketNotifier::activated, this, &SimulatedDevice::onReadable);
  writeNotifier_ = std::make_unique<QSocketNotifier>(port_->fd(), QSocketNotifier::Write);
  writeNotifier_->setEnabled(false);
  connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &SimulatedDevice::onWritable);
  emit portOpened(port_->slavePath());
}

void SimulatedDevice::vanish() {
  if (!port_) return;
  reopenPoll_.stop();
  pacer_.clear();
  outgoing_.clear();
  connected_ = false;
  retire(writeNotifier_);
  retire(readNotifier_);
  link_.reset();
  port_.reset();
  emit vanished();
}

QString SimulatedDevice::portName() const {
  return settings_.linkPath.isEmpty() ? slavePath() : settings_.linkPath;
}

QString SimulatedDevice::slavePath() const { return port_ ? port_->slavePath() : QString(); }

void SimulatedDevice::onReadable() {
  PtyPort::ReadResult result = port_->read();
  switch (result.state) {
    case PtyPort::ReadState::NothingYet:
      return;
    case PtyPort::ReadState::PeerClosed:
      watchForUploader();
      return;
    case PtyPort::ReadState::Data:
      break;
  }
  if (!connected_) {
    connected_ = true;
    protocol_.reset();
    emit uploaderConnected();
  }
  for (const auto& exchange : protocol_.feed(result.bytes)) {
    handle(exchange);
    if (!port_) return;
  }
}

void SimulatedDevice::watchForUploader() {
  // A closed slave keeps the master readable (EIO) forever, so stop listening until the
  // uploader is back.
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  pacer_.clear();
  outgoing_.clear();
  reopenPoll_.start();
  if (connected_) {
    connected_ = false;
    emit uploaderClosedPort();
  }
}

void SimulatedDevice::handle(const OptibootProtocol::Exchange& exchange) {
  if (exchange.vanished) {
    vanish();
    return;
  }
  if (exchange.pageWritten) emit pageWritten(protocol_.pagesWritten());
  if (!exchange.reply.isEmpty()) pacer_.send(exchange.reply, exchange.commandBytes);
  if (exchange.leftProgrammingMode) emit leftProgrammingMode();
}

void SimulatedDevice::transmit(const QByteArray& reply) {
  if (!port_) return;
  outgoing_.append(reply);
  onWritable();
}

void SimulatedDevice::onWritable() {
  outgoing_.remove(0, port_->write(outgoing_));
  writeNotifier_->setEnabled(!outgoing_.isEmpty());
}
