// The simulated serial library's state file, in a folder of its own that
// lives as long as this object, and the record of the names it was asked to
// look up.
#pragma once

#include <QByteArrayList>
#include <QString>
#include <QTemporaryDir>

class SimPortsFile {
 public:
  // Points NEMORA_SIM_PORTS_FILE at the file, which does not exist yet.
  SimPortsFile();

  // Replaces the file as a whole, as every writer of it must.
  void write(const QByteArrayList& lines);
  // The names looked up since the last call, in order; clears the record.
  QByteArrayList takeLookups();

  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QString path_;
  QString lookupsPath_;
};

// Points LIBSERIALPORT_PATH at the simulated serial library.
void useSimulatedSerialLibrary();
