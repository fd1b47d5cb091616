// nemora_payload seal PLAIN ENC   makes an .enc payload from a plain file
// nemora_payload open ENC PLAIN   turns an .enc payload back into the plain file
//
// The output appears complete or not at all: it is written to a temporary
// file beside it and renamed into place.

#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <cstdio>
#include <exception>

#include "cryptor_error.h"
#include "file_system_error.h"
#include "file_cryptor.h"
#include "whole_file.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

void printLine(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().append('\n').constData(), stream);
}

nemora::PayloadBuffer readInput(const QString& path) {
  if (!QFileInfo(path).isFile())
    throw nemora::CryptorError(QStringLiteral("Input file not found."));
  return nemora::readWholeFile(path);
}

void writeOutput(const QString& path, const char* data, qsizetype size) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(data, size) != size || !file.commit()) {
    throw nemora::FileSystemError(
        QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
  }
}

nemora::FileCryptor buildCryptor() {
  const QByteArray key = nemora::FileCryptor::makeKey();
  const QByteArray iv = nemora::FileCryptor::makeIV();
  return nemora::FileCryptor(iv, key, QString());
}

}  // namespace

int main(int argc, char** argv) {
  const QString usage =
      QStringLiteral("usage: nemora_payload seal PLAIN ENC | nemora_payload open ENC PLAIN");
  if (argc != 4) {
    printLine(stderr, usage);
    return kUsage;
  }
  const QString command = QString::fromLocal8Bit(argv[1]);
  const QString input = QString::fromLocal8Bit(argv[2]);
  const QString output = QString::fromLocal8Bit(argv[3]);
  if (command != QLatin1String("seal") && command != QLatin1String("open")) {
    printLine(stderr, usage);
    return kUsage;
  }
  try {
    const nemora::FileCryptor cryptor = buildCryptor();
    nemora::PayloadBuffer data = readInput(input);
    if (command == QLatin1String("seal")) {
      const QByteArray sealed =
          cryptor.encryptBytes(QByteArray::fromRawData(data.data(), data.size()));
      writeOutput(output, sealed.constData(), sealed.size());
    } else {
      data.truncate(cryptor.decryptInPlace(data.data(), data.size()));
      writeOutput(output, data.data(), data.size());
    }
  } catch (const std::exception& error) {
    printLine(stderr, QStringLiteral("nemora_payload %1 %2: %3")
                          .arg(command, input, QString::fromUtf8(error.what())));
    return kFailed;
  }
  return 0;
}
