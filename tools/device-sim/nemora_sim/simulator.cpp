/*
 * Ties the simulated device to its cable and turns their signals into report lines, a status text
 * and saved flash images. The constructor connects the signals, so start() can open the port
 * afterwards without losing the first report. Plugging and unplugging go through setPlugged(),
 * whether asked for from outside, by a vanishing device or by shutdown().
 */
#include "simulator.h"

#include <exception>

#include "image_file.h"

namespace {

constexpr int kWireBaud = 115200;

SimulatedDevice::Settings deviceSettings(const SimOptions& options) {
  return {options.fault, options.slow ? kWireBaud : 0, options.linkPath};
}

// An empty path means that no state file is kept, which the cable receives as an empty optional.
std::optional<PortsFile> portsFile(const SimOptions& options) {
  if (options.portsFilePath.isEmpty()) return std::nullopt;
  return PortsFile(options.portsFilePath);
}

}  // namespace

Simulator::Simulator(const SimOptions& options, QObject* parent)
    : QObject(parent),
      imagePath_(options.imagePath),
      device_(deviceSettings(options)),
      cable_(portsFile(options)),
      startPlugged_(options.startPlugged),
      listedName_(options.listedName),
      activity_("Waiting for the uploader") {
  connect(&device_, &SimulatedDevice::portOpened, this,
          [this](const QString& slavePath) { report("port " + slavePath); });
  connect(&device_, &SimulatedDevice::uploaderConnected, this,
          [this] { setActivity("Uploader connected"); });
  connect(&device_, &SimulatedDevice::pageWritten, this,
          [this](int pages) { setActivity(QString("Writing: %1 pages").arg(pages)); });
  // A session that leaves programming mode and then closes the port saves twice. The save on
  // closing also covers an uploader that stops without leaving programming mode.
  connect(&device_, &SimulatedDevice::leftProgrammingMode, this, [this] {
    setActivity("Uploader left programming mode");
    saveFlashImage();
  });
  connect(&device_, &SimulatedDevice::uploaderClosedPort, this, [this] {
    setActivity("Uploader closed the port");
    saveFlashImage();
  });
  // A device that vanishes through a fault has not been unplugged yet, so the cable is pulled here
  // to match.
  connect(&device_, &SimulatedDevice::vanished, this, [this] {
    setActivity("Device vanished from the bus");
    saveFlashImage();
    setPlugged(false);
  });
  connect(&cable_, &Cable::changed, this, [this](bool plugged) {
    report(plugged ? "cable plugged in" : "cable unplugged");
    emit statusChanged();
  });
}

// Worked out at each call, because without a link the name is the pseudo-terminal's, which can
// change when the device powers up again.
QString Simulator::listedName() const {
  return listedName_.isEmpty() ? device_.portName() : listedName_;
}

// Unlike setPlugged(), this lets exceptions through, so a port that cannot be opened at startup
// ends the program in main().
void Simulator::start() {
  device_.powerUp();
  if (startPlugged_) cable_.plugIn(listedName());
}

// Plugging in powers the device up first, since listedName() may need the path of an open port.
// Unplugging under a connected uploader re-enters this method through the vanished signal;
// vanish() has cleared the connected state by then, so the nested call goes straight to unplug()
// and the outer call repeats it. Errors are reported here because callers run inside the Qt event
// loop, which exceptions must not cross.
void Simulator::setPlugged(bool plugged) {
  try {
    if (plugged) {
      device_.powerUp();  // after the device vanished, plugging it in again brings it back
      cable_.plugIn(listedName());
    } else {
      // Pulling the cable during a write takes the device away from the uploader, as with a
      // real USB adapter.
      if (device_.isUploaderConnected()) device_.vanish();
      cable_.unplug();
    }
  } catch (const std::exception& error) {
    report(QString("failed to change the cable: %1").arg(error.what()));
  }
}

// saveFlashImage() reports its own failures instead of throwing, so the cable is unplugged even
// when the image cannot be written.
void Simulator::shutdown() {
  saveFlashImage();
  setPlugged(false);
}

QString Simulator::status() const {
  const QString port = device_.hasPort() ? device_.portName() : QString("no port");
  // One arg() call fills all three places in a single pass, so a "%1" inside a port name is not
  // replaced.
  return QString("Cable %1 · %2 · %3")
      .arg(cable_.plugged() ? "plugged in" : "unplugged", port, activity_);
}

void Simulator::report(const QString& line) { emit reported(line); }

// activity_ is set before the signals go out, so a listener that calls status() gets the new text.
void Simulator::setActivity(const QString& activity) {
  activity_ = activity;
  report(activity.toLower());
  emit statusChanged();
}

void Simulator::saveFlashImage() {
  if (imagePath_.isEmpty()) return;
  try {
    saveImage(imagePath_, device_.flashImage());
    report("image saved " + imagePath_);
  } catch (const std::exception& error) {
    report(QString("failed to save the flash image: %1").arg(error.what()));
  }
}
