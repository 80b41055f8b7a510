/** @file derived_texts.cpp The table of derived texts and the steps around it. */
#include "foundation/ui/derived_texts.h"

#include <optional>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include "foundation/language_files.h"
#include "foundation/translation.h"
#include "foundation/ui/trans_wizard.h"
#include "foundation/ui/window_texts.h"
#include "foundation/run_mode.h"

namespace DerivedTextsImpl {

// The steps in the table read these hooks when they run, not when the table is built. A hook left
// empty is skipped by RunHook.
TDerivedTextHooks Hooks;

using TSource = std::function<std::optional<QString>()>;

// One derived text: the target's property gets the source's text; a row with a step runs that instead.
struct TDerivedText {
    // A component path such as Form_Main.EditCopy, or a window's own name such as Form_About.
    QString Target;
    QString Property;
    // Returning nothing means that there is no text to give, and the target then keeps the text it
    // has.
    TSource Source;
    // A row with a step has no target and no source. It must not reach SetDerivedText, because
    // calling an empty std::function throws.
    std::function<void()> Step;
};

// Derived texts are set among the windows that exist: a window built on its first use gets its own
// derived texts then.
QObject *Find(const QString &path)
{
    return FindLiveComponentByPath(path);
}

// A source in a window that waits to be built gives the text its language line will give it there.
std::optional<QString> Prop(const QString &path, const QString &property)
{
    return ShownComponentText(path, property);
}

TSource Caption(const QString &path)
{
    // The path is captured by value and the caption is read only when the row runs. A row
    // therefore sees what earlier rows have written, which makes the order of the table matter.
    return [path] { return Prop(path, QStringLiteral("Caption")); };
}

TSource Hint(const QString &path)
{
    return [path] { return Prop(path, QStringLiteral("Hint")); };
}

TSource Tr(const QString &key)
{
    // Unlike the sources that read a component, this one gives a value in each case, so its result
    // may be used without a test.
    return [key] { return std::optional<QString>(Translate(key)); };
}

TSource Ellipsis(const QString &path)
{
    // A missing caption stays missing, so the target is not left with three lone dots. "Print"
    // becomes "Print...".
    return [path]() -> std::optional<QString> {
        const std::optional<QString> caption = Prop(path, QStringLiteral("Caption"));
        return caption ? std::optional<QString>(*caption + QStringLiteral("...")) : std::nullopt;
    };
}

TSource Blank(TSource source)
{
    // Wraps another source and puts one blank in front, as Frame does for group captions. Nothing
    // from the inner source stays nothing.
    return [source]() -> std::optional<QString> {
        const std::optional<QString> text = source();
        return text ? std::optional<QString>(QLatin1Char(' ') + *text) : std::nullopt;
    };
}

TSource WithoutFirstAmpersand(const QString &path)
{
    // "Zoom &In" becomes "Zoom In". Only the first mark goes, and a caption without one is passed
    // on unchanged.
    return [path]() -> std::optional<QString> {
        std::optional<QString> caption = Prop(path, QStringLiteral("Caption"));
        if (caption) {
            const qsizetype amp = caption->indexOf(QLatin1Char('&'));
            if (amp >= 0)
                caption->remove(amp, 1);
        }
        return caption;
    };
}

// The target's own caption with the first occurrence of a word, in any letter case, replaced.
TSource OwnWordReplaced(const QString &path, const QString &word, const QString &replacement)
{
    // The strings are captured by copy because the source runs long after the arguments are gone.
    // With "Drelm" and "Kavroplan", the caption "About DRELM" becomes "About Kavroplan"; a caption
    // without the word comes back as it is.
    return [=]() -> std::optional<QString> {
        std::optional<QString> caption = Prop(path, QStringLiteral("Caption"));
        if (caption) {
            const qsizetype at = caption->indexOf(word, 0, Qt::CaseInsensitive);
            if (at >= 0)
                caption->replace(at, word.size(), replacement);
        }
        return caption;
    };
}

bool IsChecked(const QString &path)
{
    // A path that leads to no live action, for instance because its window is not built, counts as
    // unchecked.
    if (auto *action = qobject_cast<QAction *>(Find(path)))
        return action->isChecked();
    return false;
}

// Replaces a whole text list (combo or list items, memo lines), keeping a combo's chosen row.
void SetWholeList(const QString &path, const QStringList &lines)
{
    QObject *object = Find(path);
    if (auto *combo = qobject_cast<QComboBox *>(object)) {
        // The chosen row has to be read before clear(), which loses it.
        const int current = combo->currentIndex();
        combo->clear();
        combo->addItems(lines);
        // With row 2 chosen, three new lines bring row 2 back, while two lines leave nothing
        // chosen. An index of -1 passes the test and stays -1. The index is set in both cases
        // because filling an emptied combo can select its first row.
        combo->setCurrentIndex(current < lines.size() ? current : -1);
    } else if (auto *list = qobject_cast<QListWidget *>(object)) {
        list->clear();
        list->addItems(lines);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(object)) {
        plain->setPlainText(lines.join(QLatin1Char('\n')));
    } else if (auto *rich = qobject_cast<QTextEdit *>(object)) {
        rich->setPlainText(lines.join(QLatin1Char('\n')));
    }
}

void SetListItem(const QString &path, int index, const QString &text)
{
    // Changes the text of an existing row and leaves the other rows and the choice alone. An index
    // past the end is skipped; no row is added.
    if (auto *combo = qobject_cast<QComboBox *>(Find(path)))
        if (index < combo->count())
            combo->setItemText(index, text);
}

void RunHook(const std::function<void()> &hook)
{
    // Calling an empty std::function would throw, so a hook that was not installed simply does
    // nothing.
    if (hook)
        hook();
}

// Makes one row per target, all with the same property and a copy of the same source. The source
// is still evaluated separately for each row when that row runs.
std::vector<TDerivedText> Rows(std::initializer_list<const char *> targets, const char *property, TSource source)
{
    std::vector<TDerivedText> rows;
    for (const char *target : targets)
        rows.push_back({QString::fromLatin1(target), QString::fromLatin1(property), source, {}});
    return rows;
}

TDerivedText StepRow(std::function<void()> step)
{
    // The empty target marks no component; both refresh loops recognise such a row by its step.
    return {QString(), QString(), {}, std::move(step)};
}

// The main window shows vehicle commands instead of track commands while trains run.
std::vector<TDerivedText> TrainRunningRows()
{
    // These rows are not part of the main table. A step in DerivedTable applies them over the
    // track texts, so a target listed here needs its normal text set by an earlier row or by the
    // language file.
    std::vector<TDerivedText> rows;
    auto add = [&](const char *target, const char *property, const char *key) {
        rows.push_back({QString::fromLatin1(target), QString::fromLatin1(property), Tr(QString::fromLatin1(key)), {}});
    };
    add("Form_Main.PartsList1_dntr_", "Caption", "$RTS_VehiclesList");
    add("Form_Main.EditRepeatLastRail", "Caption", "$RTS_RepeatLastVehicle");
    add("Form_Main.EditNextFreePoint", "Caption", "$RTS_NextFreeCoupler");
    add("Form_Main.EditPrevFreePoint", "Caption", "$RTS_PrevFreeCoupler");
    add("Form_Main.ExtRTS_Clear1", "Caption", "$RTS_FileClear");
    add("Form_Main.ExtRTS_ChangeDirection1", "Caption", "$RTS_ChangeDirection");
    add("Form_Main.ExtRTS_Turn1", "Caption", "$RTS_EditTurn");
    add("Form_Main.SB_NewStartPoint_dntr_", "Hint", "$RTS_InversedPlacement");
    return rows;
}

void SetFontFamily(const QString &path, const QString &family)
{
    if (auto *widget = qobject_cast<QWidget *>(Find(path))) {
        // Starts from the widget's present font so that size and weight survive and only the
        // family changes.
        QFont font = widget->font();
        font.setFamily(family);
        widget->setFont(font);
    }
}

// Sets one row's text; a window that does not exist yet, or a source without that text, is skipped.
void SetDerivedText(const TDerivedText &row)
{
    // The target is looked up first, so a source is not evaluated for a window that does not
    // exist.
    QObject *target = Find(row.Target);
    if (!target)
        return;
    if (const std::optional<QString> text = row.Source())
        SetTextProperty(target, row.Property, *text);
}

// Builds the rows in the order in which they must run, without reading any text yet. Some rows
// copy captions that earlier rows or TidyGroupCaptions have changed, and some overwrite what an
// earlier row set, so a row cannot be moved freely. A new row belongs below whatever its source
// depends on.
std::vector<TDerivedText> DerivedTable()
{
    std::vector<TDerivedText> t;
    auto append = [&](std::vector<TDerivedText> rows) { t.insert(t.end(), rows.begin(), rows.end()); };
    auto one = [&](const char *target, const char *property, TSource source) {
        append(Rows({target}, property, std::move(source)));
    };
    // Each of these actions takes its hint from its own caption.
    for (const char *action : {"EditCopy", "EditCut", "EditPaste", "EditDelete", "EditRepeatLastRail", "EditUndo",
                               "EditRedo", "EditNextFreePoint", "EditPrevFreePoint"}) {
        const QString path = QStringLiteral("Form_Main.") + QLatin1String(action);
        t.push_back({path, QStringLiteral("Hint"), Caption(path), {}});
    }
    one("Form_Main.SB_ZoomIn_dntr_", "Hint", WithoutFirstAmpersand(QStringLiteral("Form_Main.ZoomIn1")));
    one("Form_Main.SB_ZoomOut_dntr_", "Hint", WithoutFirstAmpersand(QStringLiteral("Form_Main.ZoomOut1")));
    one("Form_Main.SB_Zoom1to1forPrintout_dntr_", "Hint",
        WithoutFirstAmpersand(QStringLiteral("Form_Main.Zoom1to1forPrintout1")));
    // The check mark is read when a row runs, so the text fits the preview state at the time of
    // the refresh. With no main window the action counts as unchecked and the screen text is used.
    // The menu item and its button share this source and so agree.
    const TSource fitText = [] {
        return std::optional<QString>(Translate(IsChecked(QStringLiteral("Form_Main.ShowPrintPreview1"))
                                                    ? QStringLiteral("$FitToPage")
                                                    : QStringLiteral("$FitToScreen")));
    };
    one("Form_Main.ZoomToFit1_dntr_", "Caption", fitText);
    one("Form_Main.SB_ZoomToFit_dntr_", "Hint", fitText);
    one("Form_Main.SB_ZoomIn2_dntr_", "Hint", Caption(QStringLiteral("Form_Main.ZoomIn1")));
    one("Form_Main.SB_ZoomOut2_dntr_", "Hint", Caption(QStringLiteral("Form_Main.ZoomOut1")));
    // This button gets the screen text whether or not the print preview is on.
    one("Form_Main.SB_ZoomToFit2_dntr_", "Hint", Tr(QStringLiteral("$FitToScreen")));
    // The background picture's file dialog is titled by its message key.
    const TSource imageDialogTitle = Tr(QStringLiteral("$BkImgOpenDlg"));
    // The dots are added only while the item is unchecked. The button's hint further down uses the
    // bare title in both states.
    one("Form_Main.BackgndImage1_dntr_", "Caption", [imageDialogTitle]() -> std::optional<QString> {
        std::optional<QString> title = imageDialogTitle();
        if (title && !IsChecked(QStringLiteral("Form_Main.BackgndImage1_dntr_")))
            *title += QStringLiteral("...");
        return title;
    });
    one("Form_Main.SB_BackgndImage_dntr_", "Hint", imageDialogTitle);
    one("Form_Main.Toolbox1_dntr_", "Caption", Caption(QStringLiteral("Form_Toolbox")));
    one("Form_Main.SB_Toolbox_dntr_", "Hint", Caption(QStringLiteral("Form_Toolbox")));
    // While trains run, a later step replaces this caption with the one for the vehicles list.
    one("Form_Main.PartsList1_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.TS_PartsList")));
    one("Form_Main.Print1_dntr_", "Caption", Ellipsis(QStringLiteral("Form_Print")));
    // This hint, too, is replaced by the later step while trains run.
    one("Form_Main.SB_NewStartPoint_dntr_", "Hint", Caption(QStringLiteral("Form_Main.NewStartPoint1")));
    t.push_back(StepRow([] { RunHook(Hooks.UpdatePrintButtonHint); }));
    one("Form_Main.Properties1_dntr_", "Caption", Ellipsis(QStringLiteral("Form_Properties")));
    one("Form_Main.ParallelStartPoint1_dntr_", "Caption", Ellipsis(QStringLiteral("Form_ParallelSP")));
    one("Form_Main.SelectionByList1_dntr_", "Caption", Ellipsis(QStringLiteral("Form_ListSelector")));
    t.push_back(StepRow([] { RunHook(Hooks.UpdateTrackColorHint); }));
    t.push_back(StepRow([] { RunHook(Hooks.ShowRulerUnit); }));
    one("Form_Main.Layers1_dntr_", "Caption", Hint(QStringLiteral("Form_Main.SB_Layers")));
    one("Form_Main.BridgesAlwaysOnTop1_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.CB_BridgesAlwaysOnTop")));
    one("Form_Main.TunnelsAlwaysAtBottom1_dntr_", "Caption",
        Caption(QStringLiteral("Form_Settings.CB_TunnelsAlwaysAtBottom")));
    for (const char *item : {"Form_Main.WebSite1", "Form_Main.LTP_Site1"})
        one(item, "Caption", OwnWordReplaced(QString::fromLatin1(item), QStringLiteral("Drelm"), QStringLiteral("Kavro")));
    t.push_back(StepRow([] { RunHook(Hooks.CaptionsToHints); }));
    // The module items that name a message key, and what repeats the open one's caption (the settings'
    // simulation section among them): after the sections took their hints back.
    t.push_back(StepRow([] { RunHook(Hooks.RefreshModuleCaptions); }));
    // TidyGroupCaptions has already framed the caption of GB_Railway, so the copy brings its
    // leading blank along and needs no Blank(). The same holds for GB_FlexTracksDim_dntr_ and
    // GB_Baseboard_dntr_ below.
    one("Form_Settings.GB_Railway3D_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.GB_Railway")));
    one("Form_Settings.CB_Sleepers3D_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.CB_Sleepers")));
    one("Form_Settings.CB_Separators3D_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.CB_Separators")));
    one("Form_Settings.SB_SetDefaultFlexProps_dntr_", "Hint", Hint(QStringLiteral("Form_Settings.SB_SetDefaultTolerances")));
    one("Form_Settings.GB_FlexTracksDim_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.GB_FlexTracks")));
    // This group is not in the lists of TidyGroupCaptions and its source is a plain hint, so the
    // leading blank is added here.
    one("Form_Settings.GB_Layers_dntr_", "Caption", Blank(Hint(QStringLiteral("Form_Main.SB_Layers"))));
    one("Form_Settings.GB_ButtonLabels_dntr_", "Caption", Blank(Caption(QStringLiteral("Form_Settings.CB_Label"))));
    one("Form_Settings.RB_ButtonAsName_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.RB_Name")));
    one("Form_Settings.RB_ButtonAsNumber_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.RB_Number")));
    one("Form_Settings.GB_VirtualRollingStockLibs_dntr_", "Caption", Blank(Caption(QStringLiteral("Form_VRS"))));
    one("Form_Settings.GB_3DMemory_dntr_", "Caption", Blank(Hint(QStringLiteral("Form_Main.SB_3D"))));
    one("Form_Settings.GB_Baseboard_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.GB_Baseboard")));
    // The five colour panels share one hint, borrowed from the properties window. That window need
    // not be built for it, since Prop also answers for a window still waiting.
    append(Rows({"Form_Settings.P_BaseboardColor_dntr_", "Form_Settings.P_BackgroundColor_dntr_",
                 "Form_Settings.P_GridColor_dntr_", "Form_Settings.P_2DGridColor_dntr_",
                 "Form_Settings.P_HighlightTPColor_dntr_"},
                "Hint", Hint(QStringLiteral("Form_Properties.ColorShape"))));
    append(Rows({"Form_Settings.L_2DLinesColor_dntr_", "Form_Settings.L_HighlightColor_dntr_"}, "Caption",
                Caption(QStringLiteral("Form_Properties.L_Color"))));
    append(Rows({"Form_Settings.SB_ResetGridColor_dntr_", "Form_Settings.SB_Reset2DGridColor_dntr_",
                 "Form_Settings.SB_ResetBackgroundColor_dntr_", "Form_Settings.SB_ResetHighlightTPColor_dntr_"},
                "Hint", Hint(QStringLiteral("Form_Settings.SB_ResetBaseboardColor"))));
    append(Rows({"Form_Settings.RTS_P_TurnoutRoutes2D_dntr_", "Form_Settings.RTS_P_TurnoutRoutes3D_dntr_",
                 "Form_Settings.RTS_P_FreeCouplers2D_dntr_", "Form_Settings.RTS_P_FreeCouplers3D_dntr_",
                 "Form_Settings.RTS_P_CoupledCouplers2D_dntr_", "Form_Settings.RTS_P_CoupledCouplers3D_dntr_"},
                "Hint", Hint(QStringLiteral("Form_Properties.ColorShape"))));
    one("Form_Settings.B_DownloadVRSLibs_dntr_", "Caption", Tr(QStringLiteral("$RTS_DownloadRollingStockLink")));
    // Source and target are the same group here. Its caption was framed before, and replacing a
    // word in place keeps the leading blank: " Drelm files" becomes " Kavroplan files".
    one("Form_Settings.GB_PortableSettings", "Caption",
        OwnWordReplaced(QStringLiteral("Form_Settings.GB_PortableSettings"), QStringLiteral("Drelm"),
                        QStringLiteral("Kavroplan")));
    t.push_back(StepRow([] { RunHook(Hooks.FillGridSteps); }));
    one("Form_Settings.B_CheckForUpdates_dntr_", "Caption", Caption(QStringLiteral("Form_Main.CheckForUpdates1")));
    one("Form_Settings.L_Notice_DRELM_V1_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.L_Notice_DRELM_V1")));
    one("Form_Settings.L_Notice_DRELM_V1_Text_dntr_", "Caption",
        Caption(QStringLiteral("Form_Settings.L_Notice_DRELM_V1_Text")));
    t.push_back(StepRow([] {
        QString family = InterfaceFontName;
        // In language 25 the labels take InterfaceFontName. In the others they follow the settings
        // window's own family, so without that window there is nothing to read and the step ends.
        if (CurrentLanguage != 25) {
            auto *settings = qobject_cast<QWidget *>(Find(QStringLiteral("Form_Settings")));
            if (!settings)
                return;
            family = settings->font().family();
        }
        for (const char *label : {"RTS_L_ControllerDisplay", "RTS_L_ControllerTimer", "RTS_L_Colors",
                                  "RTS_L_SelectionPanel"})
            SetFontFamily(QStringLiteral("Form_Settings.") + QLatin1String(label), family);
    }));
    t.push_back(StepRow([] {
        // SetWholeList restores the chosen row by its number, so blank, default and custom must
        // keep the places 0, 1 and 2. In another order, a language switch would silently change
        // the user's choice.
        const QStringList items = {Translate(QStringLiteral("$HeaderFooterBlank")),
                                   Translate(QStringLiteral("$HeaderFooterDefault")),
                                   Translate(QStringLiteral("$HeaderFooterCustom"))};
        SetWholeList(QStringLiteral("Form_Print.CB_Header_dntr_"), items);
        SetWholeList(QStringLiteral("Form_Print.CB_Footer_dntr_"), items);
    }));
    append(Rows({"Form_Print.SB_HeaderSettings_dntr_", "Form_Print.SB_FooterSettings_dntr_"}, "Hint",
                Caption(QStringLiteral("Form_Settings"))));
    one("Form_HdrFtrSettings.B_OK_dntr_", "Caption", Tr(QStringLiteral("$b_OK")));
    one("Form_HdrFtrSettings.B_Cancel_dntr_", "Caption", Tr(QStringLiteral("$b_Cancel")));
    one("Form_Print.CB_PrintGrid", "Caption", []() -> std::optional<QString> {
        // A language file that translates the check box itself keeps its own text.
        if (HasTranslation(QStringLiteral("Form_Print.CB_PrintGrid.Caption")))
            return std::nullopt;
        // Otherwise the caption is borrowed from the grid check box of the settings window. The
        // empty result above makes SetDerivedText leave the check box alone.
        return Prop(QStringLiteral("Form_Settings.CB_Grid"), QStringLiteral("Caption"));
    });
    t.push_back(StepRow([] { RunHook(Hooks.FillToolNames); }));
    t.push_back(StepRow([] { RunHook(Hooks.BuildFigureToolbar); }));
    // Lines up the two value labels behind the "last point" label, whose width depends on its
    // text. With x 10 and width 60, the first label moves to x 74; both keep their own height in
    // the window.
    t.push_back(StepRow([] {
        auto *last = qobject_cast<QWidget *>(Find(QStringLiteral("Form_Toolbox.L_LastPoint")));
        auto *lp1 = qobject_cast<QWidget *>(Find(QStringLiteral("Form_Toolbox.L_LP1_dntr_")));
        auto *lp2 = qobject_cast<QWidget *>(Find(QStringLiteral("Form_Toolbox.L_LP2_dntr_")));
        if (last && lp1)
            lp1->move(last->x() + last->width() + 4, lp1->y());
        // Uses the new x of the first label, so this move has to come second.
        if (lp1 && lp2)
            lp2->move(lp1->x(), lp2->y());
    }));
    one("Form_ParallelSP.B_Place_dntr_", "Caption", Caption(QStringLiteral("Form_Toolbox.B_PlaceNewStartPoint")));
    one("Form_ParallelSP.B_Close_dntr_", "Caption", Caption(QStringLiteral("Form_ListSelector.B_Close")));
    one("Form_Layers", "Caption", Hint(QStringLiteral("Form_Main.SB_Layers")));
    // A column heading belongs to the tree's header item and is no component with a path, so an
    // ordinary row cannot reach it. If the name has no text, the old heading stays.
    t.push_back(StepRow([] {
        auto *layers = qobject_cast<QTreeWidget *>(Find(QStringLiteral("Form_Layers.LV_Layers")));
        if (!layers)
            return;
        if (const std::optional<QString> name = Prop(QStringLiteral("Form_Settings.RB_Name"), QStringLiteral("Caption")))
            layers->headerItem()->setText(0, QLatin1Char(' ') + *name);
    }));
    // The layers the user named keep their names; the others are numbered in the new language. The
    // layers window shows them from the plan, which owns the captions: a row's text set here would
    // read as the user's rename.
    t.push_back(StepRow([] { RunHook(Hooks.RefreshLayerCaptions); }));
    one("Form_Layers.SB_Add", "Hint", Tr(QStringLiteral("$Add")));
    one("Form_Layers.SB_Del", "Hint", Caption(QStringLiteral("Form_Main.EditDelete")));
    one("Form_Layers.SB_MoveUp", "Hint", Tr(QStringLiteral("$MoveUp")));
    one("Form_Layers.SB_MoveDown", "Hint", Tr(QStringLiteral("$MoveDown")));
    // The train control of the 3D viewer has the same control names as the one in the main window,
    // so each caption is copied from its namesake. A control added to this list must exist under
    // the same name in both panels.
    for (const char *control : {"P_Top", "SB_Bck", "SB_Fwd", "L_Speed", "L_Power", "L_Trainset", "SB_Power"})
        t.push_back({QStringLiteral("Form_3DViewer.F_TrainCtrl2.") + QLatin1String(control), QStringLiteral("Caption"),
                     Caption(QStringLiteral("Form_Main.F_TrainCtrl1.") + QLatin1String(control)), {}});
    one("Form_3DViewer.Settings1_dntr_", "Caption", Caption(QStringLiteral("Form_Main.Settings1")));
    one("Form_3DViewer.Preferences1_dntr_", "Caption", Caption(QStringLiteral("Form_Main.Preferences1")));
    // Must stay below the rows that set PartsList1_dntr_ and SB_NewStartPoint_dntr_, which would
    // otherwise put the track texts back. The source is used without a test for an empty result,
    // which holds as long as TrainRunningRows uses Tr alone.
    t.push_back(StepRow([] {
        if (ProgramRunMode().On())
            for (const TDerivedText &row : TrainRunningRows())
                if (QObject *target = Find(row.Target))
                    SetTextProperty(target, row.Property, *row.Source());
    }));
    // The memo gets three lines: the text, an empty line, and the note in brackets.
    t.push_back(StepRow([] {
        SetWholeList(QStringLiteral("Form_EqualizeScales.M_Text_dntr_"),
                     {Translate(QStringLiteral("$RTS_TracksRescaleText")), QString(),
                      QLatin1Char('(') + Translate(QStringLiteral("$RTS_TracksRescaleNote")) + QLatin1Char(')')});
    }));
    one("Form_EqualizeScales.B_OK_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.B_OK")));
    one("Form_EqualizeScales.B_Cancel_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.B_Cancel")));
    one("Form_VRS.B_Remove_dntr_", "Caption", Ellipsis(QStringLiteral("Form_Main.FavButtonRemove1")));
    one("Form_VRS.B_Close_dntr_", "Caption", Caption(QStringLiteral("Form_3DViewer.Close1")));
    one("Form_Main.Easement_dntr_", "Caption", Ellipsis(QStringLiteral("Form_Easement")));
    one("Form_Easement.B_Cancel_dntr_", "Caption", Tr(QStringLiteral("$b_Cancel")));
    one("Form_Helix.B_Create_dntr_", "Caption", Caption(QStringLiteral("Form_Easement.B_Create")));
    one("Form_Helix.B_Cancel_dntr_", "Caption", Tr(QStringLiteral("$b_Cancel")));
    one("Form_Main.Helix_dntr_", "Caption", Ellipsis(QStringLiteral("Form_Helix")));
    one("Form_Main.ParallelRoute_dntr_", "Caption", Ellipsis(QStringLiteral("Form_ParallelRoute")));
    one("Form_ParallelRoute.B_OK_dntr_", "Caption", Tr(QStringLiteral("$b_OK")));
    one("Form_ParallelRoute.B_Cancel_dntr_", "Caption", Tr(QStringLiteral("$b_Cancel")));
    one("Form_ParallelRoute.L_FlexTrack_dntr_", "Caption", Caption(QStringLiteral("Form_Easement.L_FlexTrack")));
    one("Form_ParallelRoute.L_Distance_dntr_", "Caption", Caption(QStringLiteral("Form_ParallelSP.Label2")));
    one("Form_ParallelRoute.L_Side_dntr_", "Caption", Caption(QStringLiteral("Form_ParallelSP.RG_Side")));
    // Only rows 0 and 1 are renamed, one by one. Any further rows of these combos keep their text,
    // which replacing the whole list would not allow.
    t.push_back(StepRow([] {
        for (const char *combo : {"Form_ParallelRoute.CB_RouteMode_dntr_", "Form_ParallelRoute.CB_RouteColor_dntr_"}) {
            SetListItem(QString::fromLatin1(combo), 0, Translate(QStringLiteral("$ParallelRoute_FollowsTheSelection")));
            SetListItem(QString::fromLatin1(combo), 1, Translate(QStringLiteral("$ParallelRoute_AccordingToPresets")));
        }
    }));
    one("Form_About", "Caption",
        OwnWordReplaced(QStringLiteral("Form_About"), QStringLiteral("Drelm"), QStringLiteral("Kavroplan")));
    // Changes the source label itself, so the copy made further up still holds the caption from
    // before the replacement.
    one("Form_Settings.L_Notice_DRELM_V1", "Caption",
        OwnWordReplaced(QStringLiteral("Form_Settings.L_Notice_DRELM_V1"), QStringLiteral("Drelm"), QStringLiteral("Olph")));
    // Repeats the earlier copy now that the source caption has changed. Placed above the previous
    // row, it would pass on the old word.
    one("Form_Settings.L_Notice_DRELM_V1_dntr_", "Caption", Caption(QStringLiteral("Form_Settings.L_Notice_DRELM_V1")));
    return t;
}

