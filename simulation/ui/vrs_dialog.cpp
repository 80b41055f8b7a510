/** @file vrs_dialog.cpp The library files dialog of the rolling stock. */
#include "simulation/ui/vrs_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "layout/library_model.h"
#include "simulation/rolling_stock_libraries.h"

// Close is the default button and Remove gives up its auto-default, so that Enter does not start a
// deletion.
TForm_VRS::TForm_VRS(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_VRS"));
    setWindowTitle(QStringLiteral("Rolling stock libraries"));
    auto *layout = new QVBoxLayout(this);
    LB_VRS = new QListWidget(this);
    LB_VRS->setObjectName(QStringLiteral("LB_VRS"));
    LB_VRS->setMinimumSize(501, 225);
    layout->addWidget(LB_VRS, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    B_Remove_dntr_ = new QPushButton(QStringLiteral("Remove..."), this);
    B_Remove_dntr_->setObjectName(QStringLiteral("B_Remove_dntr_"));
    B_Remove_dntr_->setAutoDefault(false);
    B_Close_dntr_ = new QPushButton(QStringLiteral("Close"), this);
    B_Close_dntr_->setObjectName(QStringLiteral("B_Close_dntr_"));
    B_Close_dntr_->setDefault(true);
    buttons->addWidget(B_Remove_dntr_);
    buttons->addWidget(B_Close_dntr_);
    layout->addLayout(buttons);
    connect(B_Remove_dntr_, &QPushButton::clicked, this, &TForm_VRS::B_Remove_dntr_Click);
    connect(B_Close_dntr_, &QPushButton::clicked, this, &QDialog::accept);
}

// The list is filled again at each show event, so files that came or went since the last time are
// taken into account.
void TForm_VRS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm_VRS::FormShow()
{
    LB_VRS->clear();
    const TLibraries &libraries = TrackLibraries().Libraries;
    for (size_t i = 0; i < libraries.size(); ++i) {
        // Libraries whose file is gone are skipped, so a row number is not a table index. If the
        // file of entry 0 is missing, row 0 carries index 1 in its user data.
        if (!QFileInfo(libraries[i].Path).isFile())
            continue;
        auto *item = new QListWidgetItem(StockLibraryCaption(libraries[i]), LB_VRS);
        item->setData(Qt::UserRole, qint64(i));
    }
    if (LB_VRS->count() > 0)
        LB_VRS->setCurrentRow(0);
    B_Remove_dntr_->setEnabled(LB_VRS->count() > 0);
}

void TForm_VRS::B_Remove_dntr_Click()
{
    QListWidgetItem *item = LB_VRS->currentItem();
    if (!item)
        return;
    const QString twoBreaks = QStringLiteral("\n\n");
    // Any answer but Yes, closing the message included, leaves the file and the list as they are.
    if (ShowMessageEx(Translate(QStringLiteral("$RTS_RemoveLibraryFileQuery")) + twoBreaks + item->text(),
                      TMsgDlgType::mtWarning, mbYesNoCancel) != mrYes)
        return;
    // The table is only read: its libraries stay loaded until the program starts again.
    const TLibraries &libraries = TrackLibraries().Libraries;
    const qint64 index = item->data(Qt::UserRole).toLongLong();
    // The range test comes first, so the table is not read with a bad index. A failed deletion
    // gives the same message and keeps the entry in the list.
    if (index < 0 || index >= qint64(libraries.size()) || !QFile::remove(libraries[size_t(index)].Path)) {
        ShowMessageEx(Translate(QStringLiteral("$RTS_CannotRemoveLibraryFile")), TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    // Deleting the item also takes it out of the list widget. The indices in the other items stay
    // valid because the table keeps all its entries.
    delete item;
    // With no row left there is nothing to remove; otherwise the first row is selected, so the
    // button has a target again.
    if (LB_VRS->count() == 0)
        B_Remove_dntr_->setEnabled(false);
    else
        LB_VRS->setCurrentRow(0);
    ShowMessageEx(Translate(QStringLiteral("$RTS_LibraryFileRemoved")) + twoBreaks +
                      Translate(QStringLiteral("$RTS_RestartRequired")),
                  TMsgDlgType::mtInformation, mbOKOnly);
}
