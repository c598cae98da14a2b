#pragma once

#include "history/request_runner.h"

#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace vtr::test {

// Hands the steps of background fetches to the UI thread, as the main window does. A
// failing step fails the test; it must not unwind through Qt.
class TVTRStepReceiver final : public QObject
{
protected:
    void customEvent(QEvent *AEvent) override
    {
        try {
            RunRequestStepEvent(AEvent);
        } catch (const std::exception &error) {
            ADD_FAILURE() << "a request step failed: " << error.what();
        } catch (...) {
            ADD_FAILURE() << "a request step failed with an unknown error";
        }
    }
};

} // namespace vtr::test
