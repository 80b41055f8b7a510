#include "mainwindow/ui/program_startup.h"

#include <algorithm>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>

#include "foundation/message_box.h"
#include "foundation/settings_rec.h"
#include "foundation/language_files.h"
#include "foundation/startup_state.h"
#include "foundation/system_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/color_picker_window.h"
#include "foundation/ui/derived_texts.h"
#include "foundation/ui/message_form.h"
#include "foundation/ui/settings_window.h"
#include "foundation/ui/trans_wizard.h"
#include "foundation/ui/translator_window.h"
#include "foundation/ui/wait_window.h"
#include "foundation/ui/window_texts.h"
#include "layout/library_model.h"
#include "mainwindow/ui/about_window.h"
#include "mainwindow/ui/alignment_dialog.h"
#include "mainwindow/ui/list_selector_dialog.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/rotation_dialog.h"
#include "mainwindow/ui/command_wiring.h"
#include "mainwindow/ui/exit_dialog.h"
#include "mainwindow/ui/shell_wiring.h"
#include "mainwindow/ui/toolbox_window.h"
#include "mainwindow/update_check.h"
#include "mainwindow/ui/kavro_application.h"
#include "mainwindow/ui/accessories_window.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/figure_toolbar_wiring.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/settings_wiring.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/view3d_command.h"
#include "platform/file_names.h"
#include "platform/paths.h"
#include "simulation/ui/package_install.h"
#include "simulation/ui/scale_dialog.h"
#include "simulation/ui/vrs_dialog.h"
#include "viewer3d/ui/viewer_window.h"

namespace ProgramStartupImpl {

// A window that a later part of the program fills: a hidden top-level window of the right name.
TWindowFactory StandIn(const char *name)
{
    return [name] {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
        window->setObjectName(QString::fromLatin1(name));
        return window;
    };
}

// The windows no command needs before the user opens them: they may be built on their first use. The
// texts other windows repeat from them come from the language's lines until then.
bool RarelyUsed(const QString &name)
{
    for (const char *rare : {"Form_Translator", "Form_Settings", "Form_TransWizard", "Form_Accessories",
                             "Form_3DViewer", "Form_About", "Form_ColorDlg", "Form_Rotation", "Form_HdrFtrSettings"})
        if (name == QLatin1String(rare))
            return true;
    return false;
}

// Gives a window built after start-up what the language switches gave the windows that were there: the
// current language's texts of its controls, its derived texts and the interface font.
void ShowCurrentLanguage(QWidget &window)
{
    const QString name = window.objectName();
    const QString inside = name + QLatin1Char('.');
    QStringList lines;
    for (const QString &line : TranslationTables().ApplyTextsLines())
        if (line.startsWith(inside, Qt::CaseInsensitive))
            lines.append(line);
    // Applying texts marks its own checkpoint; a window built in a running program leaves the last one.
    const int32_t checkpoint = StartupCheckpoint;
    ApplyTextLines(lines);
    StartupCheckpoint = checkpoint;
    RefreshDerivedTextsOf(name);
    // The switch's step that gives the settings sections their captions as hints, which the section
    // list and the train mode read.
    if (name == QLatin1String("Form_Settings"))
        SettingsCaptionsToHints();
    if (const auto *main = qobject_cast<QWidget *>(FindLiveComponentByPath(QStringLiteral("Form_Main"))))
        if (window.font().family() != main->font().family()) {
            QFont font = window.font();
            font.setFamily(main->font().family());
            window.setFont(font);
        }
}

// A main-window command whose window waits: its first use builds the window (whose making wires the
// command to it, too late for this use) and runs the command on it once.
void RunOnFirstUse(TForm_Main &main, const TProgramWindows &program, const char *name,
                   std::function<void(QWidget &)> run, QAction *item, QAbstractButton *button)
{
    const QString window = QString::fromLatin1(name);
    if (std::none_of(program.Waiting.begin(), program.Waiting.end(),
                     [&](const TStartupWindowDef &def) { return def.Name == window; }))
        return;
    const auto first = [window, run] {
        if (FindLiveComponentByPath(window))
            return;
        if (auto *built = qobject_cast<QWidget *>(FindComponentByPath(window)))
            run(*built);
    };
    if (item)
        QObject::connect(item, &QAction::triggered, &main, first);
    if (button)
        QObject::connect(button, &QAbstractButton::clicked, &main, first);
}

} // namespace ProgramStartupImpl

