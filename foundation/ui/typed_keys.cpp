/** @file typed_keys.cpp The character a key press types. */
#include "foundation/ui/typed_keys.h"

#include <QKeyEvent>
#include <QString>

QChar TypedKeyChar(const QKeyEvent &event)
{
    const QString text = event.text();
    if (text.isEmpty() || event.key() == Qt::Key_Delete)
        return QChar();
    return text.at(0);
}