// Removes the first ":" (when asked), trims, and frames the caption with blanks.
void Frame(const QString &path, bool dropColon, bool blankBehind)
{
    QObject *object = Find(path);
    // Reads the live component's current caption, not the text of the language file. A missing
    // component or one without a caption is left alone.
    std::optional<QString> caption = object ? TextProperty(object, QStringLiteral("Caption")) : std::nullopt;
    if (!caption)
        return;
    QString text = *caption;
    // Only the first colon goes, wherever it stands: "Units:" ends up as " Units".
    if (dropColon) {
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            text.remove(colon, 1);
    }
    // Trimming before the blank is added means that framing a caption twice does not pile up
    // blanks.
    text = QLatin1Char(' ') + text.trimmed();
    if (blankBehind)
        text += QLatin1Char(' ');
    SetTextProperty(object, QStringLiteral("Caption"), text);
}

} // namespace DerivedTextsImpl

// Installs the new hooks and returns the previous ones through the swapped argument, so that a
// caller can put them back later.
TDerivedTextHooks SetDerivedTextHooks(TDerivedTextHooks hooks)
{
    std::swap(hooks, DerivedTextsImpl::Hooks);
    return hooks;
}

// Runs one hook on its own. Its counterpart below is also a step of the table, where it runs
// before the module captions are refreshed.
void SettingsHintsToCaptions()
{
    DerivedTextsImpl::RunHook(DerivedTextsImpl::Hooks.HintsToCaptions);
}

