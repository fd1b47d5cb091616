#pragma once

#include <QByteArray>
#include <QString>

// Writes the flash image as raw bytes, replacing the file in one step so that a reader never
// sees a half-written image.
void saveImage(const QString& path, const QByteArray& image);  // throws std::runtime_error
