/** @file list_selector_dialog.cpp The selection-by-list dialog. */
#include "mainwindow/ui/list_selector_dialog.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/dialog_buttons.h"

// Builds a check list of a plan's parts and turns the ticked lines into a selection. FillPartsList
// must run first: it keeps the plan's address and the rows behind the lines, and B_SelectClick
// hands both on with one tick per line, so the plan must outlive that use.
TForm_ListSelector::TForm_ListSelector(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_ListSelector"));
    setWindowTitle(QStringLiteral("Select by list"));
    setSizeGripEnabled(true);
    resize(420, 360);
    auto *column = new QVBoxLayout(this);
    CLB_Parts_dntr_ = new QListWidget(this);
    CLB_Parts_dntr_->setObjectName(QStringLiteral("CLB_Parts_dntr_"));
    column->addWidget(CLB_Parts_dntr_, 1);
    // The two button pointers are null until this call sets them, so the connections come after
    // it.
    AddOkCancelRow(this, column, B_Select, B_Close, "B_Select", QStringLiteral("Select"), "B_Close",
                   QStringLiteral("Close"));
    connect(B_Select, &QPushButton::clicked, this, [this] { B_SelectClick(); });
    connect(B_Close, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_ListSelector::FillPartsList(TRailway &plan)
{
    Plan = &plan;
    // The leading :: calls the free function; without it the name would find this method.
    ListSelectorParts = ::FillPartsList(plan);
    CLB_Parts_dntr_->clear();
    for (const QString &line : PartsListLines(ListSelectorParts)) {
        auto *item = new QListWidgetItem(line, CLB_Parts_dntr_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    CLB_Parts_dntr_->setFocus();
}

void TForm_ListSelector::B_SelectClick()
{
    if (!Plan)
        return;
    std::vector<bool> ticked;
    // Ticks follow line order: three lines with only the second ticked give false, true, false.
    for (int i = 0; i < CLB_Parts_dntr_->count(); ++i)
        ticked.push_back(CLB_Parts_dntr_->item(i)->checkState() == Qt::Checked);
    SelectListedParts(*Plan, ListSelectorParts, ticked);
    if (SelectionChanged)
        SelectionChanged();
}
