// The resources of the built host program, read back with tools that we did
// not write: wrestool and icotool (icoutils) and windres (binutils).
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

namespace {

// Reads the resources out of the built executable with command-line tools and compares them with
// fixed expectations: which resources there are, the icon, the version block and the manifest.
// Each test runs its tools anew and shares only the constants and helpers with the others. A
// tool's failure reaches the tests as empty bytes, which their checks do not accept; initTestCase
// looks for the tools first, so that a missing one is named.
const QString kHost = QStringLiteral(NEMORA_WINDOWS_HOST_EXE);
const QString kIconPng = QStringLiteral(NEMORA_APP_ICON_PNG);
const QString kWindres = QStringLiteral("x86_64-w64-mingw32-windres");

// Empty when the program cannot start, takes longer than 60 s or ends with a code other than 0; a
// caller cannot tell these from a run that printed nothing.
QByteArray output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitCode() != 0) {
    return {};
  }
  return process.readAllStandardOutput();
}

// Raw means the bytes as stored; without it wrestool would rebuild an icon group as an .ico file.
// Language 1033 is 0x409, US English.
QByteArray rawResource(const QString& type, const QString& name) {
  return output("wrestool", {"--extract", "--raw", "--type=" + type, "--name=" + name,
                             "--language=1033", kHost});
}

// VS_FIXEDFILEINFO, found by its signature, as 13 little-endian words.
QList<quint32> fixedFileInfo(const QByteArray& versionResource) {
  // The signature 0xFEEF04BD as it lies in the file, low byte first. It is searched for because
  // the resource's header and key come before it.
  const QByteArray signature("\xbd\x04\xef\xfe", 4);
  const qsizetype start = versionResource.indexOf(signature);
  QList<quint32> words;
  // A missing signature (start is -1) gives an empty list and a truncated block a short one, so
  // the caller's check for 13 words, 52 bytes, catches both.
  for (qsizetype offset = start;
       start >= 0 && offset + 4 <= versionResource.size() && words.size() < 13; offset += 4) {
    words << qFromLittleEndian<quint32>(versionResource.constData() + offset);
  }
  return words;
}

// VALUE "Name", "text" lines of windres's decompiled resource script.
QMap<QString, QString> parseVersionStrings(const QByteArray& script) {
  QMap<QString, QString> values;
  // A second quoted text is required, so the Translation line with its bare numbers is not counted
  // among the strings.
  static const QRegularExpression value(QStringLiteral("VALUE \"(\\w+)\", \"([^\"]*)\""));
  for (auto match = value.globalMatch(QString::fromUtf8(script)); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    values.insert(found.captured(1), found.captured(2));
  }
  return values;
}

}  // namespace

