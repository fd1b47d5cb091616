#include "optiboot_protocol.h"

namespace {

namespace stk {
constexpr char kOk = 0x10;
constexpr char kFailed = 0x11;
constexpr char kInSync = 0x14;
constexpr char kEop = 0x20;
constexpr char kGetSync = 0x30;
constexpr char kGetParameter = 0x41;
constexpr char kSetDevice = 0x42;
constexpr char kSetDeviceExt = 0x45;
constexpr char kEnterProgMode = 0x50;
constexpr char kLeaveProgMode = 0x51;
constexpr char kLoadAddress = 0x55;
constexpr char kUniversal = 0x56;
constexpr char kProgPage = 0x64;
constexpr char kReadPage = 0x74;
constexpr char kReadSign = 0x75;
constexpr char kSwMajor = char(0x81);
constexpr char kSwMinor = char(0x82);
}  // namespace stk

// What an Optiboot 8.x build for this part reports about itself.
constexpr char kVersionMajor = 8;
constexpr char kVersionMinor = 3;
constexpr char kWrongSyncByte = 0x6d;
const QByteArray kSignature("\x1e\x95\x30", 3);
constexpr int kSetDeviceParameters = 20;
// The bit that the flip-bit fault changes in its page's first data byte.
constexpr char kFlippedBit = 0x04;

// The quint8 casts matter where char is signed: a byte of 0x80 would otherwise widen to a negative
// number. Bytes 00 80 give 128.
int bigEndian16(QByteArrayView bytes, int at) {
  return (quint8(bytes[at]) << 8) | quint8(bytes[at + 1]);
}

}  // namespace

OptibootProtocol::OptibootProtocol(FaultPlan fault) : fault_(fault) {}

// This is the only way out of the vanished state, in which feed() ignores its input. fault_ stays
// in force while pagesWritten_ restarts, so a fault that counts pages counts afresh in the next
// session.
void OptibootProtocol::reset() {
  pending_.clear();
  address_ = 0;
  pagesWritten_ = 0;
  vanished_ = false;
}

std::vector<OptibootProtocol::Exchange> OptibootProtocol::feed(QByteArrayView bytes) {
  std::vector<Exchange> exchanges;
  if (vanished_) return exchanges;
  pending_.append(bytes);
  // One chunk may hold several commands or only part of one. Given 30 20 75, the first two bytes
  // become an exchange and 75 waits for its end mark. A length of 0 also ends the loop, because
  // the length bytes have not arrived yet.
  for (qsizetype length = commandLength(); length > 0 && pending_.size() >= length;
       length = commandLength()) {
    // The command is copied out before pending_ shrinks, because execute() only gets a view of the
    // bytes.
    const QByteArray command = pending_.left(length);
    pending_.remove(0, length);
    if (command.back() != stk::kEop) {
      // Optiboot lets its watchdog reset the chip on a broken frame; the uploader's next
      // sync attempt finds the bootloader again, so forgetting the bytes is equivalent.
      pending_.clear();
      continue;
    }
    Exchange exchange = execute(command);
    exchange.commandBytes = int(length);
    // A silent device still executes the command, so pages reach the flash although no answer goes
    // out.
    if (fault_.kind == FaultPlan::Kind::Silent) exchange.reply.clear();
    exchanges.push_back(exchange);
    if (exchange.vanished) {
      vanished_ = true;
      pending_.clear();
      break;
    }
  }
  return exchanges;
}

qsizetype OptibootProtocol::commandLength() const {
  if (pending_.isEmpty()) return 0;
  switch (pending_[0]) {
    case stk::kGetParameter:
      return 3;
    case stk::kSetDevice:
      return 2 + kSetDeviceParameters;
    case stk::kSetDeviceExt:
      // The byte after the command counts itself and the parameters that follow.
      return pending_.size() < 2 ? 0 : 2 + quint8(pending_[1]);
    case stk::kLoadAddress:
      return 4;
    case stk::kUniversal:
      return 6;
    // Command byte, two length bytes, memory type and end mark make 5 bytes around the data: a
    // length of 128 gives 133.
    case stk::kProgPage:
      return pending_.size() < 3 ? 0 : 5 + bigEndian16(pending_, 1);
    case stk::kReadPage:
      return 5;
    default:
      // Like Optiboot, any other command is a bare command byte followed by the end mark.
      return 2;
  }
}

QByteArray OptibootProtocol::answer(QByteArrayView payload) const {
  QByteArray reply;
  reply.append(fault_.kind == FaultPlan::Kind::WrongSync ? kWrongSyncByte : stk::kInSync);
  reply.append(payload);
  reply.append(stk::kOk);
  return reply;
}

OptibootProtocol::Exchange OptibootProtocol::execute(QByteArrayView command) {
  Exchange exchange;
  switch (command[0]) {
    case stk::kGetParameter: {
      const char parameter = command[1];
      const char value = parameter == stk::kSwMajor   ? kVersionMajor
                         : parameter == stk::kSwMinor ? kVersionMinor
                                                      : char(0x03);
      exchange.reply = answer(QByteArrayView(&value, 1));
      break;
    }
    case stk::kLoadAddress:
      // The megaAVR 0-series has no ISP opcodes, so the uploader sends byte addresses here.
      address_ = quint8(command[1]) | (quint8(command[2]) << 8);
      exchange.reply = answer({});
      break;
    case stk::kUniversal:
      exchange.reply = answer(QByteArray(1, '\0'));
      break;
    case stk::kProgPage: {
      const bool toFlash = command[3] == 'F';
      if (toFlash && fault_.kind == FaultPlan::Kind::Vanish && pagesWritten_ >= fault_.afterPages) {
        exchange.vanished = true;
        break;
      }
      if (toFlash && fault_.kind == FaultPlan::Kind::FailWrite &&
          pagesWritten_ >= fault_.afterPages) {
        exchange.reply = answer({});
        exchange.reply.back() = stk::kFailed;
        break;
      }
      // EEPROM pages are acknowledged but not kept: the updater never writes them.
      if (toFlash) {
        QByteArray data = command.sliced(4, command.size() - 5).toByteArray();
        if (fault_.kind == FaultPlan::Kind::FlipBit && pagesWritten_ == fault_.afterPages &&
            !data.isEmpty())
          data[0] = char(data[0] ^ kFlippedBit);
        flash_.write(address_, data);
        ++pagesWritten_;
        exchange.pageWritten = true;
      }
      exchange.reply = answer({});
      break;
    }
    case stk::kReadPage: {
      const int length = bigEndian16(command, 1);
      const bool fromFlash = command[3] == 'F';
      exchange.reply =
          answer(fromFlash ? flash_.read(address_, length) : QByteArray(length, char(0xff)));
      break;
    }
    case stk::kReadSign:
      exchange.reply = answer(kSignature);
      break;
    case stk::kLeaveProgMode:
      exchange.leftProgrammingMode = true;
      exchange.reply = answer({});
      if (fault_.kind == FaultPlan::Kind::WrongSyncOnLeave) exchange.reply[0] = kWrongSyncByte;
      break;
    case stk::kGetSync:
      exchange.reply = QByteArray() + stk::kInSync + stk::kOk;
      break;
    case stk::kSetDevice:
    case stk::kSetDeviceExt:
    case stk::kEnterProgMode:
    default:
      exchange.reply = answer({});
      break;
  }
  return exchange;
}
