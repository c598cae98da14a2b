#pragma once

#include "core/date_time.h"
#include "core/plausible_values.h"

#include <QJsonValue>
#include <QString>

// How the market data service's JSON is read. Each member rule takes the value that
// should be the object holding the member, and the member's case-sensitive key; a value
// that is not a JSON object holds nothing. The rules work on a member's text form: a
// string's characters, a number's digits (64-bit integers as written, other numbers in
// their shortest round-trip form), "true" or "false"; null, an absent member, an object
// and an array have empty text.
namespace vtr {

// The member's text form.
QString JsonText(const QJsonValue &AObject, const char *AKey);

// The text form read as a finite decimal number ("." as decimal separator, no digit
// grouping, surrounding blanks allowed); a JSON string holding such a number counts.
// Throws EVTRMarketDataError "The Vantrell API field "<key>" is not a valid number."
// when the member is absent, null, empty or anything else.
double JsonNumber(const QJsonValue &AObject, const char *AKey);

// As JsonNumber, but 0 instead of the error.
double JsonOptionalNumber(const QJsonValue &AObject, const char *AKey);

// As JsonNumber; a value above 0 that lies outside ARange (PlausiblePrice or
// PlausibleUsdCadRate) is a broken answer, not a market move, and throws the same error
// as an unreadable one. Values of 0 or less are left to the caller, which treats them as
// missing.
double JsonNumber(const QJsonValue &AObject, const char *AKey, TVTRPlausibleRange ARange);

// As JsonOptionalNumber; a value above 0 that lies outside ARange gives 0 like an
// unreadable one.
double JsonOptionalNumber(const QJsonValue &AObject, const char *AKey, TVTRPlausibleRange ARange);

// True for the text forms "true" and "1" (blanks trimmed, letter case ignored); false for
// everything else, including an absent member, "yes" and 0.
bool JsonFlag(const QJsonValue &AObject, const char *AKey);

// ADefault when the member is absent or null, JsonFlag otherwise.
bool JsonFlagOrDefault(const QJsonValue &AObject, const char *AKey, bool ADefault);

// A calendar date the service sent. "yyyy-mm-dd" followed by anything names that date
// whatever follows (a time, a zone offset); any other text is read as an ISO 8601
// date-time and reduced to its UTC day. 0 for blank or unreadable text and for impossible
// dates such as 2024-02-30.
TDateTime ParseApiDate(const QString &AText);

// An ISO 8601 date-time (with "Z", a +hh:mm offset or no zone, which counts as UTC;
// fractions of a second allowed) as a UTC value; ADefault for blank or unreadable text.
TDateTime ParseApiTimestamp(const QString &AText, TDateTime ADefault);

} // namespace vtr
