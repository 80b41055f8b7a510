#pragma once
/** @file settings_window.h The settings window "Form_Settings": one dialog for the program settings and
 *  the open plan's preferences, one section at a time, chosen from a list on the left. It edits the
 *  controls only; OK copies them into `Settings` or `Preferences` (the caller's copy of the plan's) and
 *  saves, Cancel copies nothing. */
#include <cstdint>
#include <functional>

#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QStringList>

#include "foundation/plan_preferences.h"
#include "platform/types.h"

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QToolButton;
class TColorPanel;
class TForm_ColorDlg;
struct TSettingsRec;

/** What the settings window needs of the rest of the program; every member may be unset. */
struct TSettingsWindowHooks {
    std::function<bool()> PlanHasUndoHistory;   ///< the plan's undo history holds a step (undo or redo)
    std::function<void()> ClearUndoHistory;     ///< clears the history, pushes one snapshot, updates the commands
    std::function<void(int32_t)> SetUndoDepth;  ///< hands a new depth to the plan's undo history
    std::function<QStringList()> ScaleTexts;    ///< the scale texts of the loaded libraries, library order
    std::function<bool()> LibraryFound;         ///< a track library was found
    std::function<bool()> RollingStockMode;     ///< an extension module put the program into rolling-stock mode
    std::function<QStringList()> FontNames;     ///< the main window's font-name list
    std::function<void()> CheckForUpdates;      ///< the main window's check-for-updates command
    std::function<void()> OpenVirtualRollingStockPage; ///< opens the maker's page of virtual rolling stock
    std::function<void()> ManageRollingStockLibraries;  ///< the rolling-stock library window, modally
};

/** Whether making the settings window reads the settings or shows the record the program holds. */
enum class TSettingsReading {
    ReadAtCreation, ///< the window's creation reads them
    AlreadyRead     ///< the program read them at its start; the window only shows the record
};

/** The settings window. Created once (reading the settings, or built on its first use after the
 *  program read them), shown modally. */
class TForm_Settings : public QDialog {
    Q_OBJECT
public:
    /** Creates the window and its controls, reads the settings (defaults, "settings.dat", repairs) from
     *  `folder` (the data folder when empty) and copies them into the controls. */
    explicit TForm_Settings(const QString &folder = QString(), QWidget *parent = nullptr);
    /** Creates the window and its controls; with `AlreadyRead` the settings and the plan preferences
     *  shown are the records as they stand, nothing is read again. */
    explicit TForm_Settings(TSettingsReading reading, QWidget *parent = nullptr);
    ~TForm_Settings() override;

    /** Replaces what the window asks of the rest of the program. */
    void SetHooks(TSettingsWindowHooks hooks) { Hooks = std::move(hooks); }
    const TSettingsWindowHooks &WindowHooks() const { return Hooks; }

    // ---- state of one showing ----
    QPointer<QObject> PreferencesCaller; ///< the component that opened the window as plan preferences; none in settings mode
    TDefPrefsRec Preferences;            ///< the plan preferences shown: the caller copies the plan's in before
                                         ///< showing and takes them back after OK
    bool FirstShow = true;         ///< true from creation to the end of the first showing
    bool UnitsChanged = false;     ///< the length unit was changed during this showing
    bool FlexDimsChanged = false;  ///< a flex-dimension option was touched during this showing
    bool LibSortChanged = false;   ///< the library sort order was touched during this showing
    TColorPanel *ColorPanel = nullptr; ///< the simulation colour panel whose colour pop-up is open

    // ---- record and controls ----
    /** Returns the 2D check boxes as a settings record (the other fields at their defaults); the plan
     *  view turns it into its drawing flags. */
    TSettingsRec DrawSettings() const;
    /** Copies `Settings` into the controls. */
    void SettingsToControls();
    /** Copies the controls into `Settings`. @pre ValidateEdits() returned true */
    void ControlsToSettings();
    /** Copies `Preferences` into the plan-preference controls. */
    void PreferencesToControls();
    /** Copies the plan-preference controls into `Preferences`. @pre ValidatePreferenceEdits() */
    void ControlsToPreferences();

    // ---- sections ----
    /** Lists every section of settings mode (the simulation section in rolling-stock mode only). */
    void FillSectionList();
    /** Lists the sections of the given panel names, in that order. */
    void ShowSections(const QStringList &panelNames);
    /** Shows one section panel and selects its list item; none hides every section. */
    void ShowSection(QWidget *panel);
    /** The same by panel name ("TS_Dimensions"); an unknown name shows none. */
    void ShowSection(const QString &panelName);
    /** Returns the section panel of a name, or none. */
    QWidget *Section(const QString &panelName) const;
    /** Returns the panel names the list offers, in list order. */
    QStringList ListedSections() const;
    /** Returns the panel name of the section shown, or empty. */
    QString ShownSection() const;

