// The uploader's error stream becomes the same text however it is split into
// chunks, and every byte that is not UTF-8 becomes a replacement character
// without taking a valid neighbour with it.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include "uploader_output_decoder.h"

namespace {

const QString kLogs = QStringLiteral(NEMORA_AVRDUDE_LOGS);

QString decodeWhole(const QList<QByteArray>& chunks) {
  nemora::UploaderOutputDecoder decoder;
  QString text;
  for (const QByteArray& chunk : chunks) text += decoder.decode(chunk);
  return text + decoder.finish();
}

// The stream cut at random places, with empty chunks and one-byte chunks
// among the pieces.
QList<QByteArray> randomSplit(const QByteArray& stream, QRandomGenerator& random) {
  QList<QByteArray> chunks;
  qsizetype at = 0;
  while (at < stream.size()) {
    const qsizetype left = stream.size() - at;
    const qsizetype length =
        random.bounded(5) == 0 ? random.bounded(2) : 1 + random.bounded(qMin<qsizetype>(left, 64));
    chunks.append(stream.mid(at, length));
    at += length;
  }
  return chunks;
}

// Bytes that are mostly UTF-8's building blocks: ASCII, lead bytes of every
// length, continuation bytes, and bytes that never occur in UTF-8.
QByteArray randomBytes(QRandomGenerator& random, qsizetype size) {
  static const char kPieces[] = {'e',    'r',    '\n',   '\x7f', '\xc2', '\xdf', '\xe0',
                                 '\xe3', '\xed', '\xef', '\xf0', '\xf4', '\xf5', '\x80',
                                 '\x81', '\x9f', '\xa0', '\xbf', '\xc0', '\xff'};
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) {
    byte = random.bounded(3) == 0 ? static_cast<char>(random.bounded(256))
                                  : kPieces[random.bounded(int(sizeof kPieces))];
  }
  return bytes;
}

}  // namespace

class UploaderOutputDecoderTest : public QObject {
  Q_OBJECT

 private slots:
  void anySplitGivesTheWholeStreamsText_data() {
    QTest::addColumn<QByteArray>("stream");
    const QStringList logs =
        QDir(kLogs).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    QVERIFY(!logs.isEmpty());
    for (const QString& name : logs) {
      QFile log(QDir(kLogs).filePath(name));
      QVERIFY(log.open(QIODevice::ReadOnly));
      QTest::addRow("recorded %s", qPrintable(name)) << log.readAll();
    }
    QRandomGenerator random(20260101);
    for (int i = 0; i < 20; ++i) {
      QTest::addRow("random bytes %d", i) << randomBytes(random, 1 + random.bounded(600));
    }
  }

  void anySplitGivesTheWholeStreamsText() {
    QFETCH(QByteArray, stream);
    const QString whole = decodeWhole({stream});
    // The recorded logs are valid UTF-8, for which there is one right text.
    if (QByteArrayView(stream).isValidUtf8()) QCOMPARE(whole, QString::fromUtf8(stream));
    QRandomGenerator random(qHash(stream));
    for (int round = 0; round < 300; ++round) {
      const QList<QByteArray> chunks = randomSplit(stream, random);
      const QString split = decodeWhole(chunks);
      if (split != whole) {
        QStringList shown;
        for (const QByteArray& chunk : chunks) shown << QString::fromLatin1(chunk.toHex(' '));
        QFAIL(qPrintable(QStringLiteral("split as [%1]").arg(shown.join(QStringLiteral("] [")))));
      }
    }
  }

  void edgeCases_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("text");

    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("a character in one chunk") << QList<QByteArray>{"\xe3\x81\x82"} << "あ";
    QTest::newRow("a character over three chunks")
        << QList<QByteArray>{"\xe3", "\x81", "\x82"} << "あ";
    QTest::newRow("four bytes over three chunks")
        << QList<QByteArray>{"\xf0\x9f", "\x98", "\x80"} << QStringLiteral("\U0001F600");
    QTest::newRow("unfinished, then \"error\" keeps its e")
        << QList<QByteArray>{"\xe3\x81", "error"} << bad + "error";
    QTest::newRow("unfinished, then ASCII in the same chunk")
        << QList<QByteArray>{"\xe3\x81" "a"} << bad + "a";
    QTest::newRow("lone continuation byte") << QList<QByteArray>{"a\x80" "b"} << "a" + bad + "b";
    QTest::newRow("byte that is never UTF-8") << QList<QByteArray>{"a\xff" "b"} << "a" + bad + "b";
    QTest::newRow("overlong form") << QList<QByteArray>{"\xc0\xaf"} << bad + bad;
    QTest::newRow("overlong three-byte form")
        << QList<QByteArray>{"\xe0\x80\xaf"} << bad + bad + bad;
    QTest::newRow("surrogate") << QList<QByteArray>{"\xed\xa0\x80"} << bad + bad + bad;
    QTest::newRow("above U+10FFFF")
        << QList<QByteArray>{"\xf4\x90\x80\x80"} << bad + bad + bad + bad;
    QTest::newRow("valid start broken by a lead byte")
        << QList<QByteArray>{"\xe3\x81", "\xe3\x81\x82"} << bad + "あ";
    QTest::newRow("unfinished at the end gives one replacement")
        << QList<QByteArray>{"end \xf0\x9f\x98"} << "end " + bad;
    QTest::newRow("unfinished at the end over two chunks")
        << QList<QByteArray>{"\xe3", "\x81"} << bad;
    QTest::newRow("lead byte alone at the end") << QList<QByteArray>{"\xc3"} << bad;
    QTest::newRow("empty chunks change nothing")
        << QList<QByteArray>{"", "\xe3", "", "\x81\x82", ""} << "あ";
  }

  void edgeCases() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, text);
    QCOMPARE(decodeWhole(chunks), text);
  }
};

QTEST_GUILESS_MAIN(UploaderOutputDecoderTest)
#include "tst_uploader_output_decoder.moc"
