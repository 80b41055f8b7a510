#include "mainwindow/ui/update_download_windows.h"

#include <algorithm>
#include <memory>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/translation.h"
#include "foundation/ui/message_form.h"
#include "foundation/ui/window_texts.h"
#include "mainwindow/ui/main_window.h"
#include "viewer3d/ui/viewer_window.h"

namespace UpdateDownloadWindowsImpl {

// The package and archive kinds an update for Linux comes as.
const QStringList PackagePatterns = {QStringLiteral("*.AppImage"), QStringLiteral("*.deb"), QStringLiteral("*.rpm"),
                                     QStringLiteral("*.tar.gz"),   QStringLiteral("*.tar.xz"), QStringLiteral("*.tar.bz2"),
                                     QStringLiteral("*.zip")};

} // namespace UpdateDownloadWindowsImpl

void SetupDownloadCompleteDialog(TMessageFormEx &form, const QString &closeCaption)
{
    form.setWindowTitle(Translate(QStringLiteral("$DownloadComplete")));
    QPushButton *run = form.Button(TMsgDlgBtn::mbYes);
    QPushButton *open = form.Button(TMsgDlgBtn::mbNo);
    QPushButton *close = form.Button(TMsgDlgBtn::mbCancel);
    if (!run || !open || !close)
        return;
    // With g the gap between the first two buttons and c a third of the width between margins of 2g, the
    // open button (1.25 c wide) takes the run button's place at the left, the close button (c / 2) keeps
    // its place at the right; neither is narrower than its caption.
    const int g = std::max(1, open->x() - (run->x() + run->width()));
    const double c = (form.width() - 6.0 * g) / 3.0;
    open->setText(Translate(QStringLiteral("$bOpenFolder")));
    close->setText(closeCaption.isEmpty() ? QStringLiteral("Close") : QString(closeCaption).remove(QLatin1Char('&')));
    const int openWidth = std::max(int(DRound(1.25 * c)), open->sizeHint().width());
    const int closeWidth = std::max(int(DRound(c / 2)), close->sizeHint().width());
    open->setGeometry(2 * g, open->y(), openWidth, open->height());
    close->setGeometry(std::max(int(DRound(4 * g + 2.5 * c)), 3 * g + openWidth), close->y(), closeWidth,
                       close->height());
    if (close->geometry().right() + 2 * g > form.width())
        form.setFixedWidth(close->geometry().right() + 2 * g);
    // The program never starts what it downloads.
    run->hide();
    run->setEnabled(false);
    run->setDefault(false);
    open->setDefault(true);
    open->setFocus(Qt::OtherFocusReason);
}

QString TUpdateDownloadWindows::AskTargetFile(const QString &proposedName)
{
    using UpdateDownloadWindowsImpl::PackagePatterns;
    QFileDialog dialog(&Window, QStringLiteral("Download"));
    dialog.setObjectName(QStringLiteral("SaveDialog_Download"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList filters = {QStringLiteral("Packages and archives (") + PackagePatterns.join(QLatin1Char(' ')) +
                                     QLatin1Char(')'),
                                 QStringLiteral("All files (*)")};
    dialog.setNameFilters(filters);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    dialog.setDirectory(folder);
    // A name that is no package or archive would be hidden by the first filter.
    dialog.selectNameFilter(proposedName.isEmpty() || QDir::match(PackagePatterns, proposedName) ? filters[0] : filters[1]);
    if (!proposedName.isEmpty())
        dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

TDownloadCompleteChoice TUpdateDownloadWindows::ShowDownloadComplete(const QString &message)
{
    const std::unique_ptr<TMessageFormEx> form =
        CreateMessageFormEx(message, TMsgDlgType::mtInformation, mbYesNoCancel, -1);
    form->setParent(&Window, form->windowFlags());
    SetupDownloadCompleteDialog(*form, TForm_3DViewer::CloseCaption(Window.Wired().Viewer));
    return form->exec() == mrNo ? TDownloadCompleteChoice::OpenFolder : TDownloadCompleteChoice::Close;
}