    // ---- routines ----
    /** Sets `UnitFactor` and the main window's ruler corner from `Settings.UnitsMm`. */
    void ApplyLengthUnit();
    /** Fills the grid-step presets of a unit and the custom item. */
    void FillGridSteps(bool unitsMm);
    /** Selects the preset equal to the grid-step edit, else the custom item. */
    void SelectGridStep(bool unitsMm);
    /** Shows the flex minimum radius; with `convert` the typed text is read in the other unit first. */
    void ShowFlexMinRadius(bool convert);
    /** Flexible-track defaults into the controls (`controls`) or into the record. */
    void SetFlexDefaults(bool controls);
    /** Default joint tolerances into the controls (`controls`) or into `Preferences`. */
    void SetToleranceDefaults(bool controls);
    /** Rebuilds the scale list: one entry per distinct scale text, ticked unless hidden. */
    void FillScalesList();
    /** Fills the label-font list and selects `fontName`, else "Arial". */
    void FillDrawFontList(const QString &fontName);
    /** Returns the label size of the pressed font-size button, in percent. */
    int32_t GetFontPercent() const;
    /** Presses the camera button of the camera image's Tag. */
    void ShowCameraPosition();
    /** Presses the light button of the light image's Tag. */
    void ShowLightPosition();
    /** Makes the labels with the given Tag bold. */
    void BoldLabelsWithTag(int tag);
    /** The simulation panels without a hint get narrower by a scroll bar's width. */
    void NarrowSimulationPanels();
    /** Gives the section panels their captions back from their hints. */
    void HintsToCaptions();
    /** Puts the section captions into the panels' hints and refreshes the list. */
    void CaptionsToHints();
    /** The colour pop-up's answer: the colour goes into ColorPanel; clNone gives its default. */
    void ApplyPickedColor(TColor color);

    /** OK in settings mode: checks, copies, saves. @return true when the window may close */
    bool ApplySettings();
    /** OK in plan-preferences mode. @return true when the window may close */
    bool ApplyPreferences();

    /** Checks that every settings edit holds a number or may be empty; a refused edit is named in an
     *  error box, its section shown and the edit focused. */
    bool ValidateEdits();
    /** The same for the plan-preference edits. */
    bool ValidatePreferenceEdits();

    /** Returns true when the scale ticks were changed during this showing. */
    bool ScaleTicksChanged() const;

    /** Replaces the colour dialog (tests): given the start colour, returns the chosen one or -1. */
    std::function<TColor(TColor)> ColorChooser;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void wheelEvent(QWheelEvent *event) override;
    /** Watches the colour pop-up: the second click of a double click on the panel that opened it. */
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Create(TSettingsReading reading, const QString &folder);
    void BuildWindow();
    void BuildView2D(QWidget *page);
    void BuildView3D(QWidget *page);
    void BuildEdit(QWidget *page);
    void BuildSave(QWidget *page);
    void BuildMemory(QWidget *page);
    void BuildTracksPanel(QWidget *page);
    void BuildDimensions(QWidget *page);
    void BuildPartsList(QWidget *page);
    void BuildPortable(QWidget *page);
    void BuildUpdates(QWidget *page);
    void BuildSimulation(QWidget *page);
    void BuildPreferences2D(QWidget *page);
    void BuildPreferences3D(QWidget *page);
    void BuildPreferencesEdit(QWidget *page);
    void ConnectRules();
    void FormShow();
    void OkClick();

    // dependent-control rules
    void RailLinesClick(QCheckBox *clicked, QCheckBox *excluded, QCheckBox *fallback);
    void RailsClick();
    void BordersClick();
    void CentersClick();
    void LabelClick();
    void GridClick();
    void Terrain3DClick();
    void FlexMinRadiusChange(bool fromCombo);
    void GlobalValueTakesPrecedenceClick(bool ticked);
    void ShowFlexTracksDimensionsClick();
    void UnitClick();
    void GridStepChange();
    void FontSizeClick();
    void AutoSaveClick();
    void BackupOnSaveClick();
    void GravityClick();
    void ShowTimerClick();
    void MouseWheelAsThrottleClick();
    void KeysAsThrottleClick();
    void HandleMixedScaleTracksClick(bool ticked);
    void RestoreRemindersClick();
    void ChooseColor(TColorPanel *panel);
    void SimulationColorClick(TColorPanel *panel);
    void SimulationColorDoubleClick(TColorPanel *panel);
    TForm_ColorDlg *ColorPicker();
    void ShowSectionFonts();
    bool RefuseEdit(QLineEdit *edit, QLabel *caption, QWidget *section);

public:
    // ---- controls (named as the system names them) ----
    QListWidget *ListBox = nullptr;
    QScrollArea *ScrollBox = nullptr;
    QWidget *P_Header = nullptr;
    QWidget *P_Bottom = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;
    QCheckBox *CB_MakePreferencesDefault = nullptr;
    QColorDialog *ColDlg = nullptr;
    QList<QWidget *> Sections; ///< every section panel in tab order

