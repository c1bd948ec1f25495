#pragma once

#include <QString>

namespace lineaudio {

// A serial number for a source that has none: the kind, then eight hex digits that stay the
// same for the same source from run to run.
QString stableIdentifier(const QString& kind, const QString& source);

} // namespace lineaudio
