/*
 * Two independent helpers that leave their input as it is: one changes the gap code in a copy of a
 * joint, the other cuts a run of fields from delimited text.
 */
#include "foundation/shared_routines.h"

TJunctionPoint JointWithGapCode(const TJunctionPoint &joint, uint8_t gapCode)
{
    TJunctionPoint copy = joint;
    copy.GapCode = gapCode;
    return copy;
}

QString ExtractFieldRange(const QString &text, QChar delimiter, int32_t first, int32_t count)
{
    if (first < 1 || count < 1 || text.isEmpty())
        return text;
    // Field m starts right after the (m − 1)-th delimiter.
    qsizetype start = 0;
    for (int32_t field = 1; field < first; ++field) {
        const qsizetype next = text.indexOf(delimiter, start);
        if (next < 0)
            return text;
        start = next + 1;
    }
    // For "a|b|c|d|e", field 3 and count 2, `start` is 4 and `end` moves to 6, then 8.
    qsizetype end = start;
    for (int32_t passed = 0; passed < count; ++passed) {
        const qsizetype next = text.indexOf(delimiter, end);
        if (next < 0)
            return start == 0 ? QString() : text.left(start - 1);
        end = next + 1;
    }
    return text.left(start) + text.mid(end);
}
