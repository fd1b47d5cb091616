#include "ports_file.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <stdexcept>

namespace {

bool isDirective(const QByteArray& line) { return line.startsWith('!'); }

}  // namespace

PortsFile::PortsFile(QString path) : path_(std::move(path)) {}

void PortsFile::addPort(const QString& port) const {
  QByteArrayList lines = readLines();
  const QByteArray name = port.toUtf8();
  if (!lines.contains(name)) lines.append(name);
  writeLines(lines);
}

void PortsFile::removePort(const QString& port) const {
  QByteArrayList lines = readLines();
  const QByteArray name = port.toUtf8();
  lines.removeIf([&](const QByteArray& line) { return !isDirective(line) && line == name; });
  writeLines(lines);
}

QByteArrayList PortsFile::readLines() const {
  QFile file(path_);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read the ports file " + path_.toStdString() + ": " +
                             file.errorString().toStdString());
  QByteArrayList lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

void PortsFile::writeLines(const QByteArrayList& lines) const {
  QSaveFile file(path_);
  QByteArray text;
  for (const QByteArray& line : lines) text += line + '\n';
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
    throw std::runtime_error("cannot write the ports file " + path_.toStdString() + ": " +
                             file.errorString().toStdString());
}
