// The application shell: the teal theme, a white page with a top bar that
// carries the logo, and the wizard as the page's only content.
#pragma once

#include <tessel/app.h>
#include <QWidget>

#include <memory>

#include "my_stateful_widget.h"
#include "uploader_layout.h"
#include "wizard_work.h"

namespace nemora {

class AssetImage;

class MyApp : public QWidget {
  Q_OBJECT

 public:
  MyApp(std::unique_ptr<WizardWork> work, UploaderLayout layout, const tessel::AssetBundle& bundle,
        QWidget* parent = nullptr,
        MyStatefulWidget::LaterSteps laterSteps = MyStatefulWidget::LaterSteps::BuiltNow);

  QWidget* topBar() const { return topBar_; }
  AssetImage* logo() const { return logo_; }
  MyStatefulWidget* wizard() const { return wizard_; }

 private:
  QWidget* topBar_;
  AssetImage* logo_;
  MyStatefulWidget* wizard_;
};

}  // namespace nemora
