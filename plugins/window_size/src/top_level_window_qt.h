// The Linux side: the engine's view is itself the top-level window.
#pragma once

#include "top_level_window.h"
#include "window_decorations.h"

class QWidget;

namespace window_size {

class QtTopLevelWindow final : public TopLevelWindow {
 public:
  // window must outlive this object.
  explicit QtTopLevelWindow(QWidget& window);

  void setTitle(const std::u16string& title) override;
  void setFrame(const WindowFrame& frame) override;
  void setMinimumSize(const WindowExtent& size) override;
  void setMaximumSize(const WindowExtent& size) override;

 private:
  QWidget& window;
  // Qt sizes the client area; the decorations are what the frame adds.
  WindowDecorations decorations;
};

}  // namespace window_size
