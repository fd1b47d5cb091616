/*
 * Passes a port list to the simulated library through a file named in the environment, and
 * collects recorded lookups from a second file.
 */
#include "sim_ports_file.h"

#include <QFile>
#include <QSaveFile>
#include <stdexcept>

SimPortsFile::SimPortsFile()
    : path_(dir_.filePath(QStringLiteral("ports"))),
      lookupsPath_(dir_.filePath(QStringLiteral("lookups"))) {
  if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
  qputenv("NEMORA_SIM_PORTS_FILE", QFile::encodeName(path_));
}

void SimPortsFile::write(const QByteArrayList& lines) {
  // The old file stays in place until commit() replaces it, so a reader never meets a half-written
  // list.
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the ports file");
  for (const QByteArray& line : lines) file.write(line + '\n');
  file.write("!record-lookups " + QFile::encodeName(lookupsPath_) + '\n');
  if (!file.commit()) throw std::runtime_error("cannot replace the ports file");
}

QByteArrayList SimPortsFile::takeLookups() {
  QFile file(lookupsPath_);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray text = file.readAll();
  // Removed after reading, so the next call returns only newer lookups.
  file.remove();
  // Otherwise split() would add an empty last entry.
  if (text.endsWith('\n')) text.chop(1);
  return text.isEmpty() ? QByteArrayList{} : text.split('\n');
}

void useSimulatedSerialLibrary() { qputenv("LIBSERIALPORT_PATH", SIM_SERIAL_LIBRARY); }
