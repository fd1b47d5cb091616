// What the USB devices listed with the two port lists tell of a detection
// that found no new port: a device that arrived without a working driver, or
// no device at all (a cable that only charges).
#include <QTest>

#include "usb_devices.h"

using nemora::NoPortCause;
using nemora::UsbDevice;
using nemora::UsbDeviceList;

Q_DECLARE_METATYPE(std::optional<UsbDeviceList>)

namespace {

// Windows' own devices: a root hub and a keyboard.
const UsbDevice kRootHub{QStringLiteral("USB\\ROOT_HUB30\\4&1A2B3C&0&0"), 0,
                         QStringLiteral("USBHUB3")};
const UsbDevice kKeyboard{QStringLiteral("USB\\VID_046D&PID_C31C\\5&2F3E&0&3"), 0,
                          QStringLiteral("HidUsb")};
// The device's USB serial bridge, as it arrives in each state of its driver.
const QString kBridge = QStringLiteral("USB\\VID_2341&PID_0058\\NEMORA01");
const UsbDevice kWorking{kBridge, 0, QStringLiteral("usbser")};
// Code 28: the drivers for this device are not installed.
const UsbDevice kNoDriverInstalled{kBridge, 28, QString()};
// As Wine shows such a device: no problem code, and no service.
const UsbDevice kNoService{kBridge, 0, QString()};
// Code 10: the driver is there, but the device cannot start.
const UsbDevice kFailedToStart{kBridge, 10, QStringLiteral("usbser")};

}  // namespace

class UsbArrivalTest : public QObject {
  Q_OBJECT

 private slots:
  void cause_data() {
    QTest::addColumn<std::optional<UsbDeviceList>>("before");
    QTest::addColumn<std::optional<UsbDeviceList>>("after");
    QTest::addColumn<NoPortCause>("cause");
    const std::optional<UsbDeviceList> own = UsbDeviceList{kRootHub, kKeyboard};
    const auto with = [&own](const UsbDevice& device) {
      return std::optional<UsbDeviceList>(*own + UsbDeviceList{device});
    };
    QTest::newRow("a device without a driver installed")
        << own << with(kNoDriverInstalled) << NoPortCause::DeviceWithoutDriver;
    QTest::newRow("a device without a driver service")
        << own << with(kNoService) << NoPortCause::DeviceWithoutDriver;
    QTest::newRow("a device whose driver fails to start")
        << own << with(kFailedToStart) << NoPortCause::DeviceWithoutDriver;
    QTest::newRow("no device arrived") << own << own << NoPortCause::NoUsbDevice;
    QTest::newRow("no device arrived on a PC without USB devices")
        << std::optional(UsbDeviceList()) << std::optional(UsbDeviceList())
        << NoPortCause::NoUsbDevice;
    QTest::newRow("a device went, none came")
        << own << std::optional(UsbDeviceList{kRootHub}) << NoPortCause::NoUsbDevice;
    // Its port is not where the port list looks; the USB list cannot say why.
    QTest::newRow("a device with a working driver")
        << own << with(kWorking) << NoPortCause::Unknown;
    QTest::newRow("the device was there before, without a driver")
        << with(kNoDriverInstalled) << with(kNoDriverInstalled) << NoPortCause::NoUsbDevice;
    // Windows writes instance IDs in either case.
    QTest::newRow("the same device in another case")
        << with(kNoService)
        << std::optional(*own + UsbDeviceList{{kBridge.toLower(), 0, QString()}})
        << NoPortCause::NoUsbDevice;
    QTest::newRow("no list before")
        << std::optional<UsbDeviceList>() << with(kNoDriverInstalled) << NoPortCause::Unknown;
    QTest::newRow("no list after") << own << std::optional<UsbDeviceList>() << NoPortCause::Unknown;
  }

  void cause() {
    QFETCH(std::optional<UsbDeviceList>, before);
    QFETCH(std::optional<UsbDeviceList>, after);
    QTEST(nemora::noPortCause(before, after), "cause");
  }
};

QTEST_GUILESS_MAIN(UsbArrivalTest)
#include "tst_usb_arrival.moc"
