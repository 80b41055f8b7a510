/*
 * Carries plan text over the system clipboard as bytes under one private MIME type, and turns
 * every clipboard change into a signal telling whether such text is there now.
 */
#include "mainwindow/ui/qt_plan_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TQtPlanClipboard::TQtPlanClipboard(QObject *parent)
    : QObject(parent)
{
    Previous = SetPlanClipboard(this);
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, [this] { emit PlanTextAvailable(HasPlanText()); });
}

TQtPlanClipboard::~TQtPlanClipboard()
{
    // A plan clipboard installed after this one stays in force; putting Previous back then would
    // displace it.
    if (PlanClipboard() == this)
        SetPlanClipboard(Previous);
}

bool TQtPlanClipboard::PutPlanText(const QByteArray &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(PlanClipboardMimeType), text);
    clipboard->setMimeData(data); // the clipboard owns the data from here on
    // Success is read back from the clipboard, since setMimeData returns nothing.
    return HasPlanText();
}

bool TQtPlanClipboard::HasPlanText() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data && data->hasFormat(QString::fromLatin1(PlanClipboardMimeType));
}

TClipboardRead TQtPlanClipboard::GetPlanText(QByteArray &text) const
{
    text.clear();
    // This also rules out a missing clipboard, so the next line may dereference it.
    if (!HasPlanText())
        return TClipboardRead::NoPlanFormat;
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    text = data ? data->data(QString::fromLatin1(PlanClipboardMimeType)) : QByteArray();
    // The format with zero bytes under it gives NoValidData, not NoPlanFormat.
    return text.isEmpty() ? TClipboardRead::NoValidData : TClipboardRead::Ok;
}
