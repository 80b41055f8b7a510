#pragma once
/** @file window_system_error.h The error the window system reports to the program (a refused call, a
 *  lost window), with the system's error number, so that a caller can tell "access denied" apart. */
#include <cerrno>

#include "platform/check.h"

/** An error of the window system: the message the user sees and the system's error number. */
class EWindowSystemError : public EKavroError {
public:
    EWindowSystemError(const QString &message, int errorCode) : EKavroError(message), ErrorCode(errorCode) {}
    /** Returns whether the system refused the call for want of rights. */
    bool AccessDenied() const { return ErrorCode == EACCES || ErrorCode == EPERM; }
    int ErrorCode = 0; ///< the system's error number (errno), 0 when it gave none
};
