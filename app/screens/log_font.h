// The font of the uploader's log: monospaced, so that avrdude's tables keep
// their columns, and with Japanese glyphs for the paths and the system's
// messages that a Japanese system puts into the log.
#pragma once

#include <QFont>

namespace nemora {

// base with the system's fixed-pitch family first and base's own families
// (the application font, which has Japanese glyphs) after it, for what the
// fixed family cannot draw. base's size stays. Without a fixed family from
// the system, the one that a monospace style hint finds takes its place, and
// without that, the first installed scalable family with fixed pitch.
QFont logFont(const QFont& base);

}  // namespace nemora
