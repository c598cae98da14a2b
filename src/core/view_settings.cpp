/*
 * Remembers view state between runs in an INI file beside the application database. It stores the
 * window's geometry, the open page, the Performance range and chart mode, and each named list's
 * column widths and sort. Each reader validates what it finds and gives nothing, or the empty
 * text, for a missing, malformed or out-of-range value, so a hand-edited or damaged entry is
 * ignored. Each writer goes through Write, which catches exceptions and logs a warning. The page
 * table at the end maps page positions to the names stored in the file.
 */
#include "core/view_settings.h"

#include "core/app_info.h"
#include "core/log.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace vtr {

namespace {

// The file's keys. They are read back by later versions: never rename one.
const QString WindowLeftKey = QStringLiteral("Window/Left");
const QString WindowTopKey = QStringLiteral("Window/Top");
const QString WindowWidthKey = QStringLiteral("Window/Width");
const QString WindowHeightKey = QStringLiteral("Window/Height");
const QString WindowMaximizedKey = QStringLiteral("Window/Maximized");
const QString OpenPageKey = QStringLiteral("Window/Page");
const QString PerformanceRangeKey = QStringLiteral("Performance/Range");
const QString ChartModeKey = QStringLiteral("Performance/ChartMode");
// List keys are built as ListGroup, then the list name, then one of these suffixes, for example
// "Lists/<name>/SortOrder".
const QString ListGroup = QStringLiteral("Lists/");
const QString ColumnWidthsKey = QStringLiteral("/ColumnWidths");
const QString SortColumnKey = QStringLiteral("/SortColumn");
const QString SortOrderKey = QStringLiteral("/SortOrder");

// The sort order is stored as one of these words, not as Qt's enum number.
const QString AscendingCode = QStringLiteral("Ascending");
const QString DescendingCode = QStringLiteral("Descending");

// A hand-edited value with commas reads back as a list of texts rather than one text.
QStringList Texts(const QVariant &AValue)
{
    // QSettings reads a value with commas as a QStringList. A plain text is split here so that
    // both forms give the same list: "120,80" reads as two widths either way.
    if (AValue.typeId() == QMetaType::QStringList)
        return AValue.toStringList();
    return AValue.toString().split(QLatin1Char(','));
}

std::optional<int> ReadInteger(const QSettings &ASettings, const QString &AKey, int AMinimum,
                               int AMaximum)
{
    const QVariant value = ASettings.value(AKey);
    // A value with commas reads as a list and is refused, so "10,20" in a number key counts as no
    // value.
    if (!value.isValid() || value.typeId() == QMetaType::QStringList)
        return std::nullopt;
    bool ok = false;
    // Read through text, so the value parses whether QSettings returns a number or a string, with
    // surrounding blanks ignored.
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok || number < AMinimum || number > AMaximum)
        return std::nullopt;
    return number;
}

std::optional<bool> ReadFlag(const QSettings &ASettings, const QString &AKey)
{
    // Only the exact lowercase words count; "1", "yes" or "True" give nothing.
    const QString text = ASettings.value(AKey).toString().trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// A list name is one key segment of the file: a "/" or "\" would open a group of its own.
bool IsListName(const QString &AName)
{
    // ASCII letters, digits and underscores only. The empty name fails because '+' needs at least
    // one character.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]+$"));
    return name.match(AName).hasMatch();
}

} // namespace

QString TVTRViewSettings::DefaultPath()
{
    // The settings file is placed in the folder that holds the database file.
    return JoinPath(QFileInfo(AppDatabasePath()).path(), QStringLiteral("VantrellPlanner.ini"));
}

TVTRViewSettings::TVTRViewSettings(const QString &APath)
    : FPath(APath)
    // A file of its own: QSettings would otherwise choose the registry or the home folder.
    , FSettings(std::make_unique<QSettings>(APath, QSettings::IniFormat))
{ }

TVTRViewSettings::~TVTRViewSettings() = default;

void TVTRViewSettings::Write(const QString &AWhat, const std::function<void()> &ASetValues) noexcept
{
    // written stays false unless ASetValues and sync both finish and the status is not an access
    // error. Any exception from them therefore ends in the same warning, which keeps the noexcept
    // promise.
    bool written = false;
    try {
        ASetValues();
        FSettings->sync();
        // A format error tells of the file as it was read, damaged; sync has replaced it.
        written = FSettings->status() != QSettings::AccessError;
    } catch (...) {
        // Logged below like a file that cannot be written.
    }
    if (!written)
        LogWarn(QStringLiteral("Could not remember %1 in %2.").arg(AWhat, FPath));
}

std::optional<TVTRRememberedWindow> TVTRViewSettings::ReadWindow() const
{
    // Coordinates may be negative down to -RememberedPixelLimit, while sizes start at 1. If any of
    // the five values is missing or out of range, the whole window is discarded and no partial
    // geometry is returned.
    const auto left
        = ReadInteger(*FSettings, WindowLeftKey, -RememberedPixelLimit, RememberedPixelLimit);
    const auto top
        = ReadInteger(*FSettings, WindowTopKey, -RememberedPixelLimit, RememberedPixelLimit);
    const auto width = ReadInteger(*FSettings, WindowWidthKey, 1, RememberedPixelLimit);
    const auto height = ReadInteger(*FSettings, WindowHeightKey, 1, RememberedPixelLimit);
    const auto maximized = ReadFlag(*FSettings, WindowMaximizedKey);
    if (!left || !top || !width || !height || !maximized)
        return std::nullopt;
    return TVTRRememberedWindow {QRect(*left, *top, *width, *height), *maximized};
}

