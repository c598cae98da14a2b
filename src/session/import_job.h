#pragma once

#include "core/regional_format.h"
#include "history/request_progress.h"
#include "import/sgb_import_action.h"

#include <QEvent>
#include <QString>

#include <exception>
#include <memory>

namespace vtr {

inline constexpr QEvent::Type WM_IMPORT_DONE = static_cast<QEvent::Type>(QEvent::User + 105);

// A dealer-CSV import run beside the UI thread, on its way back: the outcome, or the error
// that ended it (rows stored before it stay stored).
class TVTRImportDoneMessage final : public QEvent
{
public:
    TVTRImportDoneMessage()
        : QEvent(WM_IMPORT_DONE)
    { }

    TVTRSgbImportOutcome Outcome;
    // Null on success.
    std::exception_ptr Error;
};

// What one import needs, copied, so the job shares nothing with the window.
struct TVTRImportJob
{
    QString DatabasePath;
    QString FileName;
    double CadPerUsdRate = 0;
    TVTRSgbImportPage Page = TVTRSgbImportPage::Transactions;
    TVTRRegionalFormat Format;
    std::shared_ptr<TVTRRequestProgress> Progress;
};

// The job's body: ImportSgbCsvAndCompletePlan on a connection of its own to the file, rows
// committed one by one; always returns its message. Any thread.
std::unique_ptr<TVTRImportDoneMessage> RunImportJob(const TVTRImportJob &AJob);

} // namespace vtr
