/*
 * Keeps the message and its UTF-8 copy, which what() returns.
 */
#include "core/errors.h"

namespace vtr {

EVTRError::EVTRError(QString AMessage)
    : FMessage(std::move(AMessage))
    , FUtf8(FMessage.toUtf8())
{}

} // namespace vtr