void TVTRViewSettings::WriteWindow(const TVTRRememberedWindow &AWindow) noexcept
{
    // setValue fills QSettings in memory; Write's sync then puts all five keys into the file in
    // one write.
    Write(QStringLiteral("the window's place"), [&] {
        FSettings->setValue(WindowLeftKey, AWindow.Geometry.left());
        FSettings->setValue(WindowTopKey, AWindow.Geometry.top());
        FSettings->setValue(WindowWidthKey, AWindow.Geometry.width());
        FSettings->setValue(WindowHeightKey, AWindow.Geometry.height());
        FSettings->setValue(WindowMaximizedKey, AWindow.Maximized);
    });
}

QString TVTRViewSettings::ReadOpenPage() const
{
    const QVariant value = FSettings->value(OpenPageKey);
    // A hand-edited value with commas comes back as a list and counts as no page.
    if (value.typeId() == QMetaType::QStringList)
        return QString();
    return value.toString().trimmed();
}

void TVTRViewSettings::WriteOpenPage(const QString &APageName) noexcept
{
    Write(QStringLiteral("the open page"), [&] { FSettings->setValue(OpenPageKey, APageName); });
}

std::optional<TVTRPerformanceRange> TVTRViewSettings::ReadPerformanceRange() const
{
    // The stored code, not an enum number, is read. An unknown or empty code gives nothing.
    return PerformanceRangeFromCode(FSettings->value(PerformanceRangeKey).toString());
}

void TVTRViewSettings::WritePerformanceRange(TVTRPerformanceRange ARange) noexcept
{
    Write(QStringLiteral("the performance range"),
          [&] { FSettings->setValue(PerformanceRangeKey, PerformanceRangeCode(ARange)); });
}

std::optional<TVTRPerformanceChartMode> TVTRViewSettings::ReadChartMode() const
{
    return ChartModeFromCode(FSettings->value(ChartModeKey).toString());
}

void TVTRViewSettings::WriteChartMode(TVTRPerformanceChartMode AMode) noexcept
{
    Write(QStringLiteral("the chart mode"),
          [&] { FSettings->setValue(ChartModeKey, ChartModeCode(AMode)); });
}

std::optional<TVTRListViewState> TVTRViewSettings::ReadListView(const QString &AListName) const
{
    // A name that could never have been written gives nothing, rather than reading keys in some
    // other group.
    if (!IsListName(AListName))
        return std::nullopt;
    const QString group = ListGroup + AListName;
    const QVariant widthsValue = FSettings->value(group + ColumnWidthsKey);
    // No widths key means this list has never been remembered.
    if (!widthsValue.isValid())
        return std::nullopt;

    TVTRListViewState state;
    for (const QString &text : Texts(widthsValue)) {
        bool ok = false;
        const int width = text.trimmed().toInt(&ok);
        // One bad width discards the whole state rather than returning a shorter list. A width of
        // 0 is kept.
        if (!ok || width < 0 || width > RememberedPixelLimit)
            return std::nullopt;
        state.ColumnWidths << width;
    }
    // The sort column must be -1 or the index of one of the stored columns, so three widths allow
    // -1 to 2.
    const auto sortColumn = ReadInteger(*FSettings, group + SortColumnKey, -1,
                                        static_cast<int>(state.ColumnWidths.size()) - 1);
    const QString order = FSettings->value(group + SortOrderKey).toString().trimmed();
    if (!sortColumn || (order != AscendingCode && order != DescendingCode))
        return std::nullopt;
    state.SortColumn = *sortColumn;
    state.SortOrder = order == AscendingCode ? Qt::AscendingOrder : Qt::DescendingOrder;
    return state;
}

void TVTRViewSettings::WriteListView(const QString &AListName,
                                     const TVTRListViewState &AState) noexcept
{
    // Names are checked before writing so that a '/' cannot open another group. A refused name is
    // logged and nothing is written.
    if (!IsListName(AListName)) {
        LogWarn(QStringLiteral("A list named \"%1\" cannot be remembered.").arg(AListName));
        return;
    }
    Write(QStringLiteral("the columns of the %1 list").arg(AListName), [&] {
        const QString group = ListGroup + AListName;
        QStringList widths;
        for (int width : AState.ColumnWidths)
            widths << QString::number(width);
        // One text, so that a list of one column reads back the same.
        FSettings->setValue(group + ColumnWidthsKey, widths.join(QLatin1Char(',')));
        FSettings->setValue(group + SortColumnKey, AState.SortColumn);
        FSettings->setValue(group + SortOrderKey,
                            AState.SortOrder == Qt::AscendingOrder ? AscendingCode
                                                                   : DescendingCode);
    });
}

namespace {

// The name of each page at its index. These names are written to the file, so the position of each
// in the array must match the page index.
constexpr const char *PageNames[]
    = {"Dashboard", "WeeklyPlan", "Transactions", "Performance", "Policy", "Settings"};

} // namespace

QString RememberedPageName(int APageIndex)
{
    // An index outside the array gives the empty text.
    return APageIndex >= 0 && APageIndex < int(std::size(PageNames))
        ? QLatin1String(PageNames[APageIndex])
        : QString();
}

int RememberedPageIndex(const QString &AName)
{
    // Exact, case-sensitive match. Any unknown name gives -1.
    for (int index = 0; index < int(std::size(PageNames)); ++index)
        if (AName == QLatin1String(PageNames[index]))
            return index;
    return -1;
}

} // namespace vtr