void SettingsCaptionsToHints()
{
    DerivedTextsImpl::RunHook(DerivedTextsImpl::Hooks.CaptionsToHints);
}

void TidyGroupCaptions(const QString &window)
{
    // Only the captions inside the one window, when one is named.
    const auto Frame = [&window](const QString &path, bool dropColon, bool blankBehind) {
        // An empty name lets all groups through. The added dot keeps a window from matching
        // another whose name merely begins the same way: "Form_Print" takes "Form_Print.GB_Range"
        // but nothing from a "Form_Printer". The local name hides the outer Frame, hence the
        // qualified call.
        if (window.isEmpty() || path.startsWith(window + QLatin1Char('.'), Qt::CaseInsensitive))
            DerivedTextsImpl::Frame(path, dropColon, blankBehind);
    };
    const QString settings = QStringLiteral("Form_Settings.");
    // These settings groups lose their first colon and get a blank in front.
    for (const char *group : {"GB_Railway", "GB_Plot", "GB_Baseboard", "GB_LibrariesOrder", "GS_Units", "GB_Gradients",
                              "GB_PartsListFields", "GB_PortableSettings", "GB_FlexTracks", "GB_Camera",
                              "GB_FavoriteLibs"})
        Frame(settings + QLatin1String(group), true, false);
    // These keep a colon if they have one and only get the blank in front.
    for (const char *group : {"GB_Autosave_Backup", "GB_UndoBuffer", "GB_UpdatesOptions", "GB_Colors3D", "GB_LightSrc",
                              "GB_ScalesList", "GB_Tolerances2", "GB_Z_ordering"})
        Frame(settings + QLatin1String(group), false, false);
    // The groups of the other windows get a blank on both sides, so "Range" becomes " Range ".
    for (const char *group : {"Form_Print.GB_Printer", "Form_Print.GB_Range", "Form_Print.GB_Other",
                              "Form_Print.GB_HeaderFooter", "Form_Alignment.GB_AlignTo", "Form_ParallelSP.RG_Side",
                              "Form_ParallelSP.RG_Dir"})
        Frame(QString::fromLatin1(group), false, true);
    // The button captions below belong to the alignment window, so a refresh of any other single
    // window ends here.
    if (!window.isEmpty() && window.compare(QStringLiteral("Form_Alignment"), Qt::CaseInsensitive) != 0)
        return;
    // Each 3D button repeats the caption of its plain counterpart; the centre one takes that of
    // SB_HCenter.
    const std::pair<const char *, const char *> buttons[] = {
        {"SB_3D_Top_dntr_", "SB_Top"}, {"SB_3D_Center_dntr_", "SB_HCenter"}, {"SB_3D_Bottom_dntr_", "SB_Bottom"}};
    for (const auto &[target, source] : buttons) {
        QObject *to = DerivedTextsImpl::Find(QStringLiteral("Form_Alignment.") + QLatin1String(target));
        const std::optional<QString> text =
            DerivedTextsImpl::Prop(QStringLiteral("Form_Alignment.") + QLatin1String(source), QStringLiteral("Caption"));
        if (to && text)
            SetTextProperty(to, QStringLiteral("Caption"), *text);
    }
}

