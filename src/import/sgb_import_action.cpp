#include "import/sgb_import_action.h"

#include "import/sgb_importer.h"
#include "planning/plan_lifecycle.h"

namespace vtr {

TVTRSgbImportOutcome ImportSgbCsvAndCompletePlan(SQLite::Database &AConnection,
                                                 TVTRTransactionRepository &ATransactions,
                                                 TVTRWeeklyPlanRepository &APlans,
                                                 const QString &AFileName, double ACadPerUsdRate,
                                                 TVTRSgbImportPage APage,
                                                 const TVTRRegionalFormat &AFormat)
{
    TVTRSgbImportOutcome outcome;
    outcome.Result
        = TVTRSilverGoldBullImporter(AFormat).ImportFile(&ATransactions, AFileName, ACadPerUsdRate);
    const TVTRImportResult &result = outcome.Result;
    outcome.CompletedPlanID = CompleteWeeklyPlanAfterImport(
        AConnection, APlans, result.ImportedBuyCount, result.ImportedGoldAmountCAD,
        result.ImportedSilverAmountCAD, result.ImportedGoldFineOunces,
        result.ImportedSilverFineOunces);

    const QString planId = QString::number(outcome.CompletedPlanID);
    QString planSentence;
    if (APage == TVTRSgbImportPage::WeeklyPlan) {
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
