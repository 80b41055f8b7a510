/** @file stock_messages.cpp The message sink of the rolling-stock computations. */
#include "simulation/stock_messages.h"

#include <QSet>

namespace StockMessagesImpl {

// The program's own message box with an OK button.
class TMessageBoxSink : public IStockMessageSink {
public:
    void Show(const QString &text, TMsgDlgType type) override { ShowMessageEx(text, type, mbOKOnly); }
};

TMessageBoxSink MessageBoxSink;
// Null selects MessageBoxSink; an installed sink must outlive its use here.
IStockMessageSink *Sink = nullptr;
QSet<QString> Reported;

} // namespace StockMessagesImpl

IStockMessageSink *SetStockMessageSink(IStockMessageSink *sink)
{
    // May be null; passing it back later restores the message box.
    IStockMessageSink *previous = StockMessagesImpl::Sink;
    StockMessagesImpl::Sink = sink;
    return previous;
}

void ReportStockMessage(const QString &key, const QString &text, TMsgDlgType type)
{
    using namespace StockMessagesImpl;
    if (Reported.contains(key))
        return;
    // Recorded before Show, so the same key reported while the message is still open is dropped.
    Reported.insert(key);
    (Sink ? Sink : &MessageBoxSink)->Show(text, type);
}

void BeginStockMessageRun()
{
    // Only the keys go; the installed sink stays, unlike in ResetStockMessages.
    StockMessagesImpl::Reported.clear();
}

void ResetStockMessages()
{
    StockMessagesImpl::Sink = nullptr;
    StockMessagesImpl::Reported.clear();
}
