#pragma once

#include "core/errors.h"

namespace vtr {

// The market data service's answer, or the arguments of a request, broke a rule: an
// HTTP error status, a body that is not the expected JSON, a missing or unreadable
// member, or a currency, symbol or date the service is never asked for.
VTR_DECLARE_ERROR(EVTRMarketDataError, EVTRError)

// The request failed below HTTP (name resolution, connection, TLS, time-out). The
// message is the HTTP layer's own wording, not reworded.
VTR_DECLARE_ERROR(EVTRHttpError, EVTRError)

} // namespace vtr
