// The path that the build fixes for libserialport arrives intact, even with
// characters that a C string literal would otherwise take apart, and beats
// the environment.
#include <QTest>

#include "library_path.h"

class TestBuiltInLibraryPath : public QObject {
  Q_OBJECT

 private slots:
  void buildSettingWins() {
    // As CMakeLists.txt in this folder gives it to the build.
    const QString builtIn = QStringLiteral("/opt/nemora \"quoted\"\\dir/libserialport.so.0");
    qputenv("LIBSERIALPORT_PATH", SIM_SERIAL_LIBRARY);

    QCOMPARE(nemora::builtInLibraryPath().value_or(QStringLiteral("(none)")), builtIn);
    QCOMPARE(nemora::resolveLibraryPath(), builtIn);
  }
};

QTEST_GUILESS_MAIN(TestBuiltInLibraryPath)
#include "tst_built_in_library_path.moc"
