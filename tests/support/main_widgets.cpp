#include "support/test_screens.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const auto screens = vtr::test::UseTestScreens();
    // Tests that rely on the user's regional settings see the same ones on every machine;
    // tests of other locales pass their own TVTRRegionalFormat.
    qputenv("LC_ALL", "en_CA.UTF-8");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
