#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "storage/database.h"

#include <QMainWindow>

#include <memory>

namespace vtr {

// The main window. Construction starts the log, opens and checks the database and
// builds the window; a failure inside the guarded part is logged, shown through the
// dialog interface and thrown again, so the caller ends the process.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TMainForm(const IVTRClock &AClock, IVTRDialogs &ADialogs, QWidget *AParent = nullptr);
    ~TMainForm() override;

    TVTRDatabase *Database() const { return FDatabase.get(); }

private:
    void Shutdown() noexcept;

    const IVTRClock &FClock;
    IVTRDialogs &FDialogs;
    std::unique_ptr<TVTRDatabase> FDatabase;
    bool FShuttingDown = false;
};

} // namespace vtr
