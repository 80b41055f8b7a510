#pragma once
/** @file fake_plan_clipboard.h The system clipboard as the copy and paste commands see it: it keeps and
 *  counts what is put on it, and hands out what the test put there, or says it holds no plan text or
 *  bad data. */
#include <QByteArray>

#include "layout/plan_file_state.h"

/** Keeps the plan text put on it; `Answer` says what a read finds. */
class TRecordingPlanClipboard : public TPlanClipboard {
public:
    QByteArray Text;                            ///< the plan text on the clipboard
    int Puts = 0;                               ///< how often plan text was put on it
    bool Accept = true;                         ///< whether a put succeeds
    TClipboardRead Answer = TClipboardRead::Ok; ///< what a read finds

    bool PutPlanText(const QByteArray &text) override
    {
        ++Puts;
        Text = text;
        return Accept;
    }
    bool HasPlanText() const override { return Answer == TClipboardRead::Ok; }
    TClipboardRead GetPlanText(QByteArray &text) const override
    {
        text = Answer == TClipboardRead::Ok ? Text : QByteArray();
        return Answer;
    }
};
