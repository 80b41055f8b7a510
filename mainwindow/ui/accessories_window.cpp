/** @file accessories_window.cpp The accessory chooser. */
#include "mainwindow/ui/accessories_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/dialog_buttons.h"

TForm_Accessories::TForm_Accessories(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Accessories"));
    setWindowTitle(QStringLiteral("Accessories"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    CLB_AccList = new QListWidget(this);
    CLB_AccList->setObjectName(QStringLiteral("CLB_AccList"));
    layout->addWidget(CLB_AccList, 1);
    CB_AlwaysShow1 = new QCheckBox(QStringLiteral("Always show the available choices"), this);
    CB_AlwaysShow1->setObjectName(QStringLiteral("CB_AlwaysShow1"));
    CB_AlwaysShow1->setChecked(true);
    layout->addWidget(CB_AlwaysShow1);
    AddOkCancelRow(this, layout, B_OK, B_Cancel);
    resize(300, 260);

    // itemChanged also fires when the program itself alters an item, not just on a user's click,
    // so the handler relies on Filling to tell the two apart.
    connect(CLB_AccList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { CLB_AccListClickCheck(item); });
    // Uses clicked, which setChecked does not emit; with toggled, SetAlwaysShow would call back
    // into AlwaysShowChanged.
    connect(CB_AlwaysShow1, &QCheckBox::clicked, this, [this](bool checked) {
        if (AlwaysShowChanged)
            AlwaysShowChanged(checked);
    });
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_Accessories::SetAlwaysShow(bool checked)
{
    CB_AlwaysShow1->setChecked(checked);
}

void TForm_Accessories::ShowChooser(const TAccessoryChooser &chooser)
{
    Edited = chooser;
    // A Changed flag brought in with the caller's chooser must not count as an edit made here.
    Edited.Changed = false;
    setWindowTitle(Edited.Caption());
    // Building an item in the list and then setting its flags and data can emit itemChanged, which
    // would reach the model as clicks while the rows are incomplete.
    Filling = true;
    CLB_AccList->clear();
    for (const TAccessoryChoice &choice : Edited.Items) {
        auto *item = new QListWidgetItem(choice.Text, CLB_AccList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, choice.Group);
    }
    Filling = false;
    ShowChecks();
    B_OK->setFocus();
}

void TForm_Accessories::ShowChecks()
{
    Filling = true;
    // Rows and Items share one index, as ShowChooser adds the rows in model order; the double
    // bound keeps a shorter side from being overrun.
    for (int i = 0; i < CLB_AccList->count() && i < int(Edited.Items.size()); ++i)
        CLB_AccList->item(i)->setCheckState(Edited.Items[size_t(i)].Checked ? Qt::Checked : Qt::Unchecked);
    Filling = false;
}

void TForm_Accessories::CLB_AccListClickCheck(QListWidgetItem *item)
{
    if (Filling || !item)
        return;
    Edited.ClickCheck(CLB_AccList->row(item), item->checkState() == Qt::Checked);
    // The model may have changed other boxes in answer to the click, so every row is shown again
    // from it.
    ShowChecks();
}