// Brings the texts of all existing windows up to date after the language has changed. The tables,
// the font and the messages come first, then the group captions, then the rows of the table from
// top to bottom, since each stage reads what the ones before it have set.
void RefreshDerivedTexts()
{
    TTranslationTables &tables = TranslationTables();
    tables.FillLanguageList();
    tables.LoadDialogTexts();
    tables.SetInterfaceFont(QString());
    // The font lists follow the interface font.
    DerivedTextsImpl::RunHook(DerivedTextsImpl::Hooks.FillFontList);
    if (auto *wizard = qobject_cast<TForm_TransWizard *>(DerivedTextsImpl::Find(QStringLiteral("Form_TransWizard"))))
        wizard->RefreshPageTexts();
    tables.MessagesFromTable();
    // Has to come before the rows, because some of them copy a framed caption, such as that of
    // GB_Railway.
    TidyGroupCaptions();
    // The rows look up a few hundred components: each window's components are listed once, not once
    // per row. A step may make or change components, so the names are listed again after one.
    TLiveComponentScope lookups;
    for (const DerivedTextsImpl::TDerivedText &row : DerivedTextsImpl::DerivedTable()) {
        // A step takes the place of the text assignment, so the row must not go on to
        // SetDerivedText with its empty source.
        if (row.Step) {
            row.Step();
            lookups.Forget();
            continue;
        }
        DerivedTextsImpl::SetDerivedText(row);
    }
}

