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

// Where a framed length AOuter starting at AStart comes to lie on the area from
// AAvailableStart of AAvailableLength: where it was if it lies on the area, otherwise moved
// the least distance onto it; never before the area's start.
int ClampedStart(int AStart, int AOuter, int AAvailableStart, int AAvailableLength)
{
    const int latest = AAvailableStart + std::max(0, AAvailableLength - AOuter);
    return std::clamp(AStart, AAvailableStart, latest);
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

TVTRWindowFit ClampRememberedGeometry(const QRect &ARemembered, QSize AMinimumSize,
                                      const QRect &AAvailable, const QMargins &AFrame)
{
    const int frameWidth = AFrame.left() + AFrame.right();
    const int frameHeight = AFrame.top() + AFrame.bottom();
    const int roomWidth = std::max(0, AAvailable.width() - frameWidth);
    const int roomHeight = std::max(0, AAvailable.height() - frameHeight);
    const QSize minimum(std::clamp(AMinimumSize.width(), 0, roomWidth),
                        std::clamp(AMinimumSize.height(), 0, roomHeight));
    const int width = std::clamp(ARemembered.width(), minimum.width(), roomWidth);
    const int height = std::clamp(ARemembered.height(), minimum.height(), roomHeight);
    const int left = ClampedStart(ARemembered.left() - AFrame.left(), width + frameWidth,
                                  AAvailable.left(), AAvailable.width());
    const int top = ClampedStart(ARemembered.top() - AFrame.top(), height + frameHeight,
                                 AAvailable.top(), AAvailable.height());

    TVTRWindowFit fit;
    fit.Geometry = QRect(left + AFrame.left(), top + AFrame.top(), width, height);
    fit.MinimumSize = minimum;
    return fit;
}

} // namespace vtr
