// SPDX-License-Identifier: MIT
// The application object puts Qt's own texts (message box buttons, file
// dialogs) into Chinese, and the toolkit's questions answer the keys as the
// operator expects. A program of its own: the application must be a
// KestrixApplication, and there can be but one.
#include "kestrix_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

#include "qt_toolkit.h"

namespace kestrix {
namespace {

// One KestrixApplication serves every test in the suite. It is built before the first test and
// deleted after the last, so no test may create or destroy an application of its own.
class KestrixApp : public testing::Test {
protected:
    // The overwrite argument 0 keeps any QT_QPA_PLATFORM already set. The variable must be set
    // before the application is constructed, which is when Qt chooses its platform.
    static void SetUpTestSuite()
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        app_ = new KestrixApplication(argc_, argv_);
    }
    static void TearDownTestSuite()
    {
        delete app_;
        // Nulling the pointer means a second teardown would delete nothing.
        app_ = nullptr;
    }

private:
    // Qt keeps referring to argc and argv while the application lives, so they are statics rather
    // than locals of SetUpTestSuite. The name is a writable array because argv holds char
    // pointers, not const ones.
    static inline char name_[] = "kestrix_app_tests";
    static inline char *argv_[] = {name_, nullptr};
    static inline int argc_ = 1;
    static inline KestrixApplication *app_ = nullptr;
};

// The test looks for 是 and 否 inside each button's text instead of matching it exactly, so extra
// characters around the word do not fail it.
TEST_F(KestrixApp, MessageBoxButtonsAreChinese)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Kestrix"), QStringLiteral("Delete all data ?"),
                    QMessageBox::Yes | QMessageBox::No);
    const QString yes = box.button(QMessageBox::Yes)->text();
    const QString no = box.button(QMessageBox::No)->text();
    EXPECT_TRUE(yes.contains(QStringLiteral("是"))) << yes.toStdString();
    EXPECT_TRUE(no.contains(QStringLiteral("否"))) << no.toStdString();
}

TEST_F(KestrixApp, FileDialogTextsAreChinese)
{
    // This passes whenever an installed translator maps the label to any other text. It does not
    // check that the result is Chinese.
    const QString label = QCoreApplication::translate("QFileDialog", "File &name:");
    EXPECT_NE(label, QStringLiteral("File &name:"));
}

// The question box as the key found it.
struct BoxSeen {
    // The defaults stay in place when no box was ever found, so the expectations on the fields
    // then fail instead of passing by chance.
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Presses the key on the next question box once it is up, and notes it.
void pressOnNextBox(Qt::Key key, BoxSeen &seen)
{
    // The question call blocks inside the box's own event loop, so a repeating timer with no
    // parent polls every 10 ms from within that loop. It deletes itself with deleteLater once a
    // box is up. The seen argument must outlive the key press, which holds because the caller
    // waits in the question.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, key, &seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        // Maps the default push button back to its standard button, so it can be compared with Yes
        // or No.
        seen.defaultButton = box->standardButton(box->defaultButton());
        QTest::keyClick(box, key);
    });
    poll->start(10);
}

TEST_F(KestrixApp, AWarningQuestionAnswersNoToEnter)
{
    QtToolkit toolkit;
    const struct {
        Answer byDefault;
        Qt::Key key;
        bool yes;
        QMessageBox::Icon icon;
    } cases[] = {
        {Answer::No, Qt::Key_Return, false, QMessageBox::Warning},
        {Answer::Yes, Qt::Key_Return, true, QMessageBox::Question},
        {Answer::Yes, Qt::Key_Escape, false, QMessageBox::Question},
    };
    for (const auto &c : cases) {
        BoxSeen seen;
        pressOnNextBox(c.key, seen);
        EXPECT_EQ(toolkit.askYesNo("Delete all data ?\n列表中有 5 条记录尚未保存。", c.byDefault), c.yes);
        EXPECT_EQ(seen.text, QStringLiteral("Delete all data ?\n列表中有 5 条记录尚未保存。"));
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, 2);
        EXPECT_EQ(seen.defaultButton, c.byDefault == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    }
}

// Enter takes the default, Yes. Escape gives Cancel, the third button.
TEST_F(KestrixApp, TheCloseQuestionSavesOnEnterAndStaysOnEsc)
{
    QtToolkit toolkit;
    const struct {
        Qt::Key key;
        Answer answer;
    } cases[] = {{Qt::Key_Return, Answer::Yes}, {Qt::Key_Escape, Answer::Cancel}};
    for (const auto &c : cases) {
        BoxSeen seen;
        pressOnNextBox(c.key, seen);
        EXPECT_EQ(toolkit.askYesNoCancel("列表中有 5 条记录尚未保存，是否保存？"), c.answer);
        EXPECT_EQ(seen.buttons, 3) << "是, 否 and 取消";
        EXPECT_EQ(seen.defaultButton, QMessageBox::Yes);
    }
}

} // namespace
} // namespace kestrix
