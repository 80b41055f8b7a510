#pragma once
/** @file scripted_message_box.h A message-box handler for tests: it records every box and answers from
 *  a script instead of showing anything. */
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/message_box.h"

namespace KavroTest {

/** Installs itself as the message-box handler while it lives (the previous one comes back after);
 *  each box takes the next scripted answer, or `DefaultAnswer` when the script is used up. */
class TScriptedMessageBox : public IMessageBoxHandler {
public:
    TScriptedMessageBox();
    ~TScriptedMessageBox() override;
    TScriptedMessageBox(const TScriptedMessageBox &) = delete;
    TScriptedMessageBox &operator=(const TScriptedMessageBox &) = delete;

    /** Queues the answer to the next box: its modal result and the check box state it leaves. */
    void Answer(int modalResult, bool checked = false);

    int Show(TMessageRequest &request) override;
    void Beep(TMsgDlgType type) override;

    /** Returns the message of the last box shown, empty when none was. */
    QString LastMessage() const;

    std::vector<TMessageRequest> Shown; ///< every box shown, in order, as requested
    std::vector<TMsgDlgType> Beeps;     ///< every beep, in order
    int DefaultAnswer = mrOk;           ///< the answer when the script is used up
    /** Runs as each box is shown, before it is answered: a test looks at the program while the box is up. */
    std::function<void(const TMessageRequest &)> OnShow;

private:
    std::deque<std::pair<int, bool>> Script;
    IMessageBoxHandler *Previous = nullptr;
};

} // namespace KavroTest
