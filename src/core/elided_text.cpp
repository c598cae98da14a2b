/*
 * Shortens quoted text to a fixed length, backing off one unit so a surrogate pair stays whole.
 */
#include "core/elided_text.h"

namespace vtr {

QString ElidedText(const QString &AText, qsizetype AMaxLength)
{
    if (AText.size() <= AMaxLength)
        return AText;
    qsizetype kept = AMaxLength - 1;
    if (AText.at(kept - 1).isHighSurrogate())
        --kept;
    return AText.left(kept) + QChar(0x2026);
}

} // namespace vtr
