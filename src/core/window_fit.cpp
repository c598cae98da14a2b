#include "core/window_fit.h"

#include <algorithm>

namespace vtr {

namespace {

// The client length that fits AAvailable with AFrame around it, ADocumented where it fits.
int FitLength(int ADocumented, int AAvailable, int AFrame)
{
    return std::max(0, std::min(ADocumented, AAvailable - AFrame));
}

// Where a framed length AOuter starts when centred on AAvailableLength from AAvailableStart;
// never before the area's start.
int CentredStart(int AAvailableStart, int AAvailableLength, int AOuter)
{
    return AAvailableStart + std::max(0, (AAvailableLength - AOuter) / 2);
}

} // namespace

TVTRWindowFit FitWindowToArea(QSize ASize, QSize AMinimumSize, const QRect &AAvailable,
                              const QMargins &AFrame)
{
    const int frameWidth = AFrame.left() + AFrame.right();
    const int frameHeight = AFrame.top() + AFrame.bottom();
    const int width = FitLength(ASize.width(), AAvailable.width(), frameWidth);
    const int height = FitLength(ASize.height(), AAvailable.height(), frameHeight);
    const int left = CentredStart(AAvailable.left(), AAvailable.width(), width + frameWidth);
    const int top = CentredStart(AAvailable.top(), AAvailable.height(), height + frameHeight);

    TVTRWindowFit fit;
    fit.Geometry = QRect(left + AFrame.left(), top + AFrame.top(), width, height);
    fit.MinimumSize = QSize(std::clamp(AMinimumSize.width(), 0, width),
                            std::clamp(AMinimumSize.height(), 0, height));
    return fit;
}

} // namespace vtr
