/*
 * Exercises the engine's C interface as a host uses it, together with the asset loading and
 * temporary directory functions behind it. The engine tests fill a Project, create an engine from
 * it and, where a view is needed, create a view controller on that engine; casting the view to
 * QWidget lets them inspect and paint it. Destroying the controller ends the engine with it, so
 * only a test without a controller destroys the engine itself. Callbacks and deferred work need a
 * running event loop, hence the waits between steps. The asset and directory tests need no engine.
 */
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "tessel/app.h"
#include "tessel/tessel_engine.h"

namespace {

// Counts the paint events of the widget it is installed on. It hands each event on to the base
// class, which does not consume it, so the widget still paints as usual.
class PaintCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return QObject::eventFilter(watched, event);
  }
};

// Owns the strings that the engine properties point into. The defaults describe a working set-up,
// with the entry name left empty, so a test changes only what it is about. Keep the object and its
// fields unchanged while the pointers from create() may be in use.
struct Project {
  QByteArray assets;
  QByteArray icuData = QByteArray(NEMORA_ICU_DATA);
  QByteArray library = QByteArray(TEST_APPLICATION);
  QByteArray entry;
  std::vector<QByteArray> arguments;

  TesselEngineRef create() {
    // Cleared first, so that a second create() does not pass the earlier arguments again.
    pointers.clear();
    for (const QByteArray& a : arguments) pointers.push_back(a.constData());
    TesselEngineProperties properties{};
    properties.assets_path = assets.constData();
    properties.icu_data_path = icuData.constData();
    properties.application_library_path = library.constData();
    properties.entry_point_name = entry.constData();
    properties.entry_argument_count = static_cast<int>(pointers.size());
    // Without arguments the engine gets a count of 0 and a null array; with two it gets 2 and a
    // pointer to the first of the two.
    properties.entry_arguments = pointers.empty() ? nullptr : pointers.data();
    return TesselEngineCreate(&properties);
  }

 private:
  // A member and not a local of create(), so that the array handed to the engine outlives that
  // call.
  std::vector<const char*> pointers;
};

}  // namespace

class EngineTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once before the other slots, so they can all count on the folder and
  // blob.bin.
  void initTestCase() {
    QVERIFY(assetsDir_.isValid());
    // Opening a file for writing does not create its folders, so they must be there first.
    QDir(assetsDir_.path()).mkpath(QStringLiteral("assets/data"));
    QFile file(assetsDir_.filePath(QStringLiteral("assets/data/blob.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end: 4 bytes and the 8 of " payload" make 12.
    file.write(QByteArray("\x00\x01\xfe\xff payload", 12));
  }

  void entryReceivesTheArguments_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    // The space shows that an argument is not split, and the Japanese text that UTF-8 survives the
    // way through the C interface.
    QTest::newRow("several") << QStringList{QStringLiteral("--a"), QStringLiteral("two words"),
                                            QStringLiteral("日本語")};
  }

  void entryReceivesTheArguments() {
    QFETCH(QStringList, arguments);
    Project project;
    project.assets = assetsDir_.path().toUtf8();
    for (const QString& a : arguments) project.arguments.push_back(a.toUtf8());
    TesselEngineRef engine = project.create();
    QVERIFY(engine);
    // Loading a library that is already in the process yields the same copy, so the resolved
    // function returns the very list that the entry filled.
    QLibrary library(QString::fromUtf8(TEST_APPLICATION));
    const auto received =
        reinterpret_cast<const QStringList* (*)()>(library.resolve("testApplicationArguments"));
    QVERIFY(received);
    QCOMPARE(*received(), arguments);
    // No controller was made here, so the engine is destroyed directly.
    QVERIFY(TesselEngineDestroy(engine));
  }

  // Each row breaks one of the three inputs and leaves the others valid, so a failure can come
  // only from that input.
  void creationFails_data() {
    QTest::addColumn<QByteArray>("library");
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QByteArray>("icuData");
    QTest::newRow("missing library")
        << QByteArray("/nonexistent/app.so") << QByteArray() << QByteArray(NEMORA_ICU_DATA);
    // The ICU data file exists but is no shared library, so finding the file is not enough to
    // pass.
    QTest::newRow("broken library")
        << QByteArray(NEMORA_ICU_DATA) << QByteArray() << QByteArray(NEMORA_ICU_DATA);
    QTest::newRow("missing entry") << QByteArray(TEST_APPLICATION) << QByteArray("no_such_entry")
                                   << QByteArray(NEMORA_ICU_DATA);
    QTest::newRow("missing ICU data")
        << QByteArray(TEST_APPLICATION) << QByteArray() << QByteArray("/nonexistent/icudtl.dat");
    // The reverse case: a file that exists and can be read, but holds a library and no ICU data.
    QTest::newRow("not ICU data")
        << QByteArray(TEST_APPLICATION) << QByteArray() << QByteArray(TEST_APPLICATION);
  }

  void creationFails() {
    QFETCH(QByteArray, library);
    QFETCH(QByteArray, entry);
    QFETCH(QByteArray, icuData);
    Project project;
    project.assets = assetsDir_.path().toUtf8();
    project.library = library;
    project.entry = entry;
    project.icuData = icuData;
    QCOMPARE(project.create(), nullptr);
  }

  // Hidden, the view draws a forced frame off screen; shown, its window
  // paints it. Either way the callback runs once the root has been painted,
  // and only once.
  void nextFrameCallbackFiresOnceAfterADrawnFrame() {
    Project project;
    project.assets = assetsDir_.path().toUtf8();
    TesselEngineRef engine = project.create();
    QVERIFY(engine);
    TesselViewControllerRef controller = TesselViewControllerCreate(400, 300, engine);
    QVERIFY(controller);
    TesselViewRef viewRef = TesselViewControllerGetView(controller);
    auto* view = reinterpret_cast<QWidget*>(viewRef);
    auto* root = view->findChild<QLabel*>();
    QVERIFY(root);
    PaintCounter rootPaints;
    root->installEventFilter(&rootPaints);

    // The callback is a plain function pointer, so its lambda can capture nothing and reaches this
    // state through the void pointer. The object must outlive each frame that may still report to
    // it.
    struct Frames {
      const PaintCounter* rootPaints;
      const QLabel* root;
      int calls = 0;
      int rootPaintsAtLastCall = 0;
      bool afterFirstFrameRanBeforeCall = false;
    } frames{&rootPaints, root};
    const TesselFrameCallback onFrame = [](void* data) {
      auto* f = static_cast<Frames*>(data);
      ++f->calls;
      // Records how often the root had been painted when the callback ran; a value above 0 proves
      // that the painting came first.
      f->rootPaintsAtLastCall = f->rootPaints->count;
      // Once true this stays true, so a later call cannot hide an early run.
      f->afterFirstFrameRanBeforeCall |= f->root->property("afterFirstFrame").toBool();
    };

    TesselEngineSetNextFrameCallback(engine, onFrame, &frames);
    QTest::qWait(50);
    QCOMPARE(frames.calls, 0);  // nothing was drawn yet
    QVERIFY(!root->property("afterFirstFrame").toBool());
    TesselViewControllerForceRedraw(controller);
    QTRY_COMPARE(frames.calls, 1);
    QVERIFY(frames.rootPaintsAtLastCall > 0);
    // What the application left for after the first frame waits for a frame
    // on screen: the one drawn off screen, which the host shows its window
    // on, is not seen by the user.
    QVERIFY(!frames.afterFirstFrameRanBeforeCall);
    // Gives work that was wrongly released by the off-screen frame time to run before the check.
    QTest::qWait(50);
    QVERIFY(!root->property("afterFirstFrame").toBool());

    TesselViewShowWindow(viewRef);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_VERIFY(root->property("afterFirstFrame").toBool());
    // Another frame with no new callback set: the count must stay at 1.
    TesselViewControllerForceRedraw(controller);
    QTest::qWait(100);
    QCOMPARE(frames.calls, 1);  // the callback was dropped after it ran

    // Taken before the callback is set again, so that paints from earlier frames cannot satisfy
    // the comparison below.
    const int paintedBefore = rootPaints.count;
    TesselEngineSetNextFrameCallback(engine, onFrame, &frames);
    TesselViewControllerForceRedraw(controller);
    QTRY_COMPARE(frames.calls, 2);
    QVERIFY(frames.rootPaintsAtLastCall > paintedBefore);
    TesselViewControllerDestroy(controller);
  }

  // An application in a window of its own, such as a notice alone: its
  // window is shown, the view never, and the host, which shows its window on
  // the first frame, is never told of one.
  void applicationWithoutViewReportsNoFrame() {
    Project project;
    project.assets = assetsDir_.path().toUtf8();
    project.arguments = {QByteArray("--without-view")};
    TesselEngineRef engine = project.create();
    QVERIFY(engine);
    TesselViewControllerRef controller = TesselViewControllerCreate(400, 300, engine);
    QVERIFY(controller);
    auto* view = reinterpret_cast<QWidget*>(TesselViewControllerGetView(controller));
    // Becomes null by itself when the widget is deleted, which the last check of this test relies
    // on.
    QPointer<QWidget> own;
    // The window is no child of the view, so it is looked up among the top-level widgets by the
    // object name the sample application gives it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == QStringLiteral("own window")) own = widget;
    }
    QVERIFY(own);
    QVERIFY(QTest::qWaitForWindowExposed(own));

    // What the host does.
    struct Host {
      TesselViewRef view;
      int frames = 0;
    } host{TesselViewControllerGetView(controller)};
    const TesselFrameCallback showOnFrame = [](void* data) {
      auto* h = static_cast<Host*>(data);
      ++h->frames;
      TesselViewShowWindow(h->view);
    };
    TesselEngineSetNextFrameCallback(engine, showOnFrame, &host);
    TesselViewControllerForceRedraw(controller);
    // There is no event to wait for when nothing should happen, so the test gives a wrong callback
    // a fixed time to arrive. Such a callback would raise the count and also show the view, and
    // both are checked.
    QTest::qWait(300);
    QCOMPARE(host.frames, 0);
    QVERIFY(!view->isVisible());
    QVERIFY(own->isVisible());

    TesselViewControllerDestroy(controller);
    QVERIFY(!own);  // the engine owned it
  }

  void rootViewFillsTheView() {
    Project project;
    project.assets = assetsDir_.path().toUtf8();
    TesselEngineRef engine = project.create();
    TesselViewControllerRef controller = TesselViewControllerCreate(400, 300, engine);
    QVERIFY(controller);
    auto* view = reinterpret_cast<QWidget*>(TesselViewControllerGetView(controller));
    QCOMPARE(view->size(), QSize(400, 300));
    // Asks for widgets of every type at every depth, so a count of 1 means the root label and
    // nothing else.
    const auto labels = view->findChildren<QWidget*>();
    QCOMPARE(labels.size(), 1);
    TesselViewControllerDestroy(controller);
  }

  // On Linux the view is the application's top-level window: assistive
  // technology must meet it as a window named by its title.
  void viewIsAWindowNamedByItsTitle() {
    Project project;
    project.assets = assetsDir_.path().toUtf8();
    TesselEngineRef engine = project.create();
    TesselViewControllerRef controller = TesselViewControllerCreate(400, 300, engine);
    QVERIFY(controller);
    auto* view = reinterpret_cast<QWidget*>(TesselViewControllerGetView(controller));
    // Set after the controller exists, so the accessible name has to follow the window's title.
    view->setWindowTitle(QStringLiteral("Nemora01 Update App ver.1.0.0"));
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view);
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Nemora01 Update App ver.1.0.0"));
    TesselViewControllerDestroy(controller);
  }

  void assetsLoadByKey() {
    const tessel::AssetBundle bundle(assetsDir_.path());
    QFuture<QByteArray> loaded = bundle.load(QStringLiteral("assets/data/blob.bin"));
    // Checked before the event loop runs again: load() has to return without waiting for the data.
    QVERIFY(!loaded.isFinished());  // asynchronous
    QTRY_VERIFY(loaded.isFinished());
    QCOMPARE(loaded.result(), QByteArray("\x00\x01\xfe\xff payload", 12));

    QFuture<QByteArray> missing = bundle.load(QStringLiteral("assets/data/none.bin"));
    QTRY_VERIFY(missing.isFinished());
    try {
      // isFinished() does not report an error; waitForFinished() throws the exception that the
      // future holds.
      missing.waitForFinished();
      QFAIL("a missing asset must fail");
    } catch (const tessel::AssetNotFound& error) {
      // The message must name the key, so that a failure tells which asset is missing.
      QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("assets/data/none.bin")));
    }
  }

  void temporaryDirectoryIsTrimmedAndCreated_data() {
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expectedSuffix");
    // These suffixes are appended to a fresh temporary folder, so "/tmp" here is a folder inside
    // it and not the system's.
    QTest::newRow("plain") << QStringLiteral("/tmp") << QStringLiteral("/tmp");
    QTest::newRow("trailing slash") << QStringLiteral("/tmp/") << QStringLiteral("/tmp");
    QTest::newRow("trailing backslash") << QStringLiteral("/tmp\\") << QStringLiteral("/tmp");
    // Neither level exists beforehand: from base + "/new/deeper/" the call must create both and
    // return base + "/new/deeper".
    QTest::newRow("missing, nested")
        << QStringLiteral("/new/deeper/") << QStringLiteral("/new/deeper");
  }

  void temporaryDirectoryIsTrimmedAndCreated() {
    QFETCH(QString, suffix);
    QFETCH(QString, expectedSuffix);
    QTemporaryDir base;
    const QString resolved = tessel::resolveTemporaryDirectory(base.path() + suffix);
    QCOMPARE(resolved, base.path() + expectedSuffix);
    QVERIFY(QDir(resolved).exists());
  }

  // The working files of one user must not be in another's way: /tmp only
  // when neither a chosen nor a private runtime directory is there.
  void temporaryDirectoryIsTheUsersOwn_data() {
    QTest::addColumn<QString>("tmpdir");   // "<unset>", or a name below the test's folder
    QTest::addColumn<QString>("runtime");  // what XDG_RUNTIME_DIR names
    QTest::addColumn<QString>("expected");
    // The runtime value is both the name below the test's folder and the kind of entry the test
    // builds there. An expected value that starts with a slash is taken as it is; others are names
    // below that folder.
    const struct {
      const char* name;
      const char* tmpdir;
      const char* runtime;
      const char* expected;
    } cases[] = {
        {"TMPDIR first", "chosen", "private", "chosen"},
        {"empty TMPDIR is unset", "", "private", "private"},
        {"private runtime directory", "<unset>", "private", "private"},
        {"runtime directory readable by the group", "<unset>", "group", "/tmp"},
        {"runtime directory open to others", "<unset>", "others", "/tmp"},
        {"runtime directory is a link", "<unset>", "link", "/tmp"},
        {"runtime directory is a file", "<unset>", "file", "/tmp"},
        {"runtime directory of another user", "<unset>", "foreign", "/tmp"},
        {"runtime directory missing", "<unset>", "missing", "/tmp"},
        {"relative runtime directory", "<unset>", "relative", "/tmp"},
        {"neither", "<unset>", "<unset>", "/tmp"},
    };
    for (const auto& c : cases) {
      QTest::newRow(c.name) << QString::fromUtf8(c.tmpdir) << QString::fromUtf8(c.runtime)
                            << QString::fromUtf8(c.expected);
    }
  }

  void temporaryDirectoryIsTheUsersOwn() {
    QFETCH(QString, tmpdir);
    QFETCH(QString, runtime);
    QFETCH(QString, expected);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    // The row "relative" changes the current directory, which belongs to the whole process and so
    // must be put back for later tests.
    const QString savedCurrent = QDir::currentPath();
    // Permissions are set in a second step because mkdir is subject to the umask, while these rows
    // depend on exact bits.
    const auto makeDirectory = [&](const QString& name, QFile::Permissions permissions) {
      return QDir(base.path()).mkdir(name) &&
             QFile::setPermissions(base.filePath(name), permissions);
    };
    const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // Values that match no branch below, such as "missing", leave this path without anything
    // behind it.
    QString runtimePath = base.filePath(runtime);
    if (runtime == QLatin1String("private")) {
      QVERIFY(makeDirectory(runtime, owner));
    } else if (runtime == QLatin1String("group")) {
      // Mode 0750: the group may read and enter, and that alone must rule the directory out.
      QVERIFY(makeDirectory(runtime, owner | QFile::ReadGroup | QFile::ExeGroup));
    } else if (runtime == QLatin1String("others")) {
      // Mode 0701: a single bit for others is enough to rule it out.
      QVERIFY(makeDirectory(runtime, owner | QFile::ExeOther));
    } else if (runtime == QLatin1String("link")) {
      // The link's target is a directory that would be accepted under its own name, so only the
      // link can be the reason for falling back to /tmp.
      QVERIFY(makeDirectory(QStringLiteral("private"), owner));
      QVERIFY(QFile::link(base.filePath(QStringLiteral("private")), runtimePath));
    } else if (runtime == QLatin1String("file")) {
      QFile file(runtimePath);
      QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (runtime == QLatin1String("foreign")) {
      QVERIFY(makeDirectory(runtime, owner));
      // Also nonzero when chown cannot be started. The skip leaves the test before the environment
      // is touched.
      if (QProcess::execute(QStringLiteral("chown"), {QStringLiteral("4321"), runtimePath}) != 0) {
        QSKIP("handing a directory to another user needs root");
      }
    } else if (runtime == QLatin1String("relative")) {
      QVERIFY(makeDirectory(runtime, owner));
      // With this current directory the relative name does lead to a private directory, so it must
      // be turned down for being relative and not for being absent.
      QVERIFY(QDir::setCurrent(base.path()));
      runtimePath = runtime;
    }
    if (tmpdir != QLatin1String("<unset>") && !tmpdir.isEmpty()) {
      QVERIFY(QDir(base.path()).mkdir(tmpdir));
    }

    const QByteArray savedTmpdir = qgetenv("TMPDIR");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // qgetenv() gives an empty array both for an unset variable and for an empty one; these flags
    // keep the two apart when the values are restored.
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // Tells unset from empty: "<unset>" removes the variable, while an empty value leaves it set
    // to nothing, as the row "empty TMPDIR is unset" needs.
    const auto set = [](const char* name, const QString& value) {
      if (value == QLatin1String("<unset>")) {
        qunsetenv(name);
      } else {
        qputenv(name, QFile::encodeName(value));
      }
    };
    set("TMPDIR",
        tmpdir.isEmpty() || tmpdir == QLatin1String("<unset>") ? tmpdir : base.filePath(tmpdir));
    set("XDG_RUNTIME_DIR", runtime == QLatin1String("<unset>") ? runtime : runtimePath);
    QFuture<QString> provided = tessel::temporaryDirectory();
    QTRY_VERIFY(provided.isFinished());
    // Put back once the future has finished, and before the comparison, which leaves the test if
    // it fails.
    hadTmpdir ? qputenv("TMPDIR", savedTmpdir) : qunsetenv("TMPDIR");
    hadRuntime ? qputenv("XDG_RUNTIME_DIR", savedRuntime) : qunsetenv("XDG_RUNTIME_DIR");
    QDir::setCurrent(savedCurrent);

    // For example, "private" becomes the full path below the test's folder, while "/tmp" is
    // compared as it stands.
    QCOMPARE(provided.result(), expected.startsWith(u'/') ? expected : base.filePath(expected));
  }

  void temporaryDirectoryFailsWithoutAPath_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("relative") << QStringLiteral("relative/dir");
    // Absolute, but /proc lets nobody create a directory, not even root, so this row fails on
    // creation wherever it runs.
    QTest::newRow("cannot create") << QStringLiteral("/proc/nemora-test");
  }

  void temporaryDirectoryFailsWithoutAPath() {
    QFETCH(QString, path);
    try {
      tessel::resolveTemporaryDirectory(path);
      QFAIL("expected an error");
    } catch (const std::runtime_error& error) {
      // The three causes share one message, so a caller cannot tell them apart by its text.
      QCOMPARE(QString::fromUtf8(error.what()),
               QStringLiteral("Unable to get temporary directory"));
    }
  }

 private:
  // Shared by the tests and removed with its contents when the test object is destroyed.
  QTemporaryDir assetsDir_;
};

// Provides the QApplication that the widgets in these tests need.
QTEST_MAIN(EngineTest)
#include "tst_engine.moc"
