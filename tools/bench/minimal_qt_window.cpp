// The startup benchmark's baseline: the least a Qt Widgets program does to
// put one window of the updater's size (900 x 750) on the screen.
//
// With --with-text, the window also shows one word-wrapped line of Japanese
// text in the default font: the least a program pays for drawing any text
// at all (the font configuration, a font engine, shaping and glyphs). The
// benchmark reports it for reference only.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  if (argc > 1 && std::strcmp(argv[1], "--with-text") == 0) {
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QString::fromUtf8(
        "Nemora01とPCをUSBケーブルで接続し、Nemora01のファームウェアを最新のバージョンにアップデートできます。"));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();
  }
  window.resize(900, 750);
  window.show();
  return app.exec();
}
