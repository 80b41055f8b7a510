#pragma once
/** @file check.h The always-on invariant check and the one exception type that carries the program's message. */
#include <stdexcept>
#include <string>

#include <QString>

/** An error the program raises deep in a call chain (a corrupt line several calls down); carries the
 *  message the user sees. Caught at the operation boundary and turned into a result. */
class EKavroError : public std::runtime_error {
public:
    explicit EKavroError(const QString &message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message; ///< the text shown to the user
};

/** A broken invariant: a programming error, never something a file or a user can cause. */
class EInternalError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace KavroCheckImpl {
[[noreturn]] void CheckFailed(const char *condition, const char *text, const char *file, int line);
}

/** Checks an invariant in every build; on failure raises EInternalError naming file and line. */
#define KAVRO_CHECK(condition, text)                                                   \
    do {                                                                               \
        if (!(condition))                                                              \
            ::KavroCheckImpl::CheckFailed(#condition, (text), __FILE__, __LINE__);     \
    } while (false)
