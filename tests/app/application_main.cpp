#include "app/application.h"

#include <gtest/gtest.h>

// The application's own QApplication subclass, so its top-level error handling is what
// the tests run under.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vtr::TVTRApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