std::vector<TStartupWindowDef> DefaultStartupWindows()
{
    using ProgramStartupImpl::StandIn;
    std::vector<TStartupWindowDef> windows;
    for (const char *name : {"Form_Translator", "Form_Settings", "Form_Layers", "Form_ChoiceDir", "Form_3DViewer",
                             "Form_Accessories", "Form_TransWizard", "Form_Wait", "Form_About", "Form_Print",
                             "Form_Toolbox", "Form_Properties", "Form_Roof", "Form_Rotation", "Form_Alignment",
                             "Form_ColorDlg", "Form_ParallelSP", "Form_ListSelector", "DMS", "Form_PolyGen",
                             "Form_EqualizeScales", "Form_TPC", "Form_Bye", "Form_HdrFtrSettings", "Form_VRS",
                             "Form_Easement", "Form_Helix", "Form_ParallelRoute"})
        windows.push_back({QString::fromLatin1(name), StandIn(name), ProgramStartupImpl::RarelyUsed(QString::fromLatin1(name)), {}});
    for (TStartupWindowDef &def : windows) {
        if (def.Name == QLatin1String("Form_Settings")) {
            // The settings window's place in the order reads the settings; the window shows the record
            // the program holds, whenever it is built.
            def.Create = [] {
                auto settings = std::make_unique<TForm_Settings>(TSettingsReading::AlreadyRead);
                if (auto *main = qobject_cast<TForm_Main *>(FindComponentByPath(QStringLiteral("Form_Main"))))
                    ConnectSettingsWindow(*main, *settings);
                return settings;
            };
            def.AtStart = [] {
                ReadSettingsAtStart(qobject_cast<TForm_Main *>(FindLiveComponentByPath(QStringLiteral("Form_Main"))));
            };
        } else if (def.Name == QLatin1String("Form_Translator")) {
            // The translator's place in the order reads the stored interface language.
            def.Create = [] { return std::make_unique<TForm_Translator>(); };
            def.AtStart = InitLanguageChoice;
        } else if (def.Name == QLatin1String("Form_TransWizard")) {
            def.Create = [] {
                return std::make_unique<TForm_TransWizard>(
                    qobject_cast<TForm_Translator *>(FindComponentByPath(QStringLiteral("Form_Translator"))));
            };
        } else if (def.Name == QLatin1String("Form_Layers") || def.Name == QLatin1String("Form_Roof") ||
                   def.Name == QLatin1String("Form_Toolbox") || def.Name == QLatin1String("Form_Easement") ||
                   def.Name == QLatin1String("Form_Helix") || def.Name == QLatin1String("Form_ChoiceDir") ||
                   def.Name == QLatin1String("Form_ParallelSP")) {
            // The layers window, the roof chooser, the toolbox, the direction chooser, the parallel start
            // point and the easement and helix dialogs are made with the main window's commands; their
            // places in the order stay. A stand-in beside them would be a second window of the name.
            def.Create = [] { return std::unique_ptr<QWidget>(); };
        } else if (def.Name == QLatin1String("Form_Properties")) {
            // The figure properties dialog and the accessory chooser are made at start-up and reused; the
            // main window's commands open them.
            def.Create = [] {
                auto dialog = std::make_unique<TForm_Properties>();
                if (auto *main = qobject_cast<TForm_Main *>(FindComponentByPath(QStringLiteral("Form_Main"))))
                    ConnectFigureProperties(*main, *dialog);
                return dialog;
            };
        } else if (def.Name == QLatin1String("Form_Accessories")) {
            def.Create = [] {
                auto dialog = std::make_unique<TForm_Accessories>();
                if (auto *main = qobject_cast<TForm_Main *>(FindComponentByPath(QStringLiteral("Form_Main"))))
                    ConnectAccessoryChooser(*main, *dialog);
                return dialog;
            };
        } else if (def.Name == QLatin1String("Form_Wait")) {
            def.Create = [] { return std::make_unique<TForm_Wait>(); };
        } else if (def.Name == QLatin1String("Form_3DViewer")) {
            // The viewer is made with the main window's 3D command wired to it.
            def.Create = [] {
                auto viewer = std::make_unique<TForm_3DViewer>(TrackLibraries().RunMode());
                if (auto *main = qobject_cast<TForm_Main *>(FindComponentByPath(QStringLiteral("Form_Main"))))
                    WireViewIn3D(*main, main->Railway(), *viewer);
                return viewer;
            };
        } else if (def.Name == QLatin1String("Form_Print")) {
            // The print dialog's creation applies the header and footer defaults.
            def.Create = [] { return std::make_unique<TForm_Print>(); };
        } else if (def.Name == QLatin1String("Form_HdrFtrSettings")) {
            def.Create = [] { return std::make_unique<TForm_HdrFtrSettings>(); };
        } else if (def.Name == QLatin1String("Form_About")) {
            def.Create = [] { return std::make_unique<TForm_About>(); };
        } else if (def.Name == QLatin1String("Form_Bye")) {
            // Creating the exit dialog applies its half-day rule.
            def.Create = [] { return std::make_unique<TForm_Bye>(DateTimeToDays(QDateTime::currentDateTime())); };
        } else if (def.Name == QLatin1String("Form_ColorDlg")) {
            def.Create = [] { return std::make_unique<TForm_ColorDlg>(); };
        } else if (def.Name == QLatin1String("Form_Rotation")) {
            def.Create = [] { return std::make_unique<TForm_Rotation>(); };
        } else if (def.Name == QLatin1String("Form_Alignment")) {
            def.Create = [] { return std::make_unique<TForm_Alignment>(); };
        } else if (def.Name == QLatin1String("Form_ListSelector")) {
            def.Create = [] { return std::make_unique<TForm_ListSelector>(); };
        } else if (def.Name == QLatin1String("Form_ParallelRoute")) {
            def.Create = [] { return std::make_unique<TForm_ParallelRoute>(); };
        } else if (def.Name == QLatin1String("Form_EqualizeScales")) {
            def.Create = [] { return std::make_unique<TForm_EqualizeScales>(); };
        } else if (def.Name == QLatin1String("Form_VRS")) {
            def.Create = [] { return std::make_unique<TForm_VRS>(); };
        }
    }
    return windows;
}

