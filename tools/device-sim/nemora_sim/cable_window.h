#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

class Simulator;

// One big button for the cable and a status line: everything a person at the bench needs.
class CableWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CableWindow(Simulator& simulator);

 private:
  void refresh();

  Simulator& simulator_;
  QPushButton* cableButton_;
  QLabel* statusLine_;
};
