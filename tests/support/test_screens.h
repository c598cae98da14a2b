#pragma once

#include <QByteArray>
#include <QTemporaryFile>

#include <memory>

namespace vtr::test {

// The screens the offscreen platform reports while the tests run, fixed as the clock and
// the locale are: by itself it reports one 800 x 600 screen, smaller than the main window.
// Offscreen screens have no task bar, so all of a screen is available.
//   "Desktop": the primary screen, 1920 x 1080 at 100 %.
//   "Laptop": right of it, 1920 x 1040 physical pixels at 150 %, that is 1280 x 693 logical
//   ones: a 1920 x 1080 laptop panel at 150 % without its task bar.
inline constexpr int LaptopScreenIndex = 1;

// Points QT_QPA_PLATFORM at a configuration of those screens. Call before the application
// object is created and keep the returned file until it is.
inline std::unique_ptr<QTemporaryFile> UseTestScreens()
{
    // Without the file the tests still run, on the platform's own screen; those that need
    // the screens above then fail on the window sizes they check.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto file = std::make_unique<QTemporaryFile>();
    if (!file->open())
        return file;
    file->write(R"({"screens": [
        {"name": "Desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "Laptop", "x": 1920, "y": 0, "width": 1920, "height": 1040,
         "logicalDpi": 144, "logicalBaseDpi": 96, "dpr": 1}]})");
    file->close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file->fileName().toLocal8Bit());
    return file;
}

} // namespace vtr::test
