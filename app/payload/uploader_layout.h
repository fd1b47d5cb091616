// Where this run's files lie in the working directory, and how the staged
// uploader is started from there. Built once from the temporary directory,
// then handed to staging, decryption and the flashing job.
#pragma once

#include <QList>
#include <QString>

#include "output_file.h"

namespace nemora {

// The encrypted payloads that the bundle carries; their names never change.
inline const QString kFirmwareFileName = QStringLiteral("Nemora01_V1100.enc");
inline const QString kConfigFileName = QStringLiteral("avrdude.enc");

// The wizard's working folder below the temporary directory, and the
// uploader's folder below a working folder, which holds every file of the run.
inline const QString kWorkingFolderName = QStringLiteral("Nemora01FirmwareUpdater");
inline const QString kUploaderFolderName = QStringLiteral("avrdude");

// A file that staging copies out of the asset bundle.
struct StagedFile {
  // Below the bundle's "assets/" folder.
  QString sourceName;
  // Relative to the working directory.
  QString destinationName;
  OutputFileMode mode = OutputFileMode::Data;
};

// One way to start the staged uploader.
struct UploaderProgram {
  QString path;
  QString workingDirectory;
  // The staged file that path names, relative to the working directory: it
  // is started only while it holds what staging wrote.
  QString stagedName;
  // The file that must hold what staging wrote to stagedName, when it is not
  // that staged file itself but the copy in the delivered folder that
  // staging copied from; empty for the staged file.
  QString deliveredFile;
};

struct UploaderLayout {
  QString tempDirPath;
  // tempDirPath + "/" + the working folder's name + "/", such as
  // "/tmp/Nemora01FirmwareUpdater/": always "/"-separated, with a trailing
  // separator, and never normalised.
  QString workingDirectory;
  // In copy order: the platform's uploader, then the firmware payload and
  // the configuration payload.
  QList<StagedFile> stagedFiles;
  // Tried in this order until one starts.
  QList<UploaderProgram> programs;
  // Whether an uploader starts only while its folder holds nothing but this
  // pass's files (checkUploaderFolderHoldsOnlyOurs, staging_record.h): on
  // Windows, where a program finds its libraries in its own folder first.
  bool closedUploaderFolder = false;
  // The payloads and their plain forms, relative to the working directory.
  QString configPayload;
  QString configPlain;
  QString firmwarePayload;
  QString firmwarePlain;

  // The full path of a name relative to the working directory.
  QString pathOf(const QString& name) const { return workingDirectory + name; }
};

// workingFolderName is the program's own folder below the temporary
// directory: kWorkingFolderName for the wizard. Programs with folders of their
// own never touch each other's files. assetBundleRoot, when given, is the
// folder of the delivered asset bundle, whose uploader is tried when the
// staged one cannot be started (on Windows, where security software refuses
// programs in the temporary folder).
UploaderLayout makeUploaderLayout(const QString& tempDirPath, const QString& workingFolderName,
                                  const QString& assetBundleRoot = QString());

// The plain form of a payload: every ".enc" in its name becomes plainSuffix.
QString plainPayloadName(const QString& encryptedName, const QString& plainSuffix);

// The platform's part of the layout, in a file of each platform's own.
struct PlatformUploader {
  QList<StagedFile> files;
  QList<UploaderProgram> programs;
  bool closedUploaderFolder = false;
};
PlatformUploader platformUploader(const QString& tempDirPath, const QString& workingFolderName,
                                  const QString& assetBundleRoot);

}  // namespace nemora
