#include "foundation/ui/memo_routines.h"

#include <QPlainTextEdit>
#include <QTextCursor>

int32_t MemoFirstCharPos(const QPlainTextEdit &edit)
{
    // An empty edit places its first character where the caret stands.
    QTextCursor first(edit.document());
    first.setPosition(0);
    const QRect at = edit.cursorRect(first);
    const QPoint client = edit.viewport()->mapTo(&edit, at.topLeft());
    return int32_t((uint32_t(uint16_t(int16_t(client.y()))) << 16) | uint32_t(uint16_t(int16_t(client.x()))));
}
