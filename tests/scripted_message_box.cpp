/** @file scripted_message_box.cpp The recording, scripted message-box handler of the tests. */
#include "tests/scripted_message_box.h"

namespace KavroTest {

TScriptedMessageBox::TScriptedMessageBox()
{
    Previous = SetMessageBoxHandler(this);
}

TScriptedMessageBox::~TScriptedMessageBox()
{
    // Nested instances must be destroyed in reverse order, or this puts back a handler that is
    // already gone.
    SetMessageBoxHandler(Previous);
}

void TScriptedMessageBox::Answer(int modalResult, bool checked)
{
    Script.emplace_back(modalResult, checked);
}

int TScriptedMessageBox::Show(TMessageRequest &request)
{
    // Copied before the answer is applied, so the record keeps the check box state as asked and
    // OnShow can already read LastMessage.
    Shown.push_back(request);
    if (OnShow)
        OnShow(request);
    if (Script.empty())
        return DefaultAnswer;
    const auto [result, checked] = Script.front();
    Script.pop_front();
    // Without a usable check box the scripted state is dropped, though its entry is still used up.
    if (!request.CheckBoxText.isEmpty() && !request.CheckBoxText.startsWith(QStringLiteral("<-cb>")))
        request.Checked = checked;
    return result;
}

void TScriptedMessageBox::Beep(TMsgDlgType type)
{
    Beeps.push_back(type);
}

QString TScriptedMessageBox::LastMessage() const
{
    return Shown.empty() ? QString() : Shown.back().Message;
}

} // namespace KavroTest
