#pragma once
/** @file qt_plan_clipboard.h The plan clipboard on the system clipboard, under the program's private
 *  MIME type. */
#include <QObject>

#include "layout/plan_file_state.h"

/** The private MIME type plan text travels under on the clipboard. */
inline constexpr const char *PlanClipboardMimeType = "application/x-kavroplan-olph-cbdfmt-2";

/** The system clipboard as the copy and paste commands see it; installs itself as the plan clipboard
 *  while it lives (the previous one comes back after). Tells when plan text comes or goes, so that
 *  Paste is enabled as the clipboard changes. */
class TQtPlanClipboard : public QObject, public TPlanClipboard {
    Q_OBJECT
public:
    explicit TQtPlanClipboard(QObject *parent = nullptr);
    ~TQtPlanClipboard() override;

    bool PutPlanText(const QByteArray &text) override;
    bool HasPlanText() const override;
    TClipboardRead GetPlanText(QByteArray &text) const override;

signals:
    /** The clipboard changed; `available` tells whether it holds plan text. */
    void PlanTextAvailable(bool available);

private:
    TPlanClipboard *Previous = nullptr;
};
