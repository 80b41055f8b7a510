/** @file read_edit_float.cpp Reading a number typed in an edit box. */
#include "foundation/ui/read_edit_float.h"

#include <cmath>
#include <optional>

#include <QLineEdit>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"

bool ReadEditFloat(QLineEdit *edit, double &value)
{
    const QString text = edit->text();
    if (text.isEmpty()) {
        ShowMessageEx(Translate(QStringLiteral("$eMissingValues")), TMsgDlgType::mtError, mbOKOnly);
        edit->setFocus();
        return false;
    }
    const std::optional<double> number = TryStrToFloat(text);
    if (!number) {
        ShowMessageEx(TranslateFormat(QStringLiteral("$eInvalidValue"), {text}), TMsgDlgType::mtError, mbOKOnly);
        edit->setFocus();
        return false;
    }
    value = *number;
    return true;
}

void LimitEditNumber(QLineEdit *edit, double limit, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    edit->setProperty("kavroNumberLimit", std::floor(limit * scale) / scale);
    if (edit->property("kavroNumberLimited").toBool())
        return;
    edit->setProperty("kavroNumberLimited", true);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const double shown = edit->property("kavroNumberLimit").toDouble();
        const std::optional<double> number = TryStrToFloat(text.trimmed());
        if (!number || (std::isfinite(*number) && std::fabs(*number) <= shown))
            return;
        const QString limitText = FloatToStrG(shown);
        edit->setText(*number < 0 ? QLatin1Char('-') + limitText : limitText);
    });
}
