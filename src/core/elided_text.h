#pragma once

#include <QString>

namespace vtr {

// AText as it is when it has at most AMaxLength UTF-16 units (AMaxLength at least 2);
// otherwise its start followed by "…", AMaxLength units in all. The cut never splits a
// surrogate pair: half a pair is no character, would print as a replacement sign and makes
// the text invalid wherever it is converted. For messages that quote text from outside
// (a file's line, a server's answer) of unbounded length.
QString ElidedText(const QString &AText, qsizetype AMaxLength);

} // namespace vtr
