// SPDX-License-Identifier: MIT
#include "qt_toolkit.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include "tone.h"

namespace kestrix {

namespace {

// One caption for every box and file dialog this toolkit opens.
const QString kCaption = QStringLiteral("Kestrix");

// MessageIcon::None, and any value outside the three cases, leaves the switch and gives a box with
// no icon.
QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QStringList qtFilters(const FileDialogOptions &options)
{
    QStringList filters;
    for (const auto &f : options.filters)
        filters << QString::fromStdString(f);
    return filters;
}

// Shared by the save and open dialogs, so the caller sets the accept mode before calling.
std::optional<std::string> run(QFileDialog &dialog, const FileDialogOptions &options)
{
    dialog.setNameFilters(qtFilters(options));
    dialog.setDefaultSuffix(QString::fromStdString(options.defaultSuffix));
    // Qt asks before overwriting by default; the option is set only to turn that question off.
    if (!options.confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancel, Esc or an empty selection all give nullopt, so callers see one "no file" case.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // The name as the system spells it, for the file functions.
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

} // namespace

void QtToolkit::message(const std::string &text, MessageIcon icon)
{
    QMessageBox box(boxIcon(icon), kCaption, QString::fromStdString(text), QMessageBox::Ok, owner_);
    box.exec();
}

// A default of No shows a warning with No preselected, so Enter does not confirm; otherwise a
// question with Yes preselected. Any close other than Yes returns false.
bool QtToolkit::askYesNo(const std::string &text, Answer byDefault)
{
    const bool warns = byDefault == Answer::No;
    QMessageBox box(warns ? QMessageBox::Warning : QMessageBox::Question, kCaption, QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, owner_);
    box.setDefaultButton(warns ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Answer QtToolkit::askYesNoCancel(const std::string &text)
{
    QMessageBox box(QMessageBox::Question, kCaption, QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner_);
    box.setDefaultButton(QMessageBox::Yes);
    // Esc maps to Cancel, not No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel; // Esc, the close button, the session's end
    }
}

std::optional<std::string> QtToolkit::saveFileName(const FileDialogOptions &options)
{
    QFileDialog dialog(owner_, kCaption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return run(dialog, options);
}

std::optional<std::string> QtToolkit::openFileName(const FileDialogOptions &options)
{
    QFileDialog dialog(owner_, kCaption);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Open accepts only a file that already exists; save accepts a new name.
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog, options);
}

void QtToolkit::beep(int frequencyHz, int durationMs)
{
    // playTone reports failure, and only then does the desktop bell sound.
    if (!playTone(frequencyHz, durationMs))
        QApplication::beep(); // no sound device: the desktop's bell
}

// Blocks the calling thread for the whole interval.
void QtToolkit::sleepMs(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

LocalTime QtToolkit::localTime()
{
    // One snapshot is taken, so the date and time fields all agree.
    const QDateTime now = QDateTime::currentDateTime();
    return {now.date().year(), now.date().month(),  now.date().day(),
            now.time().hour(), now.time().minute(), now.time().second()};
}

void QtToolkit::post(std::function<void()> task)
{
    // When the owner is unset or already gone, the application object is the context and the task
    // still runs. A task queued on the owner is dropped by Qt if the owner is destroyed before the
    // event loop reaches it.
    QObject *context = owner_ ? static_cast<QObject *>(owner_.data()) : QCoreApplication::instance();
    QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
}

} // namespace kestrix
