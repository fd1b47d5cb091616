// The uploader's error stream becomes the same text however it is split into
// chunks, and every byte that its encoding does not map becomes a replacement
// character without taking a valid neighbour with it. Linux reads UTF-8;
// Windows also reads its ANSI code page, Shift_JIS (932) on a Japanese system.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include "uploader_output_decoder.h"

namespace {

const QString kLogs = QStringLiteral(NEMORA_AVRDUDE_LOGS);

// Both code pages are unsigned like the codePage columns, because a test row checks that a value
// has its column's type.
constexpr unsigned kUtf8 = nemora::UploaderOutputDecoder::kUtf8;
constexpr unsigned kShiftJis = 932;

// Each call uses a new decoder, so no bytes carry over between streams. finish() has to come after
// the last chunk: the lone chunks E3 and 81 could still become a character, and only the end of
// the stream settles that they are one replacement.
QString decodeWhole(const QList<QByteArray>& chunks, unsigned codePage) {
  nemora::UploaderOutputDecoder decoder(codePage);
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
    // One time in five the chunk has 0 or 1 bytes, otherwise 1 to 64 but no more than are left.
    // With 10 bytes left the second case gives 1 to 10. A length of 0 adds an empty chunk without
    // advancing, and the loop simply draws again.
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
  // The bytes may start uninitialised because the loop below writes every one of them.
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) {
    // A third of the draws take any byte value, the rest one of the pieces, so that whole and
    // broken sequences both turn up often. The array has no terminating zero, so sizeof is exactly
    // the number of pieces.
    byte = random.bounded(3) == 0 ? static_cast<char>(random.bounded(256))
                                  : kPieces[random.bounded(int(sizeof kPieces))];
  }
  return bytes;
}

}  // namespace

// The first test compares split streams with unsplit ones, which shows consistency even for
// invalid bytes. The second pins down the exact text for chosen bytes.
class UploaderOutputDecoderTest : public QObject {
  Q_OBJECT

 private slots:
  void anySplitGivesTheWholeStreamsText_data() {
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QByteArray>("stream");
    const QStringList logs =
        QDir(kLogs).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    // Without this check a wrong folder would leave only the random rows, and the test would still
    // pass.
    QVERIFY(!logs.isEmpty());
    for (const QString& name : logs) {
      QFile log(QDir(kLogs).filePath(name));
      QVERIFY(log.open(QIODevice::ReadOnly));
      const QByteArray bytes = log.readAll();
      QTest::addRow("recorded %s", qPrintable(name)) << kUtf8 << bytes;
#ifdef Q_OS_WIN
      // The recording need not be meaningful Shift_JIS, because for this code page the test
      // compares only the split text with the whole one.
      QTest::addRow("recorded %s in Shift_JIS", qPrintable(name)) << kShiftJis << bytes;
#endif
    }
    // The fixed seed gives the same 20 streams in every run. Their sizes are 1 to 600 bytes, so
    // none is empty.
    QRandomGenerator random(20260101);
    for (int i = 0; i < 20; ++i) {
      const QByteArray bytes = randomBytes(random, 1 + random.bounded(600));
      QTest::addRow("random bytes %d", i) << kUtf8 << bytes;
#ifdef Q_OS_WIN
      QTest::addRow("random bytes %d in Shift_JIS", i) << kShiftJis << bytes;
#endif
    }
  }

  void anySplitGivesTheWholeStreamsText() {
    QFETCH(unsigned, codePage);
    QFETCH(QByteArray, stream);
    // The stream decoded as a single chunk is the reference for all the splits below.
    const QString whole = decodeWhole({stream}, codePage);
    // The recorded logs are valid UTF-8, for which there is one right text.
    if (codePage == kUtf8 && QByteArrayView(stream).isValidUtf8()) {
      QCOMPARE(whole, QString::fromUtf8(stream));
    }
    // Seeding from the stream makes a row repeat its 300 splits, so a failing one can be found
    // again.
    QRandomGenerator random(qHash(stream));
    for (int round = 0; round < 300; ++round) {
      const QList<QByteArray> chunks = randomSplit(stream, random);
      const QString split = decodeWhole(chunks, codePage);
      // A plain comparison instead of QCOMPARE lets the failure show where the stream was cut. The
      // chunks E3 81 and 65 appear as [e3 81] [65], and an empty chunk as [].
      if (split != whole) {
        QStringList shown;
        for (const QByteArray& chunk : chunks) shown << QString::fromLatin1(chunk.toHex(' '));
        QFAIL(qPrintable(QStringLiteral("split as [%1]").arg(shown.join(QStringLiteral("] [")))));
      }
    }
  }

