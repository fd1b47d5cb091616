#include "unsupported_version_dialog.h"

#include "wizard_texts.h"

namespace nemora {

UnsupportedVersionDialog::UnsupportedVersionDialog(std::function<void()> exit, QWidget* parent)
    : NoticeDialog(texts::kUnsupportedVersionTitle, texts::kUnsupportedVersionContent,
                   std::move(exit), parent) {}

}  // namespace nemora
