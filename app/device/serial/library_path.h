// Where libserialport is loaded from.
#pragma once

#include <QString>
#include <optional>

namespace nemora {

// The path that the build fixed for libserialport, if it fixed one.
std::optional<QString> builtInLibraryPath();

// The file to load libserialport from, worked out again at every load attempt.
// The setting is the build's own path when there is one, else the environment
// variable LIBSERIALPORT_PATH. An existing file is loaded as it is; an
// existing folder gets the default file name; any other name gets the
// platform's suffix when it has no extension; no setting at all leaves the
// default file name to the system's library search.
QString resolveLibraryPath(const std::optional<QString>& buildSetting = builtInLibraryPath());

}  // namespace nemora
