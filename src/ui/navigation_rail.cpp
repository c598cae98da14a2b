/*
 * Builds the rail's widgets and turns their clicks into signals. The constructor stacks the logo
 * strip, a stretch and the bottom strip in a vertical layout, then places one navigation button
 * per page name directly on the rail by geometry. Each button carries its page index as its tag,
 * which both its click handler and UpdateNavButtons read, so the tag is the only link between a
 * button and its page. Follow connects the diagnostics' two status signals straight to the two
 * setters.
 */
#include "ui/navigation_rail.h"

#include "session/service_diagnostics.h"

#include "ui/flat_button.h"
#include "ui/page_builders.h"
#include "ui/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vtr {

TVTRNavigationRail::TVTRNavigationRail(const QStringList &APageNames, const QString &AReleaseStatus,
                                       QWidget *AParent)
    : QWidget(AParent)
{
    FillBackground(this, ThemeCardColor());
    setFixedWidth(210);
    auto *railLayout = new QVBoxLayout(this);
    railLayout->setContentsMargins(0, 0, 0, 0);
    railLayout->setSpacing(0);

    QWidget *logo = CreateOpaquePanel(this, ThemeCardColor());
    logo->setFixedHeight(94);
    CreateShellLabel(logo, QStringLiteral("VANTRELL"), 20, 18, 160, 24, 13, TVTRFontStyle::Bold,
                     ThemeTextColor());
    CreateShellLabel(logo, QStringLiteral("PLANNER"), 20, 43, 160, 24, 11, TVTRFontStyle::Bold,
                     ThemeTealColor());
    railLayout->addWidget(logo);
    // The stretch pushes the bottom strip to the rail's foot and leaves the middle empty for the
    // navigation buttons.
    railLayout->addStretch(1);

    QWidget *bottom = CreateOpaquePanel(this, ThemeCardColor());
    bottom->setFixedHeight(72);
    FReleaseStatusLabel = CreateShellLabel(bottom, AReleaseStatus, 20, 12, 170, 22, 8,
                                           TVTRFontStyle::Regular, ThemeMutedTextColor());
    FReleaseStatusLabel->setObjectName(QStringLiteral("ReleaseStatus"));
    FAboutLabel = new TVTRFlatButton(QStringLiteral("ABOUT / DIAGNOSTICS"), bottom);
    FAboutLabel->setGeometry(20, 37, 170, 22);
    FAboutLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StyleLabel(FAboutLabel, 8, TVTRFontStyle::Bold, ThemeTealColor());
    connect(FAboutLabel, &TVTRFlatButton::clicked, this, &TVTRNavigationRail::AboutRequested);
    railLayout->addWidget(bottom);

    // Buttons are made after both strips; index i gets top 112 + 50 * i, so the third page (index
    // 2) sits at 212.
    for (int index = 0; index < APageNames.size(); ++index)
        FNavButtons << CreateNavButton(index, APageNames[index]);
}

TVTRFlatButton *TVTRNavigationRail::CreateNavButton(int AIndex, const QString &APageName)
{
    auto *button = new TVTRFlatButton(QStringLiteral("   ") + APageName, this);
    // A pitch of 50 leaves a 10-pixel gap between the 40-high buttons, and the first one at 112
    // clears the 94-high logo strip.
    button->setGeometry(16, 112 + 50 * AIndex, 178, 40);
    button->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->SetTag(AIndex);
    StyleNavButton(button, false);
    // Placed over the rail, outside its layout, which only stacks the logo and the bottom
    // strip.
    button->raise();
    connect(button, &TVTRFlatButton::clicked, this,
            [this, button] { emit PageRequested(button->Tag()); });
    return button;
}

void TVTRNavigationRail::UpdateNavButtons(int AIndex)
{
    for (TVTRFlatButton *button : FNavButtons)
        StyleNavButton(button, button->Tag() == AIndex);
}

void TVTRNavigationRail::SetReleaseStatus(const QString &AText, const QString &AHint)
{
    FReleaseStatusLabel->setText(AText);
    FReleaseStatusLabel->setToolTip(AHint);
}

void TVTRNavigationRail::SetReleaseStatusText(const QString &AText)
{
    FReleaseStatusLabel->setText(AText);
}

void TVTRNavigationRail::Follow(const TVTRServiceDiagnostics &ADiagnostics)
{
    // The signals' arguments match the setters' parameters, so they connect directly; Qt drops
    // each connection when either side is destroyed.
    connect(&ADiagnostics, &TVTRServiceDiagnostics::StatusChanged, this,
            &TVTRNavigationRail::SetReleaseStatus);
    connect(&ADiagnostics, &TVTRServiceDiagnostics::StatusTextChanged, this,
            &TVTRNavigationRail::SetReleaseStatusText);
}

} // namespace vtr
