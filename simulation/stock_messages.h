#pragma once
/** @file stock_messages.h Where the rolling-stock computations send the messages they raise (a vehicle
 *  that cannot be placed, a track not prepared): a sink that shows each distinct message once per run,
 *  so that a fault met by every car in every frame is reported once. */
#include <QString>

#include "foundation/message_box.h"

/** Receives the messages of the rolling-stock computations. */
class IStockMessageSink {
public:
    virtual ~IStockMessageSink() = default;
    /** Shows or records one message with an OK button. */
    virtual void Show(const QString &text, TMsgDlgType type) = 0;
};

/** Installs the sink (not owned) and returns the previous one; none puts back the program's message box. */
IStockMessageSink *SetStockMessageSink(IStockMessageSink *sink);

/** Passes the message to the sink unless a message with the same key has been passed since the run
 *  began. @param key names the fault (and, where it matters, the piece); texts that carry changing
 *  numbers share one key */
void ReportStockMessage(const QString &key, const QString &text, TMsgDlgType type);

/** Begins a new run of messages: every key may be reported once more. The power-on of the simulation
 *  and each user command on rolling stock begin one. */
void BeginStockMessageRun();

/** Puts back the message box and forgets the keys reported (tests). */
void ResetStockMessages();
