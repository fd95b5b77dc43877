// SPDX-License-Identifier: MIT
// The end of the desktop session: when the session manager ends the program,
// or it is sent SIGTERM, SIGHUP or SIGINT (as logging out does), the event
// loops end at once, whatever dialog or message box is up; the dialog then
// goes. First the operator's steps are told (KestrixController::endSession):
// they let the reader's transaction in hand finish, stop a download there
// and write the rows that are in no file where the next start finds them.
// The program exits cleanly rather than being killed mid-transaction.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kestrix {

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // beforeExit runs once, on the user-interface thread, before the event
    // loops end.
    explicit SessionEnd(std::function<void()> beforeExit, QObject *parent = nullptr);
    ~SessionEnd() override;

private:
    void end();

    std::function<void()> beforeExit_;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace kestrix
