// SPDX-License-Identifier: MIT
// A toolkit for tests of the operator's steps and of the front ends: records
// every message, question, file dialog, beep and wait in order and answers
// from a script. Scripted<Base> scripts the boxes, file dialogs, beeps,
// waits and clock of any toolkit and leaves its posting of tasks as Base
// has it: ScriptedToolkit keeps the tasks until the test runs them (the
// test's own thread is the user-interface thread), and the Windows probes'
// Scripted<Win32Toolkit> hands them to the dialog as window messages, as in
// the program. Header-only but for ScriptedToolkit's task queue, so that
// the Windows probes build it too.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit.h"

namespace kestrix::testing {

template <typename Base> class Scripted : public Base {
public:
    struct Message {
        std::string text;
        MessageIcon icon;
    };

    // An answer to a question: true for Yes, false for No, or an Answer.
    struct Reply {
        Reply(bool yes) : answer(yes ? Answer::Yes : Answer::No) {}
        Reply(Answer a) : answer(a) {}
        Answer answer;
    };

    void message(const std::string &text, MessageIcon icon) override
    {
        if (onMessage)
            onMessage(text);
        messages.push_back({text, icon});
        events.push_back("message: " + text);
    }
    // Noted in events as "question: TEXT", or "warning question: TEXT" when
    // Enter answers No.
    bool askYesNo(const std::string &text, Answer byDefault) override
    {
        questions.push_back(text);
        questionDefaults.push_back(byDefault);
        events.push_back((byDefault == Answer::No ? "warning question: " : "question: ") + text);
        return takeAnswer(Answer::No) == Answer::Yes;
    }
    // Noted as "question with cancel: TEXT".
    Answer askYesNoCancel(const std::string &text) override
    {
        questions.push_back(text);
        questionDefaults.push_back(Answer::Yes);
        events.push_back("question with cancel: " + text);
        return takeAnswer(Answer::Cancel);
    }
    std::optional<std::string> saveFileName(const FileDialogOptions &options) override
    {
        return takeFileChoice(options);
    }
    std::optional<std::string> openFileName(const FileDialogOptions &options) override
    {
        return takeFileChoice(options);
    }
    void beep(int frequencyHz, int durationMs) override
    {
        beeps.emplace_back(frequencyHz, durationMs);
        events.push_back("beep");
    }
    void sleepMs(int ms) override
    {
        // The reader is not kept waiting for nothing: the wait is only noted.
        std::lock_guard lock(sleepsMutex_);
        sleeps_.push_back(ms);
    }
    LocalTime localTime() override { return now; }

    // Called before each message box is shown: a test can act while one is up.
    std::function<void(const std::string &)> onMessage;

    // Answers, taken in order; a question without one is answered No (or
    // Cancel, where it has that button; a Cancel is No where it has not),
    // and a file dialog without one, or with an empty name, is cancelled.
    std::deque<Reply> answers;
    std::deque<std::string> fileChoices;
    LocalTime now{2024, 12, 31, 23, 59, 58};

    std::vector<Message> messages;
    std::vector<std::string> questions;
    std::vector<Answer> questionDefaults; // the button Enter presses, one a question
    std::vector<FileDialogOptions> fileDialogs;
    std::vector<std::pair<int, int>> beeps;
    std::vector<std::string> events; // "message: ...", "question: ...", "beep", "file dialog"

    std::vector<std::string> texts() const
    {
        std::vector<std::string> result;
        for (const auto &m : messages)
            result.push_back(m.text);
        return result;
    }
    std::vector<int> sleeps() const
    {
        std::lock_guard lock(sleepsMutex_);
        return sleeps_;
    }
    void forget()
    {
        messages.clear();
        questions.clear();
        questionDefaults.clear();
        fileDialogs.clear();
        beeps.clear();
        events.clear();
        std::lock_guard lock(sleepsMutex_);
        sleeps_.clear();
    }

private:
    Answer takeAnswer(Answer unanswered)
    {
        if (answers.empty())
            return unanswered;
        const Answer answer = answers.front().answer;
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> takeFileChoice(const FileDialogOptions &options)
    {
        fileDialogs.push_back(options);
        events.push_back("file dialog");
        if (fileChoices.empty())
            return std::nullopt;
        std::string choice = fileChoices.front();
        fileChoices.pop_front();
        if (choice.empty())
            return std::nullopt;
        return choice;
    }

    mutable std::mutex sleepsMutex_; // sleepMs comes from the worker
    std::vector<int> sleeps_;
};

class ScriptedToolkit : public Scripted<Toolkit> {
public:
    void post(std::function<void()> task) override;

    // Runs posted tasks, waiting for more as they come, until done() holds
    // after one; false when it still does not after the limit (a hang).
    bool runUntil(const std::function<bool()> &done, std::chrono::seconds limit = std::chrono::seconds(60));
    // Runs what is posted already, without waiting.
    void runPending();

private:
    std::mutex tasksMutex_; // post comes from the worker
    std::condition_variable posted_;
    std::deque<std::function<void()>> tasks_;
};

} // namespace kestrix::testing