    // 2D view
    QCheckBox *CB_Rails = nullptr, *CB_Sleepers = nullptr, *CB_Centers = nullptr, *CB_Borders = nullptr,
              *CB_Separators = nullptr, *CB_Accessories = nullptr, *CB_Roadbed = nullptr, *CB_Label = nullptr,
              *CB_LabelsOverlappingAllowed = nullptr, *CB_Rulers = nullptr, *CB_Grid = nullptr,
              *CB_GridAlwaysOnTop = nullptr, *CB_ScrollButtons = nullptr;
    QLabel *Label1 = nullptr, *L_2DLinesColor_dntr_ = nullptr;
    QComboBox *CB_DrawFont = nullptr;
    QList<QToolButton *> FontSizeButtons; ///< SB_FP75_dntr_ … SB_FP300_dntr_
    QRadioButton *RB_Name = nullptr, *RB_Number = nullptr, *RB_Slope = nullptr, *RB_GridDots = nullptr,
                 *RB_GridLines = nullptr;
    TColorPanel *P_2DGridColor_dntr_ = nullptr;
    QToolButton *SB_Reset2DGridColor_dntr_ = nullptr;
    // 3D view
    QCheckBox *CB_Sleepers3D_dntr_ = nullptr, *CB_Separators3D_dntr_ = nullptr, *CB_LayersIn3D = nullptr,
              *CB_InverseMovement3D = nullptr, *CB_Grid3D = nullptr;
    TColorPanel *P_GridColor_dntr_ = nullptr;
    QToolButton *SB_ResetGridColor_dntr_ = nullptr;
    QWidget *LayoutImgCam = nullptr, *LayoutImgLt1 = nullptr, *GB_LightSrc = nullptr;
    QList<QToolButton *> CameraButtons, LightButtons;
    // editing
    QComboBox *CB_FlexMinRadius = nullptr;
    QLineEdit *E_FlexMinRadius_dntr_ = nullptr, *E_FlexMinAngle_dntr_ = nullptr;
    QLabel *L_FlexMinRadius = nullptr, *L_FlexMinAngle = nullptr, *L_Unit1_dntr_ = nullptr, *L_Unit2_dntr_ = nullptr,
           *L_Deg_dntr_ = nullptr;
    QCheckBox *CB_GlobalValueTakesPrecedence = nullptr, *CB_ReducedFlexJoinTolerances = nullptr;
    QToolButton *SB_SetDefaultFlexProps_dntr_ = nullptr;
    // saving and memory
    QCheckBox *CB_AutoSave = nullptr, *CB_BackupOnSave = nullptr, *CB_KeepOldBackups = nullptr,
              *CB_Clear3DMemoryInBkg = nullptr;
    QSpinBox *UD_AutoSaveTime = nullptr, *UD_UndoSteps = nullptr;
    QLabel *L_Minutes = nullptr;
    // tracks panel
    QListWidget *CLB_ScalesList_dntr_ = nullptr;
    QRadioButton *RB_ButtonAsName_dntr_ = nullptr, *RB_ButtonAsNumber_dntr_ = nullptr, *RB_SortByProducer = nullptr,
                 *RB_SortByScale = nullptr, *RB_NoSort = nullptr;
    QCheckBox *CB_HighlightTPButtons = nullptr;
    TColorPanel *P_HighlightTPColor_dntr_ = nullptr;
    QToolButton *SB_ResetHighlightTPColor_dntr_ = nullptr;
    QSpinBox *UpDn_FavSlots = nullptr;
    QComboBox *CB_FavOrder = nullptr;
    // dimensions
    QRadioButton *RB_mm = nullptr, *RB_in = nullptr, *RB_Percents = nullptr, *RB_Thousands = nullptr,
                 *RB_FlexRadiusAngle = nullptr, *RB_FlexLengthAngle = nullptr;
    QComboBox *CB_GridStep_dntr_ = nullptr;
    QLineEdit *E_GridStep_dntr_ = nullptr;
    QLabel *L_GridStep = nullptr, *L_Unit_dntr_ = nullptr, *L_FlexCurvedDimensions = nullptr;
    QCheckBox *CB_ShowFlexTracksDimensions = nullptr;
    // parts list
    QComboBox *CB_PartsListContents = nullptr;
    QCheckBox *CB_PartsListGroupByLayers = nullptr, *CB_PartsListImage = nullptr, *CB_PartsListNumber = nullptr,
              *CB_PartsListName = nullptr, *CB_PartsListScale = nullptr, *CB_PartsListProducer = nullptr;
    // portable, updates
    QLabel *L_PortableSettings_dntr_ = nullptr;
    QCheckBox *CB_AutoCheckForUpdates = nullptr;
    QPushButton *B_CheckForUpdates_dntr_ = nullptr, *B_RestoreReminders = nullptr;
    // simulation
    QHash<QString, QCheckBox *> SimulationBoxes; ///< the RTS_CB_ check boxes by name
    QRadioButton *RTS_RB_DigitalDisplay = nullptr, *RTS_RB_AnalogDisplay = nullptr, *RTS_RB_MWAT_InController = nullptr,
                 *RTS_RB_MWAT_Always = nullptr, *RTS_RB_KAT_LowerGreater = nullptr;
    QLabel *I_ThrottleKeys1 = nullptr, *RTS_L_GroupVehicles = nullptr, *RTS_P_SoundVolume_dntr_ = nullptr;
    QSlider *RTS_TB_SoundVolume = nullptr;
    QComboBox *RTS_CB_VehicleGrouping = nullptr;
    QPushButton *B_ManageVRSLibs = nullptr, *B_DownloadVRSLibs_dntr_ = nullptr;
    QList<TColorPanel *> SimulationColorPanels; ///< 2D/3D pairs: turnout routes, coupled, free couplers
    // plan preferences
    QCheckBox *CB_BridgesAlwaysOnTop = nullptr, *CB_TunnelsAlwaysAtBottom = nullptr, *CB_Terrain3D = nullptr;
    TColorPanel *P_BaseboardColor_dntr_ = nullptr, *P_BackgroundColor_dntr_ = nullptr;
    QLabel *GB_Baseboard = nullptr; ///< the baseboard colour's caption, which also heads the baseboard read-outs
    QToolButton *SB_ResetBaseboardColor = nullptr, *SB_ResetBackgroundColor_dntr_ = nullptr,
                *SB_SetDefaultTolerances = nullptr;
    QLabel *L_RenderingQuality = nullptr, *L_TolDistance = nullptr, *L_TolAngle = nullptr, *L_Unit3_dntr_ = nullptr,
           *L_Deg2_dntr_ = nullptr;
    QLabel *L_Notice_DRELM_V1 = nullptr, *L_Notice_DRELM_V1_dntr_ = nullptr; ///< the plan-preference notices
    QComboBox *CB_RenderingQuality = nullptr;
    QLineEdit *E_TolDistance_dntr_ = nullptr, *E_TolAngle_dntr_ = nullptr;

