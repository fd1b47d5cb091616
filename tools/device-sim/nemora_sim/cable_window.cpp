/*
 * Shows the simulator's cable state as a button and a status line. A click only asks the simulator
 * to switch; the texts follow when statusChanged leads to refresh(), so the window keeps no cable
 * state of its own.
 */
#include "cable_window.h"

#include <QFont>
#include <QVBoxLayout>

#include "simulator.h"

CableWindow::CableWindow(Simulator& simulator)
    : simulator_(simulator), cableButton_(new QPushButton(this)), statusLine_(new QLabel(this)) {
  setWindowTitle("Simulated Nemora01");
  QFont big = cableButton_->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  cableButton_->setFont(big);
  cableButton_->setMinimumHeight(72);
  statusLine_->setWordWrap(true);
  statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cableButton_);
  layout->addWidget(statusLine_);
  resize(440, 150);

  connect(cableButton_, &QPushButton::clicked, this,
          [this] { simulator_.setPlugged(!simulator_.plugged()); });
  connect(&simulator_, &Simulator::statusChanged, this, &CableWindow::refresh);
  // The signal reports later changes only, so the first texts are set here.
  refresh();
}

void CableWindow::refresh() {
  cableButton_->setText(simulator_.plugged() ? "Unplug the cable" : "Plug in the cable");
  statusLine_->setText(simulator_.status());
}
