// The startup benchmark's baseline: the least a Qt Widgets program does to
// put one window of the updater's size (900 x 750) on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(900, 750);
  window.show();
  return app.exec();
}
