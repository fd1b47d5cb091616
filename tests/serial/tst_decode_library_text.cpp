// Text from libserialport: UTF-8 when it is valid UTF-8, Latin-1 otherwise.
#include <QTest>

#include "library_text.h"

class TestDecodeLibraryText : public QObject {
  Q_OBJECT

 private slots:
  void decodes_data();
  void decodes();
  void nullGivesNoText();
};

void TestDecodeLibraryText::decodes_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("expected");

  QTest::newRow("ASCII") << QByteArray("/dev/ttyACM0") << QStringLiteral("/dev/ttyACM0");
  QTest::newRow("empty") << QByteArray("") << QString();
  QTest::newRow("UTF-8") << QByteArray("COM3 \xe3\x83\x9d\xe3\x83\xbc\xe3\x83\x88")
                         << QStringLiteral("COM3 ポート");
  // The literal is split because a C after \xbf would be read as another hex digit of the escape.
  QTest::newRow("byte order mark kept") << QByteArray(
                                               "\xef\xbb\xbf"
                                               "COM1")
                                        << QStringLiteral("\ufeffCOM1");
  QTest::newRow("Latin-1 letter") << QByteArray("/dev/tty\xe9") << QStringLiteral("/dev/ttyé");
  // The byte C3 opens a two-byte sequence that the end of the text cuts short, so the text is read
  // as Latin-1, where C3 is Ã.
  QTest::newRow("cut-off sequence") << QByteArray("COM\xc3") << QStringLiteral("COMÃ");
  QTest::newRow("overlong encoding") << QByteArray("\xc0\xaf") << QStringLiteral("À¯");
  // Read as UTF-8 these bytes would be U+D800, a lone surrogate, so three Latin-1 characters are
  // expected.
  QTest::newRow("encoded surrogate")
      << QByteArray("\xed\xa0\x80") << QString::fromLatin1("\xed\xa0\x80");
  // The length 9 keeps the bytes after the NUL in the array; decodes() passes only a pointer, so
  // the text ends at COM4.
  QTest::newRow("stops at NUL") << QByteArray("COM4\0COM5", 9) << QStringLiteral("COM4");
}

void TestDecodeLibraryText::decodes() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, expected);

  const std::optional<QString> text = nemora::decodeLibraryText(bytes.constData());

  QVERIFY(text.has_value());
  QCOMPARE(*text, expected);
}

void TestDecodeLibraryText::nullGivesNoText() {
  QVERIFY(!nemora::decodeLibraryText(nullptr).has_value());
}

QTEST_GUILESS_MAIN(TestDecodeLibraryText)
#include "tst_decode_library_text.moc"
