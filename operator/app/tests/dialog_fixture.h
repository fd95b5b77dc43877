// SPDX-License-Identifier: MIT
// The real dialog, offscreen, driving the operator's steps with a scripted
// toolkit whose posted tasks go through Qt's event loop, the real library
// and a virtual reader on COM3.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>
#include <memory>

#include "dialog_template.h"
#include "kestlink.h"
#include "qt_kestrix_dlg.h"
#include "kestsim/fault.h"
#include "kestsim/sample_records.h"
#include "kestsim/virtual_reader.h"
#include "record_list_model.h"
#include "kestrix_testing/scripted_toolkit.h"
#include "kestrix_testing/test_files.h"
#include "kestrix_testing/virtual_readers.h"

namespace kestrix {

// The scripted toolkit of the steps' tests, its tasks run by Qt's event loop
// as the real toolkit's are.
class QtScriptedToolkit : public kestrix::testing::ScriptedToolkit {
public:
    void post(std::function<void()> task) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KX_Close();
        // Where the end of a session keeps unsaved rows: never the user's.
        ::setenv("XDG_STATE_HOME", stateHome.path().c_str(), 1);
        dialog = std::make_unique<CKestrixDlg>(toolkit);
        dialog->compareTable().count = 0;
        dialog->show();
    }
    void TearDown() override
    {
        dialog.reset();
        KX_Close();
        ::unsetenv("XDG_STATE_HOME");
    }

    kestsim::VirtualReader &addReader(std::size_t records, int com = 3)
    {
        return sim.addSampleReader(com, records, kestrix::testing::kNoWirePace);
    }

    // Runs the event loop until the condition holds; false after a minute.
    static bool waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 60'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
    void settle()
    {
        ASSERT_TRUE(waitFor([this] { return !dialog->controller().busy(); })) << "the steps hang";
    }

    // A reader on COM3, connected by pressing "连接设备".
    kestsim::VirtualReader &connectedReader(std::size_t records)
    {
        auto &reader = addReader(records);
        toolkit.forget();
        click(IDC_CONNECT);
        settle();
        EXPECT_EQ(toolkit.texts(), std::vector<std::string>{"连接成功！"});
        toolkit.forget();
        reader.clearRequests();
        return reader;
    }

    // The same, with a reader that takes 10 ms for each record: a download
    // the library reads as fast as the reader answers is still running when
    // the test looks at the dialog in the middle of it.
    kestsim::VirtualReader &slowReader(std::size_t records)
    {
        auto &reader = connectedReader(records);
        reader.addFault({kestsim::FaultKind::Delay, 0x01, 1, std::nullopt, std::chrono::milliseconds{10}});
        return reader;
    }

    void click(int id) { dialog->button(id)->click(); }
    void type(int id, const QString &text) { dialog->edit(id)->setText(text); }
    QString cell(int row, int column) const { return dialog->recordList().displayText(row, column); }
    int rows() const { return dialog->recordList().rowCount(); }

    kestrix::testing::TempDir stateHome;
    kestrix::testing::VirtualReaders sim; // in KESTLINK_PORT_DIR
    QtScriptedToolkit toolkit;
    std::unique_ptr<CKestrixDlg> dialog;
};

} // namespace kestrix
