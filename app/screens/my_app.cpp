/*
 * Builds the application's page: a top bar with the logo above the wizard, which gets the work,
 * the uploader layout and the asset bundle. The palette is set on the page itself, and the widgets
 * inside inherit it. After construction the wizard runs by itself; this class keeps only pointers
 * to its parts, which Qt's parent ownership deletes.
 */
#include "my_app.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "asset_image.h"
#include "my_stateful_widget.h"
#include "theme.h"
#include "wizard_texts.h"

namespace nemora {

namespace {

constexpr int kTopBarHeight = 56;
constexpr int kLogoWidth = 150;
constexpr int kLogoHeight = 40;

}  // namespace

MyApp::MyApp(std::unique_ptr<WizardWork> work, UploaderLayout uploaderLayout,
             const tessel::AssetBundle& bundle, QWidget* parent,
             MyStatefulWidget::LaterSteps laterSteps)
    : QWidget(parent), topBar_(new QWidget(this)) {
  setWindowTitle(texts::kAppTitle);
  QPalette page = themedPalette(palette());
  page.setColor(QPalette::Window, Qt::white);
  setPalette(page);
  setAutoFillBackground(true);

  logo_ = new AssetImage(bundle, texts::kLogo.key, kLogoWidth, kLogoHeight,
                         texts::kLogo.description, topBar_);
  // AssetImage sets only a maximum width and may shrink to 0; this holds the logo at 150.
  logo_->setFixedWidth(kLogoWidth);
  topBar_->setFixedHeight(kTopBarHeight);
  auto* bar = new QHBoxLayout(topBar_);
  bar->setContentsMargins(16, 0, 16, 0);
  bar->addWidget(logo_, 0, Qt::AlignVCenter);
  bar->addStretch(1);

  wizard_ =
      new MyStatefulWidget(std::move(work), std::move(uploaderLayout), bundle, this, laterSteps);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The window's own limits come from the entry; the wizard's content area
  // follows the window's height and must not set them.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  layout->addWidget(topBar_);
  // The stretch gives the wizard all the height below the bar.
  layout->addWidget(wizard_, 1);
}

}  // namespace nemora
