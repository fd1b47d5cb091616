// The startup benchmark's baseline: the least a Qt Widgets program does to
// put one window of the updater's view size on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1280, 720);
  window.show();
  return app.exec();
}
