/** @file background_picture.cpp Loading, placing and removing the background picture. */
#include "mainwindow/background_picture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/once_reports.h"
#include "foundation/settings_rec.h"
#include "foundation/translation.h"
#include "layout/plan_edit.h"
#include "layout/railway.h"

namespace BackgroundPictureImpl {

// Reads one file: not found when it cannot be opened, bad format when it opens but does not decode.
TBackgroundLoad ReadOne(const QString &fileName, QImage &picture)
{
    picture = QImage();
    QFile file(fileName);
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return TBackgroundLoad::NotFound;
    QImageReader reader(&file);
    // A picture's stated size is not trusted: a huge one is refused rather than allocated.
    reader.setAllocationLimit(BackgroundAllocationLimitMb);
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "jpeg" && format != "jpg")
        return TBackgroundLoad::BadFormat;
    if (!reader.read(&picture) || picture.isNull()) {
        picture = QImage();
        return TBackgroundLoad::BadFormat;
    }
    picture = picture.convertToFormat(QImage::Format_RGB32);
    return TBackgroundLoad::Loaded;
}

} // namespace BackgroundPictureImpl

TBackgroundLoad ReadBackgroundImage(QString &fileName, QImage &picture, bool searchPlanFolder,
                                    const QString &planFileName)
{
    using BackgroundPictureImpl::ReadOne;
    const TBackgroundLoad first = ReadOne(fileName, picture);
    if (first != TBackgroundLoad::NotFound || !searchPlanFolder || planFileName.isEmpty())
        return first;
    // The plan and its picture may have moved to another folder together: the picture's name (a stored
    // path, possibly written on another system) is tried in the plan's folder.
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String("..") || name == QLatin1String("."))
        return first;
    const QString candidate = QFileInfo(planFileName).absoluteDir().filePath(name);
    const TBackgroundLoad second = ReadOne(candidate, picture);
    if (second == TBackgroundLoad::Loaded)
        fileName = candidate;
    return second;
}

QString BackgroundLoadMessage(const QString &fileName, TBackgroundLoad outcome)
{
    const QString reason = outcome == TBackgroundLoad::BadFormat ? Translate(QStringLiteral("$dBadFileOrFormat"))
                                                                 : Translate(QStringLiteral("$dFileNotFound"));
    return Translate(QStringLiteral("$eCannotLoadBkGndImg")) + QLatin1Char('\n') + fileName + QStringLiteral("\n\n") +
           reason;
}

namespace BackgroundPictureImpl {

// Sets the plan's background picture as one edit: one undo step when the document takes it.
bool SetBackgroundInEdit(TRailway &plan, const TBackgroundRec &background)
{
    TPlanEdit edit(plan);
    if (!edit.Plan().SetBackground(background))
        return false;
    edit.Touch(TPlanPart::Background);
    edit.Commit(QStringLiteral("Background picture"));
    return true;
}

} // namespace BackgroundPictureImpl

using BackgroundPictureImpl::SetBackgroundInEdit;

QImage LoadPlanBackground(TRailway &plan, bool searchPlanFolder, const QString &planFileName)
{
    TBackgroundRec background = plan.Background();
    if (background.FileName.isEmpty())
        return QImage();
    QImage picture;
    QString name = background.FileName;
    const TBackgroundLoad outcome = ReadBackgroundImage(name, picture, searchPlanFolder, planFileName);
    if (outcome != TBackgroundLoad::Loaded) {
        ReportOnce(BackgroundLoadMessage(background.FileName, outcome), TMsgDlgType::mtError);
        plan.SetBackground(TBackgroundRec{});
        return QImage();
    }
    if (name != background.FileName) {
        // Found in the plan's folder: the plan keeps the path that works, without an undo step.
        background.FileName = name;
        plan.SetBackground(background);
    }
    return picture;
}

std::optional<QString> ChooseBackgroundPicture(TRailway &plan, const QString &fileName, QImage &picture,
                                               const QString &title)
{
    QString name = fileName;
    QImage loaded;
    const TBackgroundLoad outcome = ReadBackgroundImage(name, loaded, false, QString());
    if (outcome != TBackgroundLoad::Loaded) {
        MessageDlgBeep(BackgroundLoadMessage(name, outcome), TMsgDlgType::mtError, mbOKOnly, 0);
        return std::nullopt;
    }
    picture = loaded;
    TBackgroundRec background;
    background.FileName = name;
    background.Width = picture.width();
    background.Height = picture.height();
    SetBackgroundInEdit(plan, background);
    const QString f = Settings.UnitsMm ? QStringLiteral("%.0f") : QStringLiteral("%.1f");
    return title + QStringLiteral(": ") + QFileInfo(name).fileName() +
           FormatDelphi(QStringLiteral(" (") + f + QStringLiteral(" x ") + f + QStringLiteral(")"),
                        {background.Width / UnitFactor, background.Height / UnitFactor});
}

bool RemoveBackgroundPicture(TRailway &plan, QImage &picture, bool visible)
{
    if (plan.Background().FileName.isEmpty() && picture.isNull())
        return false;
    if (!visible) {
        const QString question = Translate(QStringLiteral("$wRemoveBkGndImg")) + QStringLiteral("\n\n") +
                                 Translate(QStringLiteral("$dImgHiddenHint"));
        if (MessageDlgBeep(question, TMsgDlgType::mtWarning, mbYesNo, 0) != mrYes)
            return false;
    }
    picture = QImage();
    // The size is kept so that an undo step back restores the picture as it was placed.
    TBackgroundRec background = plan.Background();
    background.FileName.clear();
    SetBackgroundInEdit(plan, background);
    return true;
}

bool SetBackgroundNaturalSize(TRailway &plan, const QImage &picture)
{
    TBackgroundRec background = plan.Background();
    if (picture.isNull() || background.FileName.isEmpty())
        return false;
    if (background.Width == picture.width() && background.Height == picture.height())
        return false;
    background.Width = picture.width();
    background.Height = picture.height();
    return SetBackgroundInEdit(plan, background);
}
