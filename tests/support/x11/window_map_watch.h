// Every top-level window that is put on an X display while the watch runs,
// as x11_map_watch reports them: also a window that is shown for a moment
// only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class WindowMapWatch {
 public:
  struct Mapped {
    unsigned long window = 0;
    // The process that says it shows the window (_NET_WM_PID); 0 when none.
    qint64 pid = 0;
    QString title;
  };

  // Watches the display that env's DISPLAY names.
  explicit WindowMapWatch(
      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
  ~WindowMapWatch();
  WindowMapWatch(const WindowMapWatch&) = delete;
  WindowMapWatch& operator=(const WindowMapWatch&) = delete;

  // Waits until the watch runs; false when it does not come to.
  bool watching();
  // Ends the watch; the windows that were put on the display, in order.
  QList<Mapped> stop();

 private:
  QProcess watch_;
  QByteArray output_;
};
