// Where libserialport is loaded from, for each kind of setting.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "library_path.h"

Q_DECLARE_METATYPE(std::optional<QString>)

class TestResolveLibraryPath : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void resolves_data();
  void resolves();

 private:
  // In a row, "{dir}" stands for the test's folder ("{nativedir}" with the
  // platform's separators), "{default}" for the
  // platform's default file name, "{suffix}" for its library suffix and
  // "{sep}" for its path separator; so the one table serves both platforms.
  QString inFolder(const QString& text) const {
#ifdef Q_OS_WIN
    const QString defaultName = QStringLiteral("serialport.dll");
    const QString suffix = QStringLiteral(".dll");
#else
    const QString defaultName = QStringLiteral("libserialport.so.0");
    const QString suffix = QStringLiteral(".so");
#endif
    // For a folder /tmp/x on Linux, {dir}/libs{sep}{default} becomes
    // /tmp/x/libs/libserialport.so.0. The copy is needed since replace() changes the string in
    // place.
    return QString(text)
        .replace(QStringLiteral("{nativedir}"), QDir::toNativeSeparators(dir_.path()))
        .replace(QStringLiteral("{dir}"), dir_.path())
        .replace(QStringLiteral("{default}"), defaultName)
        .replace(QStringLiteral("{suffix}"), suffix)
        .replace(QStringLiteral("{sep}"), QDir::separator());
  }

  QTemporaryDir dir_;
};

// Creates what the rows treat as existing; empty files do, since only paths are compared. The
// folder missing and the name serialport2 must not be created, or their rows would take another
// branch.
void TestResolveLibraryPath::initTestCase() {
  QVERIFY(dir_.isValid());
  for (const char* name : {"custom.so.3", "serialport", "other.so"}) {
    QFile file(dir_.filePath(QString::fromLatin1(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("libs")));
  QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("lib.d")));
  // Relative settings are taken from here.
  QVERIFY(QDir::setCurrent(dir_.path()));
}

void TestResolveLibraryPath::resolves_data() {
  QTest::addColumn<std::optional<QString>>("buildSetting");
  QTest::addColumn<std::optional<QString>>("environment");
  QTest::addColumn<QString>("expected");
  const std::optional<QString> none;
  auto text = [](const char* value) { return std::optional<QString>(QString::fromUtf8(value)); };

  QTest::newRow("unset") << none << none << "{default}";
  QTest::newRow("empty") << none << text("") << "{default}";
  QTest::newRow("existing file") << none << text("{dir}/custom.so.3") << "{dir}/custom.so.3";
  QTest::newRow("existing file without extension")
      << none << text("{dir}/serialport") << "{dir}/serialport";
  // The file is found through the current folder set in initTestCase, and the result is an
  // absolute path with native separators, unlike the two rows above, whose text comes back
  // unchanged.
  QTest::newRow("existing file named without folder")
      << none << text("custom.so.3") << "{nativedir}{sep}custom.so.3";
  QTest::newRow("existing folder") << none << text("{dir}/libs") << "{dir}/libs{sep}{default}";
  QTest::newRow("name without extension")
      << none << text("{dir}/missing/serialport") << "{dir}/missing/serialport{suffix}";
  // Uses serialport2 because a file named serialport exists in the current folder and would be
  // matched as an existing file. No folder is put in front of the result.
  QTest::newRow("bare name without extension") << none << text("serialport2") << "serialport2{suffix}";
  QTest::newRow("name with extension")
      << none << text("{dir}/missing/libserialport.so.0") << "{dir}/missing/libserialport.so.0";
  // The leading dot starts the name and not an extension, so the suffix is still added.
  QTest::newRow("dot-file name") << none << text("{dir}/missing/.serialport")
                                 << "{dir}/missing/.serialport{suffix}";
  // lib.d exists but holds no serialport; the dot before the last separator does not count as an
  // extension.
  QTest::newRow("dot in a folder name only")
      << none << text("{dir}/lib.d/serialport") << "{dir}/lib.d/serialport{suffix}";
  // Both files exist, so the environment alone would have given other.so.
  QTest::newRow("build-time file wins over the environment")
      << text("{dir}/custom.so.3") << text("{dir}/other.so") << "{dir}/custom.so.3";
  QTest::newRow("build-time name wins over the environment")
      << text("{dir}/missing/serialport") << text("{dir}/other.so")
      << "{dir}/missing/serialport{suffix}";
  QTest::newRow("build-time folder wins over an unset environment")
      << text("{dir}/libs") << none << "{dir}/libs{sep}{default}";
}

void TestResolveLibraryPath::resolves() {
  QFETCH(std::optional<QString>, buildSetting);
  QFETCH(std::optional<QString>, environment);
  QFETCH(QString, expected);

  if (environment) {
    qputenv("LIBSERIALPORT_PATH", inFolder(*environment).toUtf8());
  } else {
    // A variable set by one row would last into the next, so a row without one must unset it.
    qunsetenv("LIBSERIALPORT_PATH");
  }
  // Only a present setting is expanded; an absent one stays nullopt, which lets the environment
  // decide.
  if (buildSetting) buildSetting = inFolder(*buildSetting);

  QCOMPARE(nemora::resolveLibraryPath(buildSetting), inFolder(expected));
}

QTEST_GUILESS_MAIN(TestResolveLibraryPath)
#include "tst_resolve_library_path.moc"
