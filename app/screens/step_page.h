// One step's content: its header and, below it, either a content area of a
// given height that scrolls vertically, or (the last step) the texts directly.
#pragma once

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace nemora {

class StepHeader;

class StepPage : public QWidget {
  Q_OBJECT

 public:
  enum class Body { ContentArea, Direct };

  StepPage(const QString& stepNumber, Body body, QWidget* parent = nullptr);

  StepHeader* header() const { return header_; }
  // Null for a page whose texts follow the header directly.
  QScrollArea* contentArea() const { return area_; }
  // Where the page's content goes, top to bottom.
  QVBoxLayout* body() const { return body_; }
  // Ends the content: what follows is empty space at the bottom.
  void finishBody();

  void setHeader(double progressRatio, const QString& headerText);
  void setContentAreaHeight(int height);

 private:
  StepHeader* header_;
  QScrollArea* area_ = nullptr;
  QVBoxLayout* body_;
};

}  // namespace nemora
