/*
 * Turns weekly plan records into the history CSV and writes it to disk. WeeklyPlanHistoryCsv
 * formats every number with the fixed regional format, so the file never depends on the user's
 * notation. It quotes only the text fields and leaves the final encoding to CsvReportBytes.
 * WriteWeeklyPlanHistoryCsv hands those bytes to WriteReportFile. The proposed file name and the
 * message after an export are built separately.
 */
#include "planning/plan_export.h"

#include "core/csv_report.h"
#include "core/date_time.h"
#include "core/regional_format.h"

#include <QDir>
#include <QFileInfo>

namespace vtr {

QByteArray WeeklyPlanHistoryCsv(const QList<TVTRWeeklyPlanRecord> &APlans)
{
    // Fixed notation, not the user's, so a decimal comma never appears inside a number and splits
    // a CSV field.
    const TVTRRegionalFormat fixed = TVTRRegionalFormat::Fixed();
    const auto money
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00"), AValue); };
    // At least two and at most ten decimals, the "#" places shown only when needed: 2345.5 gives
    // "2345.50", 31.123456 gives "31.123456".
    const auto price
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00########"), AValue); };
    const auto ounces
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00000000"), AValue); };
    const auto percent
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.0000"), AValue); };
    QString text;
    // The header is one unquoted field whose commas make the 23 columns; the per-plan values below
    // must keep exactly this order and count.
    AppendCsvLine(text,
                  {QStringLiteral(
                      "Plan ID,Plan Date,Status,Currency,Contribution,Gold Spot,Gold Premium,"
                      "Silver Spot,Silver Premium,Recommended Gold,Actual Gold,Gold Variance,"
                      "Recommended Silver,Actual Silver,Silver Variance,Cash Retained,Estimated "
                      "Gold Oz,Actual Gold Oz,Estimated Silver Oz,Actual Silver Oz,Projected Gold "
                      "%,Projected Silver %,Projected Cash %")});
    for (const TVTRWeeklyPlanRecord &plan : APlans) {
        // Unlike the history list, actuals and variances are written for every status, not only
        // completed plans. Variance is actual minus recommended: 480 against 500 gives "-20.00".
        AppendCsvLine(text,
                      {
                          QString::number(plan.ID),
                          CsvQuoted(FormatIsoDate(plan.PlanDate)),
                          CsvQuoted(WeeklyPlanStatusDisplayName(plan.Status)),
                          CsvQuoted(plan.BaseCurrency),
                          money(plan.ContributionAmount),
                          price(plan.GoldSpotPrice),
                          price(plan.GoldPremiumPerOunce),
                          price(plan.SilverSpotPrice),
                          price(plan.SilverPremiumPerOunce),
                          money(plan.RecommendedGoldAmount),
                          money(plan.ActualGoldAmount),
                          money(plan.ActualGoldAmount - plan.RecommendedGoldAmount),
                          money(plan.RecommendedSilverAmount),
                          money(plan.ActualSilverAmount),
                          money(plan.ActualSilverAmount - plan.RecommendedSilverAmount),
                          money(plan.RecommendedCashRetained),
                          ounces(plan.EstimatedGoldFineOunces),
                          ounces(plan.ActualGoldFineOunces),
                          ounces(plan.EstimatedSilverFineOunces),
                          ounces(plan.ActualSilverFineOunces),
                          percent(plan.ProjectedGoldPercent),
                          percent(plan.ProjectedSilverPercent),
                          percent(plan.ProjectedCashPercent),
                      });
    }
    // CsvReportBytes gives the bytes of the whole file.
    return CsvReportBytes(text);
}

void WriteWeeklyPlanHistoryCsv(const QString &AFileName, const QList<TVTRWeeklyPlanRecord> &APlans)
{
    // The subject text is the start of the error message raised when writing fails.
    WriteReportFile(AFileName, WeeklyPlanHistoryCsv(APlans),
                    QStringLiteral("The weekly plan history"));
}

QString WeeklyPlanHistoryExportFileName(TDateTime AToday)
{
    // FormatIsoDate keeps only the day, so any moment of AToday gives the same name.
    return QStringLiteral("Vantrell_Weekly_Plans_") + FormatIsoDate(AToday)
        + QStringLiteral(".csv");
}

QString WeeklyPlanHistoryExportedText(const QString &AFileName)
{
    // A relative name is resolved against the current folder at the time of this call.
    return QStringLiteral("Weekly plan history exported to:\r\n")
        + QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath());
}

} // namespace vtr