    /** Returns a simulation check box by name. @pre the name is one of the window's */
    QCheckBox *SimulationBox(const char *name) const;

private:
    TSettingsWindowHooks Hooks;
    QPointer<TForm_ColorDlg> WiredPicker; ///< the colour pop-up whose answers reach ApplyPickedColor
    bool ScalesChanged = false; ///< the scale list's changed mark (its Tag)
    bool Loading = false;       ///< controls are being filled: click rules that ask stay quiet
};

/** A coloured panel that reports clicks; its colour is a window-system colour. */
class TColorPanel : public QLabel {
    Q_OBJECT
public:
    explicit TColorPanel(QWidget *parent = nullptr);
    TColor Color() const { return PanelColor; }
    void SetColor(TColor color);
    /** Returns true when a left press (wherever it was sent) comes soon enough after the panel's last
     *  left press, and near enough to it, to make a double click of the two. */
    bool SecondPressOfDoubleClick(const QMouseEvent &event) const;

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Paint();

    TColor PanelColor = 0;
    bool HasPressed = false; ///< a left press was seen
    ulong LastPressTime = 0; ///< the last left press's timestamp, ms
    QPoint LastPressPlace;   ///< and its place on the screen
};

/** Returns the settings window of the running program ("Form_Settings"), or none. */
TForm_Settings *SettingsWindow();
/** Returns the settings window when it has been built, without building it; none before it first opens. */
TForm_Settings *BuiltSettingsWindow();

/** Returns the settings window to settings mode after it served as the plan preferences window: its
 *  client height and caption, centred on the screen. */
void PrepareSettingsWindow(TForm_Settings &form, const QString &caption, int clientHeight);
