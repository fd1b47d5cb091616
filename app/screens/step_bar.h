// The horizontal step bar: numbered circles with the steps' titles, joined
// by lines. Every step up to and including the shown one is active.
#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

namespace nemora {

class StepBarItem : public QWidget {
  Q_OBJECT

 public:
  StepBarItem(int index, QString title, QWidget* parent = nullptr);

  int index() const { return index_; }
  QString number() const { return QString::number(index_ + 1); }
  const QString& title() const { return title_; }
  bool isActive() const { return active_; }
  bool isCurrent() const { return current_; }
  void setStatus(bool active, bool current);

  QSize sizeHint() const override;

 signals:
  void tapped(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int index_;
  QString title_;
  bool active_ = false;
  bool current_ = false;
};

class StepBar : public QWidget {
  Q_OBJECT

 public:
  explicit StepBar(const QStringList& titles, QWidget* parent = nullptr);

  void setCurrentStep(int step);
  const QList<StepBarItem*>& items() const { return items_; }

 signals:
  void stepTapped(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<StepBarItem*> items_;
};

}  // namespace nemora
