#include "mainwindow/ui/unlisted_files_panel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <dirent.h>
#include <sys/stat.h>

#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "platform/file_names.h"

namespace UnlistedFilesImpl {

// The patterns of a filter as the dialog shows it: "Kavroplan files (*.olph)" gives "*.olph".
QStringList FilterPatterns(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return {QStringLiteral("*")};
    return filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Whether Qt's own listing takes the name: it leaves out every name that is not valid UTF-8.
bool QtListsName(const QByteArray &name)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder.decode(name);
    return !decoder.hasError();
}

} // namespace UnlistedFilesImpl

TUnlistedFilesPanel *TUnlistedFilesPanel::AddTo(QFileDialog &dialog)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (!grid)
        return nullptr;
    auto *panel = new TUnlistedFilesPanel(dialog);
    grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    return panel;
}

TUnlistedFilesPanel::TUnlistedFilesPanel(QFileDialog &dialog) : QWidget(&dialog), Dialog(dialog)
{
    setObjectName(QStringLiteral("UnlistedFilesPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(Translate(QStringLiteral("$UnlistedFilesCaption")), this);
    Files = new QListWidget(this);
    Files->setObjectName(QStringLiteral("UnlistedFiles"));
    caption->setBuddy(Files);
    column->addWidget(caption);
    column->addWidget(Files);
    connect(Files, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        Chosen = item->data(Qt::UserRole).toString();
        static_cast<QDialog &>(Dialog).done(QDialog::Accepted);
    });
    connect(&dialog, &QFileDialog::directoryEntered, this, [this] { Fill(); });
    connect(&dialog, &QFileDialog::filterSelected, this, [this] { Fill(); });
    // The folder also changes without the user entering one (a typed path, the dialog's own start).
    if (auto *model = dialog.findChild<QFileSystemModel *>())
        connect(model, &QFileSystemModel::rootPathChanged, this, [this] { Fill(); });
    Fill();
}

void TUnlistedFilesPanel::Fill()
{
    Files->clear();
    const QByteArray folder = FileNameBytes(Dialog.directory().absolutePath());
    const QStringList patterns = UnlistedFilesImpl::FilterPatterns(Dialog.selectedNameFilter());
    std::vector<std::pair<QString, QString>> found; // shown text, name
    if (DIR *entries = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArray name(entry->d_name);
            // Hidden names stay hidden, as in the dialog's own list.
            if (name.startsWith('.') || UnlistedFilesImpl::QtListsName(name))
                continue;
            const QByteArray path = folder + (folder.endsWith('/') ? "" : "/") + name;
            struct stat status {};
            if (::stat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            // A pattern is matched against the name as shown: a regular expression takes no lone
            // surrogate, and the patterns hold none.
            const QString shown = ShownFileText(FileNameText(name), MaxShownPathLength);
            if (QDir::match(patterns, shown))
                found.emplace_back(ShownFileText(FileNameText(name)), FileNameText(path));
        }
        ::closedir(entries);
    }
    std::sort(found.begin(), found.end());
    for (const auto &[shown, name] : found) {
        auto *item = new QListWidgetItem(shown, Files);
        item->setData(Qt::UserRole, name);
    }
    setVisible(!found.empty());
}
