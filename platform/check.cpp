/*
 * Builds a failed KAVRO_CHECK's message and throws it, so control never returns to the check.
 */
#include "platform/check.h"

namespace KavroCheckImpl {

void CheckFailed(const char *condition, const char *text, const char *file, int line)
{
    // None of the three C strings may be null, as each is appended up to its terminator.
    throw EInternalError(std::string("Internal error: ") + text + " (" + condition + ") at " + file + ":" +
                         std::to_string(line));
}

} // namespace KavroCheckImpl
