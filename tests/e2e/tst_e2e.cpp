// The whole update, end to end: the installed updater, the real avrdude and
// the simulated Nemora01, driven through the real buttons by the walkthrough.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kTools = QStringLiteral(NEMORA_TOOLS_DIR);
const QString kInstalled = QStringLiteral(NEMORA_E2E_INSTALL_DIR);

// The sample firmware as flash bytes, from its lowest address on.
QByteArray firmwareImage(quint32* start) {
  QFile hex(QStringLiteral(NEMORA_SAMPLE_FIRMWARE));
  hex.open(QIODevice::ReadOnly);
  QByteArray image;
  quint32 base = 0, lowest = UINT32_MAX;
  QMap<quint32, char> bytes;
  for (const QByteArray& line : hex.readAll().split('\n')) {
    const QByteArray record = QByteArray::fromHex(line.trimmed().mid(1));
    if (record.size() < 5) continue;
    const int count = static_cast<unsigned char>(record[0]);
    const quint32 offset =
        (static_cast<unsigned char>(record[1]) << 8) | static_cast<unsigned char>(record[2]);
    const int type = static_cast<unsigned char>(record[3]);
    if (type == 0x04) {
      base = ((static_cast<unsigned char>(record[4]) << 8) | static_cast<unsigned char>(record[5]))
             << 16;
    } else if (type == 0x00) {
      for (int i = 0; i < count; ++i) bytes[base + offset + i] = record[4 + i];
      lowest = qMin(lowest, base + offset);
    }
  }
  for (auto it = bytes.cbegin(); it != bytes.cend(); ++it) image.append(it.value());
  *start = lowest;
  return image;
}

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void update_data() {
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("driving");  // the walkthrough's options
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("logTexts");

    const QString failure = QStringLiteral("ファームウェアの書き込みに失敗しました");
    const QStringList success = {QStringLiteral("書き込み完了"),
                                 QStringLiteral("ファームウェアの書き込みが正しく終了しました。")};
    const QStringList successLog = {QStringLiteral("avrdude: Version"), QStringLiteral("Writing"),
                                    QStringLiteral("\nReturn Code:0")};
    QTest::newRow("success") << QStringList() << QStringList() << 0 << "Next enabled, Back disabled"
                             << success << successLog;
    QTest::newRow("success with keys only")
        << QStringList() << QStringList{QStringLiteral("--keys")} << 0
        << "Next enabled, Back disabled" << success << successLog;
    QTest::newRow("old uploader protocol")
        << QStringList{QStringLiteral("--wrong-sync-on-leave")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure, QStringLiteral("古いavrdudeのバージョンです。戻るボタンを押下しはじ"
                                               "めからやり直してください。")}
        << QStringList{QStringLiteral("protocol expects sync byte 0x14 but got 0x6d"),
                       QStringLiteral("\nReturn Code:0")};
    QTest::newRow("write fails part-way")
        << QStringList{QStringLiteral("--fail-after"), QStringLiteral("2")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{failure, QStringLiteral("書き込み中にエラーが発生しました。戻るボタンを押下"
                                               "しはじめからやり直してください。")}
        << QStringList{QStringLiteral("***failed;"), QStringLiteral("\nReturn Code:0")};
    QTest::newRow("silent device") << QStringList{QStringLiteral("--silent")} << QStringList() << 1
                                   << "Next disabled, Back enabled"
                                   << QStringList{QStringLiteral("書き込み失敗"), failure + u'。'}
                                   << QStringList{QStringLiteral("programmer is not responding"),
                                                  QStringLiteral("\nReturn Code:1")};
    QTest::newRow("device vanishes")
        << QStringList{QStringLiteral("--vanish-after"), QStringLiteral("2")} << QStringList() << 1
        << "Next disabled, Back enabled"
        << QStringList{QStringLiteral("書き込み失敗"), failure + u'。'}
        << QStringList{QStringLiteral("\n書き込みツールが30秒間応答しなかったため停止しました。"),
                       QStringLiteral("\nReturn Code:-1")};
  }

  void update() {
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, driving);
    QFETCH(int, exitCode);
    QFETCH(QString, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, logTexts);

    QTemporaryDir state;
    QDir(state.path()).mkdir(QStringLiteral("tmp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NEMORA_SIM_PORTS_FILE"), state.filePath(QStringLiteral("ports")));
    env.insert(QStringLiteral("LIBSERIALPORT_PATH"),
               kTools + QStringLiteral("/libsimserialport.so"));
    env.insert(QStringLiteral("LD_PRELOAD"), kTools + QStringLiteral("/libnemora_modem_shim.so"));
    env.insert(QStringLiteral("TMPDIR"), state.filePath(QStringLiteral("tmp")));
    // The preloaded shim comes before the sanitizer runtime of our own
    // programs; it only answers modem-control calls.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) +
                                                   QStringLiteral(":verify_asan_link_order=0"));

    const QString image = state.filePath(QStringLiteral("flash.bin"));
    QProcess device;
    device.setProcessEnvironment(env);
    device.start(
        kTools + QStringLiteral("/nemora_sim"),
        QStringList{QStringLiteral("--no-window"), QStringLiteral("--link"),
                    state.filePath(QStringLiteral("nemora01")), QStringLiteral("--image"), image} +
            simulator);
    QVERIFY(device.waitForStarted());
    // The device is ready once its port has its stable name.
    QTRY_VERIFY(QFileInfo(state.filePath(QStringLiteral("nemora01"))).isSymLink());

    QProcess walkthrough;
    walkthrough.setProcessEnvironment(env);
    walkthrough.setProcessChannelMode(QProcess::MergedChannels);
    const QString shots = state.filePath(QStringLiteral("shots"));
    walkthrough.start(
        kTools + QStringLiteral("/nemora_walkthrough"),
        QStringList{kInstalled, shots, QString::number(device.processId())} + driving);
    QVERIFY(walkthrough.waitForFinished(240000));
    device.terminate();
    QVERIFY(device.waitForFinished(10000));
    const QString output = QString::fromUtf8(walkthrough.readAll());

    QVERIFY2(walkthrough.exitCode() == exitCode, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("walkthrough: ") + buttons), qPrintable(output));
    // Assistive technology meets the updater as a window named by its title.
    QVERIFY2(output.contains(QStringLiteral(
                 "walkthrough: the window is a window named Nemora01 Update App ver.1.0.0")),
             qPrintable(output));
    if (driving.contains(QStringLiteral("--keys"))) {
      QVERIFY2(output.contains(QStringLiteral("walkthrough: keys only")), qPrintable(output));
      QVERIFY2(output.contains(QStringLiteral("walkthrough: Enter with focus on 詳細表示")),
               qPrintable(output));
    }
    for (const QString& text : texts) {
      QVERIFY2(output.contains(QStringLiteral("step4 text: ") + text + u'\n'), qPrintable(text));
    }
    QFile log(QDir(shots).filePath(QStringLiteral("uploader-log.txt")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    for (const QString& text : logTexts) QVERIFY2(logText.contains(text), qPrintable(text));

    if (exitCode == 0) {
      // Finish ended the walkthrough with 0; the device holds the firmware.
      QVERIFY(output.contains(QStringLiteral("walkthrough: step5 shown")));
      quint32 start = 0;
      const QByteArray firmware = firmwareImage(&start);
      QCOMPARE(start, 0x200u);
      QFile flash(image);
      QVERIFY(flash.open(QIODevice::ReadOnly));
      QCOMPARE(flash.readAll().mid(start, firmware.size()), firmware);
    }
  }
};

QTEST_GUILESS_MAIN(EndToEndTest)
#include "tst_e2e.moc"
