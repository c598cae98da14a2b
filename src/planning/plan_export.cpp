#include "planning/plan_export.h"

#include "core/date_time.h"
#include "core/errors.h"
#include "core/regional_format.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vtr {

namespace {

QString Quoted(const QString &AText)
{
    QString text = AText;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QByteArray WeeklyPlanHistoryCsv(const QList<TVTRWeeklyPlanRecord> &APlans)
{
    const TVTRRegionalFormat fixed = TVTRRegionalFormat::Fixed();
    const auto money
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00"), AValue); };
    const auto price
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00########"), AValue); };
    const auto ounces
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.00000000"), AValue); };
    const auto percent
        = [&](double AValue) { return fixed.FormatFloat(QStringLiteral("0.0000"), AValue); };
    const QString lineEnd = QStringLiteral("\r\n");

    QString text = QStringLiteral(
                       "Plan ID,Plan Date,Status,Currency,Contribution,Gold Spot,Gold Premium,"
                       "Silver Spot,Silver Premium,Recommended Gold,Actual Gold,Gold Variance,"
                       "Recommended Silver,Actual Silver,Silver Variance,Cash Retained,Estimated "
                       "Gold Oz,Actual Gold Oz,Estimated Silver Oz,Actual Silver Oz,Projected Gold "
                       "%,Projected Silver %,Projected Cash %")
        + lineEnd;
    for (const TVTRWeeklyPlanRecord &plan : APlans) {
        const QStringList fields {
            QString::number(plan.ID),
            Quoted(FormatIsoDate(plan.PlanDate)),
            Quoted(WeeklyPlanStatusDisplayName(plan.Status)),
            Quoted(plan.BaseCurrency),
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
        };
        text += fields.join(QLatin1Char(',')) + lineEnd;
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void WriteWeeklyPlanHistoryCsv(const QString &AFileName, const QList<TVTRWeeklyPlanRecord> &APlans)
{
    const QByteArray bytes = WeeklyPlanHistoryCsv(APlans);
    // Unbuffered, so every write reaches the file at once: a buffered file only writes at
    // commit, and a write cut short there (a full disk) still commits the truncated file.
    QSaveFile file(AFileName);
    // The file is never cancelled before its error is read: cancelling puts a text of its
    // own in place of the system's reason (the disk is full, access is denied).
    const auto fail = [&] {
        throw EVTRFileError(QStringLiteral("The weekly plan history could not be written to %1 "
                                           "(%2); free some space on that disk or choose another "
                                           "folder, then export again.")
                                .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail();
    // A write cut short reports no error; the next one, which cannot go on either, does.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        if (step <= 0)
            fail();
        written += step;
    }
    // A file that was not committed is discarded when `file` goes.
    if (!file.commit())
        fail();
}

QString WeeklyPlanHistoryExportFileName(TDateTime AToday)
{
    return QStringLiteral("Vantrell_Weekly_Plans_") + FormatIsoDate(AToday)
        + QStringLiteral(".csv");
}

QString WeeklyPlanHistoryExportedText(const QString &AFileName)
{
    return QStringLiteral("Weekly plan history exported to:\r\n")
        + QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath());
}

} // namespace vtr
