#include "import/sgb_import_action.h"

#include "core/errors.h"
#include "import/sgb_importer.h"
#include "planning/plan_lifecycle.h"
#include "planning/weekly_plan_repository.h"

#include <SQLiteCpp/Exception.h>

namespace vtr {

QString WithheldCompletionText(qint64 APlanID, int ARejectedRows)
{
    return QStringLiteral("Weekly plan #%1 was not completed because %2 of the CSV could not be "
                          "imported. Correct the cause shown with the rejected rows and import "
                          "the CSV again; the rows already imported are skipped.")
        .arg(APlanID)
        .arg(ARejectedRows == 1 ? QStringLiteral("1 row")
                                : QStringLiteral("%1 rows").arg(ARejectedRows));
}

QString FailedCompletionText(const QString &AReason)
{
    // The engine's own reasons come without a full stop.
    QString reason = AReason.trimmed();
    if (!reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    return QStringLiteral("The awaiting weekly plan could not be completed: %1 Import the CSV "
                          "again to complete it; the rows already imported are skipped.")
        .arg(reason);
}

TVTRSgbImportOutcome
ImportSgbCsvAndCompletePlan(SQLite::Database &AConnection, TVTRTransactionRepository &ATransactions,
                            TVTRWeeklyPlanRepository &APlans, const QString &AFileName,
                            double ACadPerUsdRate, TVTRSgbImportPage APage,
                            const TVTRRegionalFormat &AFormat, TVTRRequestProgress *AProgress)
{
    TVTRSgbImportOutcome outcome;
    outcome.Result = TVTRSilverGoldBullImporter(AFormat).ImportFile(&ATransactions, AFileName,
                                                                    ACadPerUsdRate, AProgress);
    const TVTRImportResult &result = outcome.Result;
    // A row that could not be stored (a lock, a full disk, a refusal) may be one of the
    // plan's purchases: completing now would fix the plan's actuals without it for good.
    // The plan waits until an import of the file gets through without such a row. Rows that
    // cannot be a purchase (a platinum buy, a sale the ledger refuses) would come back with
    // every import of the dealer's whole history: they hold nothing up.
    const int purchasesRejected = result.RowsRejected - result.RowsRejectedNotPurchases;
    qint64 withheldPlanId = 0;
    QString completionFailure;
    // A cancelled import has no one to report to, and the rows it did not try may be the
    // plan's purchases: the plan waits for the next import.
    if (result.Cancelled)
        return outcome;
    try {
        if (purchasesRejected > 0)
            withheldPlanId = APlans.FindOldestAwaitingPlanPurchases().PlanID;
        else
            outcome.CompletedPlanID = CompleteWeeklyPlanAfterImport(AConnection, APlans);
    } catch (const EVTRError &error) {
        // The rows are stored: the summary still goes out, with why the plan waits.
        completionFailure = error.Message();
    } catch (const SQLite::Exception &error) {
        completionFailure = QString::fromUtf8(error.what());
    }

    const QString planId = QString::number(outcome.CompletedPlanID);
    QString planSentence;
    if (!completionFailure.isEmpty()) {
        planSentence = FailedCompletionText(completionFailure);
        if (APage == TVTRSgbImportPage::WeeklyPlan)
            outcome.StatusText = planSentence;
    } else if (withheldPlanId > 0) {
        planSentence = WithheldCompletionText(withheldPlanId, result.RowsRejected);
        if (APage == TVTRSgbImportPage::WeeklyPlan)
            outcome.StatusText = planSentence;
    } else if (APage == TVTRSgbImportPage::WeeklyPlan) {
        if (outcome.CompletedPlanID > 0)
            outcome.StatusText = QStringLiteral("Weekly plan #") + planId
                + QStringLiteral(" completed from the newly imported SGB "
                                 "transactions.");
        else if (result.ImportedBuyCount == 0)
            outcome.StatusText = QStringLiteral(
                "No new SGB buys were found. The weekly plan is still awaiting CSV completion.");
        if (outcome.CompletedPlanID > 0)
            planSentence = outcome.StatusText;
    } else if (outcome.CompletedPlanID > 0) {
        planSentence = QStringLiteral("Weekly plan #") + planId
            + QStringLiteral(" was completed from the newly imported SGB buys.");
    }

    outcome.MessageText = result.SummaryText(AFormat);
    if (!planSentence.isEmpty())
        outcome.MessageText += QStringLiteral("\r\n\r\n") + planSentence;
    return outcome;
}

} // namespace vtr
