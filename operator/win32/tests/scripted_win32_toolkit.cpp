// SPDX-License-Identifier: MIT
#include "scripted_win32_toolkit.h"

namespace kestrix::test {

// Each text goes both to said, for the probe's "said" request, and to events, so its order among
// questions and file dialogs stays visible.
void ScriptedWin32Toolkit::message(const std::string &text, MessageIcon)
{
    said.push_back(text);
    events.push_back("message " + text);
}

// Script answers are used in the order they were queued; with none left, the fallback passed in is
// returned.
Answer ScriptedWin32Toolkit::take(Answer unanswered)
{
    if (answers.empty())
        return unanswered;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedWin32Toolkit::askYesNo(const std::string &text, Answer byDefault)
{
    // With no scripted answer this returns false, since take falls back to No.
    events.push_back((byDefault == Answer::No ? "warning question " : "question ") + text);
    return take(Answer::No) == Answer::Yes;
}

Answer ScriptedWin32Toolkit::askYesNoCancel(const std::string &text)
{
    events.push_back("question with cancel " + text);
    return take(Answer::Cancel);
}

std::optional<std::string> ScriptedWin32Toolkit::choice()
{
    events.push_back("file dialog");
    // An exhausted script and a queued empty name both give no file, as a cancelled dialog would.
    if (fileChoices.empty())
        return std::nullopt;
    std::string name = fileChoices.front();
    fileChoices.pop_front();
    if (name.empty())
        return std::nullopt;
    return name;
}

std::optional<std::string> ScriptedWin32Toolkit::saveFileName(const FileDialogOptions &) { return choice(); }

std::optional<std::string> ScriptedWin32Toolkit::openFileName(const FileDialogOptions &) { return choice(); }

void ScriptedWin32Toolkit::beep(int, int) { events.push_back("beep"); }

void ScriptedWin32Toolkit::sleepMs(int ms)
{
    // The reader is not kept waiting for nothing: the wait is only noted.
    std::lock_guard lock(mutex_);
    sleeps_.push_back(ms);
}

std::vector<int> ScriptedWin32Toolkit::sleeps() const
{
    // Copied under the lock, because sleepMs may be appending from the worker thread.
    std::lock_guard lock(mutex_);
    return sleeps_;
}

} // namespace kestrix::test
