#pragma once
/** @file unlisted_files_panel.h The files of the open dialog's folder that its own list leaves out: Qt
 *  lists only names that are valid UTF-8, so a plan whose name holds other bytes (made on another system,
 *  copied from an old disk) would never show. The panel lists them under the dialog's list, read from the
 *  folder by their bytes, and a double click (or Enter) on one opens it. */
#include <QString>
#include <QWidget>

class QFileDialog;
class QListWidget;

class TUnlistedFilesPanel : public QWidget {
public:
    /** Adds the panel under the list of a dialog Qt draws itself; returns nullptr for a dialog the system
     *  draws (which lists every name by itself). */
    static TUnlistedFilesPanel *AddTo(QFileDialog &dialog);

    /** The name of the file chosen in the panel, as FileNameText of its bytes; empty when none was. */
    QString ChosenName() const { return Chosen; }

private:
    explicit TUnlistedFilesPanel(QFileDialog &dialog);
    /** Lists the files of the shown folder that match the chosen file type and whose names are not UTF-8;
     *  the panel shows only while there is one. */
    void Fill();

    QFileDialog &Dialog;
    QListWidget *Files = nullptr;
    QString Chosen;
};