  void edgeCases_data() {
    QTest::addColumn<unsigned>("codePage");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("text");

    const QString bad(QChar::ReplacementCharacter);
    QTest::newRow("a character in one chunk") << kUtf8 << QList<QByteArray>{"\xe3\x81\x82"} << "あ";
    QTest::newRow("a character over three chunks")
        << kUtf8 << QList<QByteArray>{"\xe3", "\x81", "\x82"} << "あ";
    QTest::newRow("four bytes over three chunks")
        << kUtf8 << QList<QByteArray>{"\xf0\x9f", "\x98", "\x80"} << QStringLiteral("\U0001F600");
    // The two bytes of the unfinished character give one replacement together, and the byte that
    // breaks it off is read afresh.
    QTest::newRow("unfinished, then \"error\" keeps its e")
        << kUtf8 << QList<QByteArray>{"\xe3\x81", "error"} << bad + "error";
    // The literal is in two parts because a hex escape takes every hex digit that follows: "\x81a"
    // would be read as one escape.
    QTest::newRow("unfinished, then ASCII in the same chunk")
        << kUtf8 << QList<QByteArray>{"\xe3\x81" "a"} << bad + "a";
    QTest::newRow("lone continuation byte") << kUtf8 << QList<QByteArray>{"a\x80" "b"} << "a" + bad + "b";
    QTest::newRow("byte that is never UTF-8") << kUtf8 << QList<QByteArray>{"a\xff" "b"} << "a" + bad + "b";
    QTest::newRow("overlong form") << kUtf8 << QList<QByteArray>{"\xc0\xaf"} << bad + bad;
    // After E0 the second byte must be A0 to BF. 80 is not, so E0 stands alone and the two
    // continuation bytes are stray, which makes three replacements.
    QTest::newRow("overlong three-byte form")
        << kUtf8 << QList<QByteArray>{"\xe0\x80\xaf"} << bad + bad + bad;
    // After ED only 80 to 9F may follow, since A0 and above would encode a surrogate. Each of the
    // three bytes therefore fails by itself.
    QTest::newRow("surrogate") << kUtf8 << QList<QByteArray>{"\xed\xa0\x80"} << bad + bad + bad;
    // F4 allows only 80 to 8F as its second byte, so 90 breaks the sequence at once and four bytes
    // give four replacements.
    QTest::newRow("above U+10FFFF")
        << kUtf8 << QList<QByteArray>{"\xf4\x90\x80\x80"} << bad + bad + bad + bad;
    QTest::newRow("valid start broken by a lead byte")
        << kUtf8 << QList<QByteArray>{"\xe3\x81", "\xe3\x81\x82"} << bad + "あ";
    // F0 9F 98 is a valid start that lacks only its last byte, so it counts as one fault, not
    // three.
    QTest::newRow("unfinished at the end gives one replacement")
        << kUtf8 << QList<QByteArray>{"end \xf0\x9f\x98"} << "end " + bad;
    QTest::newRow("unfinished at the end over two chunks")
        << kUtf8 << QList<QByteArray>{"\xe3", "\x81"} << bad;
    QTest::newRow("lead byte alone at the end") << kUtf8 << QList<QByteArray>{"\xc3"} << bad;
    // An empty chunk between E3 and its continuation bytes must not be taken for the end of the
    // stream.
    QTest::newRow("empty chunks change nothing")
        << kUtf8 << QList<QByteArray>{"", "\xe3", "", "\x81\x82", ""} << "あ";
#ifdef Q_OS_WIN
    // Shift_JIS, as avrdude prints on a Japanese Windows.
    QTest::newRow("Shift_JIS: a Japanese folder name")
        << kShiftJis << QList<QByteArray>{"C:\\Users\\\x97\xe9\x96\xd8 \x88\xea\x98\x59\\Temp"}
        << QStringLiteral("C:\\Users\\鈴木 一郎\\Temp");
    // Both cuts fall between a lead byte and its second byte: 83 | 4E and 94 | DB.
    QTest::newRow("Shift_JIS: a system message split inside characters")
        << kShiftJis
        << QList<QByteArray>{"\x83\x41\x83", "\x4e\x83\x5a\x83\x58\x82\xaa\x8b\x91\x94",
                             "\xdb\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81\x42"}
        << QStringLiteral("アクセスが拒否されました。");
    // The second byte of the first character is 5C, the code of a backslash. It must join the 95
    // held from the chunk before, while the last 5C is a real backslash.
    QTest::newRow("Shift_JIS: a backslash as second byte is no separator")
        << kShiftJis << QList<QByteArray>{"\x95", "\x5c\x8e\xa6\\"} << QStringLiteral("表示\\");
    // B1 is complete in itself, so it must not be held back as a lead byte and swallow the "a".
    QTest::newRow("Shift_JIS: a half-width katakana is one byte")
        << kShiftJis << QList<QByteArray>{"\xb1", "a"} << QStringLiteral("ｱa");
    // A line feed cannot be a second byte, so 82 alone becomes a replacement.
    QTest::newRow("Shift_JIS: a lead byte before a line break keeps the break")
        << kShiftJis << QList<QByteArray>{"\x82", "\nerror"} << bad + "\nerror";
    QTest::newRow("Shift_JIS: a lead byte alone at the end")
        << kShiftJis << QList<QByteArray>{"end \x83"} << "end " + bad;
#endif
  }

  void edgeCases() {
    QFETCH(unsigned, codePage);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, text);
    // Only the joined text is compared, so a row does not fix which chunk yields a character.
    QCOMPARE(decodeWhole(chunks, codePage), text);
  }
};

QTEST_GUILESS_MAIN(UploaderOutputDecoderTest)
#include "tst_uploader_output_decoder.moc"
