#include "foundation/ui/memo_routines.h"

#include <QPlainTextEdit>
#include <QTextCursor>

int32_t MemoFirstCharPos(const QPlainTextEdit &edit)
{
    // An empty edit has no character to place, as the window system answers −1 there.
    if (edit.document()->isEmpty())
        return 0;
    QTextCursor first(edit.document());
    first.setPosition(0);
    const QRect at = edit.cursorRect(first);
    const QPoint client = edit.viewport()->mapTo(&edit, at.topLeft());
    return int32_t((uint32_t(uint16_t(int16_t(client.y()))) << 16) | uint32_t(uint16_t(int16_t(client.x()))));
}