// Does the part of the full refresh that concerns one window, for example one just built. Loading
// the tables and running the steps are left to RefreshDerivedTexts; a text that is set by a step
// is therefore not touched here.
void RefreshDerivedTextsOf(const QString &window)
{
    if (window.compare(QStringLiteral("Form_TransWizard"), Qt::CaseInsensitive) == 0)
        if (auto *wizard = qobject_cast<TForm_TransWizard *>(DerivedTextsImpl::Find(window)))
            wizard->RefreshPageTexts();
    // As in the full refresh, the captions are framed before rows copy them.
    TidyGroupCaptions(window);
    const QString inside = window + QLatin1Char('.');
    TLiveComponentScope lookups;
    for (const DerivedTextsImpl::TDerivedText &row : DerivedTextsImpl::DerivedTable()) {
        // Keeps the rows whose target is the window itself or lies inside it, in any letter case.
        // For "Form_Layers" that includes the window's caption and "Form_Layers.SB_Add". Sources
        // may still lie in other windows. As no step runs, the list of component names needs no
        // renewal inside this loop.
        if (row.Step || (row.Target.compare(window, Qt::CaseInsensitive) != 0 &&
                         !row.Target.startsWith(inside, Qt::CaseInsensitive)))
            continue;
        DerivedTextsImpl::SetDerivedText(row);
    }
}

void InstallLanguageSwitchSteps()
{
    // The place in the braces decides the role of each entry: first the test whether the main
    // window exists, then the step that turns hints into captions, last the full refresh. The
    // refresh runs the opposite hook, CaptionsToHints, as one of its steps.
    SetLanguageSwitchSteps({[] { return FindComponentByPath(QStringLiteral("Form_Main")) != nullptr; },
                            SettingsHintsToCaptions,
                            RefreshDerivedTexts});
}