class TestWindowsHostResources : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    for (const QString& tool : {QStringLiteral("wrestool"), QStringLiteral("icotool"), kWindres}) {
      QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(),
               qPrintable(tool + " is not installed; scripts/setup installs it"));
    }
    QVERIFY2(QFile::exists(kHost), qPrintable(kHost + " has not been built"));
  }

  void everyResourceInUsEnglish() {
    const QStringList list =
        QString::fromUtf8(output("wrestool", {"--list", kHost})).split('\n', Qt::SkipEmptyParts);
    QStringList resources;
    for (const QString& line : list) {
      // Fields 0 to 2 are type, name and language; whatever wrestool prints after them is dropped.
      resources << line.section(' ', 0, 2);
    }
    // Sorted as text, which puts type 3 after type 24.
    resources.sort();
    QCOMPARE(
        resources,
        (QStringList{"--type=14 --name=101 --language=1033", "--type=16 --name=1 --language=1033",
                     "--type=24 --name=1 --language=1033", "--type=3 --name=1 --language=1033"}));
  }

  void iconIsOne48x48Image32BitsStoredAsPng() {
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString ico = folder.filePath("icon_101.ico");
    // Not raw here: wrestool joins the group and its image into an .ico file, which icotool can
    // read.
    QCOMPARE(QProcess::execute("wrestool", {"--extract", "--type=14", "--name=101",
                                            "--language=1033", "--output=" + ico, kHost}),
             0);
    const QString images = QString::fromUtf8(output("icotool", {"--list", ico})).trimmed();
    QCOMPARE(images, QStringLiteral("--icon --index=1 --width=48 --height=48 --bit-depth=32 "
                                    "--palette-size=0"));

    // Image 1 is the PNG itself, unchanged.
    QFile png(kIconPng);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray image = rawResource("3", "1");
    QVERIFY(image.startsWith("\x89PNG\r\n\x1a\n"));
    QCOMPARE(image, png.readAll());
    // IHDR: 48 x 48, 8 bits per channel, RGBA.
    QCOMPARE(qFromBigEndian<quint32>(image.constData() + 16), 48u);
    // A PNG starts with 8 signature bytes, then the IHDR chunk's 4-byte length and 4-byte type.
    // That puts the width at 16, the height at 20, the bit depth at 24 and the colour type at 25,
    // where 6 is RGBA.
    QCOMPARE(qFromBigEndian<quint32>(image.constData() + 20), 48u);
    QCOMPARE(int(image.at(24)), 8);
    QCOMPARE(int(image.at(25)), 6);
  }

  void versionFixedPart() {
    const QList<quint32> info = fixedFileInfo(rawResource("16", "1"));
    // Checked before the calls of at(), which must not get an index beyond the end of the list.
    QCOMPARE(info.size(), 13);
    // Each version takes two words of two 16-bit fields: 0x00010000 is 1.0 and 0x00000001 is 0.1,
    // together 1.0.0.1.
    QCOMPARE(info.at(2), 0x00010000u);  // file version 1.0
    QCOMPARE(info.at(3), 0x00000001u);  // .0.1
    QCOMPARE(info.at(4), 0x00010000u);  // product version 1.0
    QCOMPARE(info.at(5), 0x00000001u);  // .0.1
    QCOMPARE(info.at(6), 0x3Fu);        // flags mask
    QCOMPARE(info.at(7), 0u);           // flags
    QCOMPARE(info.at(8), 4u);           // VOS__WINDOWS32
    QCOMPARE(info.at(9), 1u);           // VFT_APP
    QCOMPARE(info.at(10), 0u);          // subtype
  }

  void versionStrings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    QTest::newRow("FileDescription") << "FileDescription"
                                     << "nemora01_firmware_update_app";
    // The text has the build number after a plus, where the fixed part has it as the fourth field:
    // 1.0.0+1 against 1.0.0.1.
    QTest::newRow("FileVersion") << "FileVersion"
                                 << "1.0.0+1";
    QTest::newRow("InternalName") << "InternalName"
                                  << "nemora01_firmware_update_app";
    QTest::newRow("OriginalFilename") << "OriginalFilename"
                                      << "nemora01_firmware_update_app.exe";
    QTest::newRow("ProductName") << "ProductName"
                                 << "nemora01_firmware_update_app";
    QTest::newRow("ProductVersion") << "ProductVersion"
                                    << "1.0.0+1";
    // Ours to choose: present and not empty is what counts.
    QTest::newRow("CompanyName") << "CompanyName"
                                 << "";
    QTest::newRow("LegalCopyright") << "LegalCopyright"
                                    << "";
  }

  void versionStrings() {
    QFETCH(QString, name);
    QFETCH(QString, value);

    const QByteArray script = output(kWindres, {"--input=" + kHost, "--output-format=rc"});
    // The block's name joins language 0x0409 and code page 0x04e4, which is 1252. Translation must
    // name the same pair, because programs use it to find the block.
    QVERIFY(script.contains("BLOCK \"040904e4\""));
    QVERIFY(script.contains("VALUE \"Translation\", 0x409, 1252"));
    const QMap<QString, QString> strings = parseVersionStrings(script);
    // Six texts with a fixed value and two of our choosing; a ninth string fails every row.
    QCOMPARE(strings.size(), 8);
    QVERIFY2(strings.contains(name), qPrintable(script));
    if (value.isEmpty()) {
      QVERIFY(!strings.value(name).isEmpty());
    } else {
      QCOMPARE(strings.value(name), value);
    }
  }

  void manifest() {
    // Empty bytes are not a valid document, so the error check after the loop also covers a
    // manifest that could not be read.
    QXmlStreamReader xml(rawResource("24", "1"));
    QString level;
    QString uiAccess;
    QString dpiAwareness;
    QStringList supportedOs;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) {
        continue;
      }
      const QStringView element = xml.name();
      if (element == u"requestedExecutionLevel") {
        level = xml.attributes().value("level").toString();
        uiAccess = xml.attributes().value("uiAccess").toString();
      } else if (element == u"dpiAwareness") {
        dpiAwareness = xml.readElementText();
      } else if (element == u"supportedOS") {
        supportedOs << xml.attributes().value("Id").toString();
      }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(level, QStringLiteral("asInvoker"));
    QCOMPARE(uiAccess, QStringLiteral("false"));
    QCOMPARE(dpiAwareness, QStringLiteral("PerMonitorV2"));
    // The order in the manifest is free, but an entry too many, or one given twice, fails.
    supportedOs.sort();
    QCOMPARE(supportedOs, (QStringList{"{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                                       "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
                                       "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                                       "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}));
  }
};

QTEST_GUILESS_MAIN(TestWindowsHostResources)
#include "tst_windows_host_resources.moc"
