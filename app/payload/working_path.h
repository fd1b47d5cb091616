// Paths inside the working directory whose directories are known to be ours.
#pragma once

#include <QString>

#include "uploader_layout.h"

namespace nemora {

// The full path of name, a "/"-separated path relative to the working
// directory, after creating every missing directory on the way: the
// temporary directory as the system makes directories, the working directory
// and the ones below it private to the user (see private_directory.h).
// Throws when a directory cannot be made or one is not safe to use.
QString prepareWorkingPath(const UploaderLayout& layout, const QString& name);

// The full path of name after checking the working directory and the
// directories below it on the way to name; creates nothing.
QString checkWorkingPath(const UploaderLayout& layout, const QString& name);

}  // namespace nemora