TProgramWindows::~TProgramWindows()
{
    if (LookupsBuild)
        SetFirstUseWindowHooks({});
    // The other windows go first; the main window's release is the last step of shutdown.
    while (!Windows.empty())
        Windows.pop_back();
    MainWindow.reset();
}

bool TProgramWindows::Waits(const QString &name) const
{
    return std::any_of(Waiting.begin(), Waiting.end(), [&](const TStartupWindowDef &def) {
        return def.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
}

QWidget *TProgramWindows::BuildWaiting(const QString &name)
{
    const auto waiting = std::find_if(Waiting.begin(), Waiting.end(), [&](const TStartupWindowDef &def) {
        return def.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (waiting == Waiting.end())
        return nullptr;
    const TStartupWindowDef def = *waiting;
    Waiting.erase(waiting);
    std::unique_ptr<QWidget> window = def.Create();
    if (!window)
        return nullptr;
    ProgramStartupImpl::ShowCurrentLanguage(*window);
    Windows.push_back(std::move(window));
    return Windows.back().get();
}

void TProgramWindows::BuildAllWaiting()
{
    while (!Waiting.empty())
        BuildWaiting(Waiting.front().Name);
}

std::unique_ptr<TProgramWindows> CreateProgramWindows(const TCommandLine &commandLine, bool shiftHeld,
                                                      const std::vector<TStartupWindowDef> &windows,
                                                      TWindowBuilding building)
{
    auto program = std::make_unique<TProgramWindows>();
    // Every text box the user can type into belongs to these windows or to the dialogs they open.
    GuardTextPastes();
    RunReported([&] {
        program->MainWindow = std::make_unique<TForm_Main>(commandLine, shiftHeld);
        if (!program->MainWindow->Terminated()) {
            WireMainWindow(*program->MainWindow);
            WireShellCommands(*program->MainWindow);
            WireToolbox(*program->MainWindow);
        }
    });
    StartupCheckpoint += 50;
    // A start the user cancelled at the reset question ends here: the other windows would be made around
    // a main window that was never built (the settings window's place, say, sets up a plan that is not
    // there), and nothing of them would be shown.
    if (!program->MainWindow || program->MainWindow->Terminated())
        return program;
    if (building == TWindowBuilding::OnFirstUse) {
        TProgramWindows *built = program.get();
        SetFirstUseWindowHooks({[built](const QString &name) { return built->BuildWaiting(name); },
                                [built] { built->BuildAllWaiting(); },
                                [built](const QString &name) { return built->Waits(name); }});
        built->LookupsBuild = true;
    }
    for (const TStartupWindowDef &def : windows) {
        StartupCheckpoint += 100;
        const bool waits = def.RarelyUsed && building == TWindowBuilding::OnFirstUse;
        RunReported([&] {
            if (waits) {
                program->Waiting.push_back(def);
            } else if (std::unique_ptr<QWidget> window = def.Create()) {
                program->Windows.push_back(std::move(window));
            }
            if (def.AtStart)
                def.AtStart();
        });
    }
    if (building == TWindowBuilding::OnFirstUse) {
        TForm_Main &main = *program->MainWindow;
        ProgramStartupImpl::RunOnFirstUse(
            main, *program, "Form_3DViewer",
            [&main](QWidget &viewer) { SB_3DClick(main, main.Railway(), static_cast<TForm_3DViewer &>(viewer)); },
            main.OwnItems().ViewIn3D, main.OwnControls().View3D);
        ProgramStartupImpl::RunOnFirstUse(
            main, *program, "Form_Accessories",
            [&main](QWidget &chooser) { RunAccessoryChooser(main, static_cast<TForm_Accessories &>(chooser)); },
            main.OwnItems().EditAccessories, nullptr);
    }
    return program;
}

int RunPackageMode(const QString &packageFile)
{
    // Only the translation side is made, with the interface language a normal start chooses.
    bool installed = false;
    RunReported([&] {
        InitLanguageChoice();
        PackageModeLanguageSwitch();
        installed = InstallExtensionPackage(packageFile);
    });
    return installed ? 0 : 1;
}

int ProgramMain(int argc, char **argv)
{
    KeepFreedMemory();
    // The cipher library would otherwise lock a pool of pages, each behind guard pages, on the first
    // opening of a plan: tens of milliseconds for nothing, since no key the program holds is secret.
    // Set before any thread starts; a value the user set is kept.
    if (qEnvironmentVariableIsEmpty("BOTAN_MLOCK_POOL_SIZE"))
        qputenv("BOTAN_MLOCK_POOL_SIZE", "0");
    StartupCheckpoint = 0;
    // A second copy may run; the lock only tells the package installer that one does.
    TInstanceLock instanceLock;
    AnotherInstanceRunning = instanceLock.AnotherCopyRuns();

    // The toolkit takes its own options out of the command line it is given, and a plan's name can look
    // like one ("-style=x.olph"): it sees only what may be its own (not a name of something that exists,
    // nothing after "--"), and what it leaves joins the user's names, in their order, by their bytes.
    QList<QByteArray> given;
    for (int i = 1; i < argc; ++i)
        given.append(QByteArray(argv[i]));
    const std::vector<bool> kept = ArgumentsKeptFromToolkit(given, [](const QByteArray &argument) {
        struct stat status {};
        return ::lstat(argument.constData(), &status) == 0;
    });
    std::vector<char *> toolkitArgv{argv[0]};
    for (int i = 1; i < argc; ++i)
        if (!kept[size_t(i - 1)])
            toolkitArgv.push_back(argv[i]);
    int toolkitArgc = int(toolkitArgv.size());
    toolkitArgv.push_back(nullptr);
    TKavroApplication app(toolkitArgc, toolkitArgv.data());
    std::vector<bool> programs = kept;
    for (int left = 1; left < toolkitArgc; ++left)
        for (int i = 1; i < argc; ++i)
            if (argv[i] == toolkitArgv[size_t(left)])
                programs[size_t(i - 1)] = true;
    QCoreApplication::setApplicationName(QStringLiteral("Olph"));
    // The interface font of every language but Japanese, given to the application before the windows are
    // built: they are made in it, and the start-up language switch finds it in place instead of setting it
    // on every control of every window.
    QFont interfaceFont = QApplication::font();
    interfaceFont.setFamily(TTranslationTables::InterfaceFontFor(2));
    QApplication::setFont(interfaceFont);
    InstallQtMessageBox();
    InstallWindowTextAppliers();
    InstallLanguageSwitchSteps();
    RecoverExtensionPackages();
    StartupCheckpoint += 50;

    // The arguments as the system gave their bytes: a plan whose name is no UTF-8 is still opened and
    // saved under its very name.
    const TCommandLine commandLine = ParseCommandLine(ProgramArguments(given, programs));
    if (CommandLineKind(commandLine) == TCommandLineKind::Package) {
        StartupCheckpoint += 50;
        return RunPackageMode(commandLine.Arguments.front());
    }

    // The reset argument asks the same question; the main window tells the two reasons apart.
    const bool shiftHeld = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // The windows the user has not opened yet are built when first needed: a shorter start.
    std::unique_ptr<TProgramWindows> program =
        CreateProgramWindows(commandLine, shiftHeld, DefaultStartupWindows(), TWindowBuilding::OnFirstUse);
    if (!program->MainWindow || program->MainWindow->Terminated())
        return 0;
    program->MainWindow->show();
    const int result = app.exec();
    program.reset();
    return result;
}
