// What a second copy of the updater shows in place of the wizard: an empty
// page under a notice that the updater is already running.
#pragma once

#include <QPointer>
#include <QWindow>
#include <QWidget>
#include <functional>

#include "notice_dialog.h"

namespace nemora {

class AlreadyRunningPage : public QWidget {
  Q_OBJECT

 public:
  // ok runs when the notice's "OK" is pressed.
  explicit AlreadyRunningPage(std::function<void()> ok, QWidget* parent = nullptr);

  NoticeDialog* notice() const { return notice_; }

 protected:
  // The notice opens over the page once the page is on screen.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showNotice();

  QPointer<NoticeDialog> notice_;
  QPointer<QWindow> watchedWindow_;
};

}  // namespace nemora
