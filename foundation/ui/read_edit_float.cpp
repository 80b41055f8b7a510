/** @file read_edit_float.cpp Reading a number typed in an edit box. */
#include "foundation/ui/read_edit_float.h"

#include <optional>

#include <QLineEdit>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"

// Emptiness is tested before conversion, so an empty box gets its own message and not the one for
// a wrong number. The text is not trimmed first.
bool ReadEditFloat(QLineEdit *edit, double &value)
{
    const QString text = edit->text();
    if (text.isEmpty()) {
        ShowMessageEx(Translate(QStringLiteral("$eMissingValues")), TMsgDlgType::mtError, mbOKOnly);
        edit->setFocus();
        return false;
    }
    const std::optional<double> number = TryStrToFloat(text);
    // Tests whether there is a number at all, so a typed 0 passes.
    if (!number) {
        ShowMessageEx(TranslateFormat(QStringLiteral("$eInvalidValue"), {text}), TMsgDlgType::mtError, mbOKOnly);
        edit->setFocus();
        return false;
    }
    value = *number;
    return true;
}
