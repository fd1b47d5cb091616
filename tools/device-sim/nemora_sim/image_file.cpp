/*
 * Writes through QSaveFile, so a failed open, short write or failed commit throws and leaves an
 * earlier image as it was.
 */
#include "image_file.h"

#include <QSaveFile>
#include <stdexcept>

void saveImage(const QString& path, const QByteArray& image) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit())
    throw std::runtime_error("cannot write the flash image " + path.toStdString() + ": " +
                             file.errorString().toStdString());
}
