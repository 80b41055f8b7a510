/** @file dialog_close_roads_test.cpp Every dialog of the program with a Cancel
 * or Close button, opened as a user opens it under a window manager and
 * changed, then ended three ways from a fresh program each: a click on the
 * button, Esc pressed on the X keyboard, and the window manager's close
 * (Alt+F4, which openbox turns into the close request its title bar's close
 * button sends). The three ways end alike: what is stored and saved, the plan,
 * and the window that is active after are the same, and what the button does is
 * what the dialog promises. */
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "figures/fig_rect.h"
#include "foundation/settings_rec.h"
#include "foundation/ui/settings_window.h"
#include "layout/plan_writer.h"
#include "layout/railway.h"
#include "layout/track_libraries.h"
#include "mainwindow/header_footer.h"
#include "mainwindow/ui/alignment_dialog.h"
#include "mainwindow/ui/easement_dialog.h"
#include "mainwindow/ui/figure_properties_window.h"
#include "mainwindow/ui/helix_dialog.h"
#include "mainwindow/ui/list_selector_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/parallel_route_dialog.h"
#include "mainwindow/ui/print_window.h"
#include "mainwindow/ui/rotation_dialog.h"
#include "mainwindow/ui/start_point_dialog.h"
#include "tests/layout/railway_fixture.h"
#include "tests/mainwindow/gl/x_keyboard.h"
#include "tests/mainwindow/session_fixture.h"

namespace DialogCloseRoadsTest {

using namespace CommandsTest;

/** The three ways a user ends a dialog without its OK. */
enum class TRoad { Button, Esc, CloseBox };

const char *RoadName(TRoad road) {
  switch (road) {
  case TRoad::Button:
    return "the button";
  case TRoad::Esc:
    return "Esc";
  case TRoad::CloseBox:
    return "the window's close button";
  }
  return "";
}

QString ShortHash(const QByteArray &bytes) {
  return QString::fromLatin1(
      QCryptographicHash::hash(bytes, QCryptographicHash::Md5)
          .toHex()
          .left(12));
}

QString FileHash(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("none");
  return ShortHash(file.readAll());
}

/** Closes the active window as its title bar's close button does: openbox turns
 * Alt+F4 into the window manager's close request for the window it has active.
 */
bool CloseThroughWindowManager(QWidget &window) {
  for (int attempt = 0; attempt < 4 && window.isVisible(); ++attempt) {
    if (!window.isActiveWindow()) {
      window.raise();
      window.activateWindow();
      if (!QTest::qWaitForWindowActive(&window, 10000))
        continue;
    }
    if (QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("alt+F4")}) !=
        0)
      return false;
    static_cast<void>(
        QTest::qWaitFor([&] { return !window.isVisible(); }, 10000));
  }
  return !window.isVisible();
}

class TDialogCloseRoadsTest : public TProgramSessionTest {
public:
  using TProgramSessionTest::Box;
  TForm_Main *Main = nullptr;

  TRailway &Plan() { return Main->Railway(); }

  /** A fresh program with every window start-up makes, nothing stored or saved
   * from an earlier run. */
  void StartFresh() {
    Program.reset();
    ResetSettings();
    ResetPlanPreferences();
    ResetRailwayGlobals();
    ResetPlanFileState();
    ResetHeaderFooter();
    QFile::remove(HeaderFooterFileName());
    BuildSettingsFileNames();
    QFile::remove(SettingsFileName);
    Main = &StartProgram(QSize(1200, 800), DefaultStartupWindows());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main, 10000))
        << "the main window never became active";
    Settings.UnitsMm = true;
    ApplyUnitFactor();
  }
  /** The H0 library chosen and a straight whose far end is the current free
   * end. */
  void StraightWithFreeEnd() {
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    Plan().AddRail(RailwayTest::Straight(0, 0, 0, 200));
    Plan().PushUndo();
    TJunctionPoints ends;
    Plan().GetFreeEnds(TFreeEndFilter::All, ends);
    for (int32_t i = 0; i < int32_t(ends.size()); ++i)
      if (std::abs(ends[size_t(i)].X - 200) < 0.01)
        Plan().SetCurrentFreePointIndex(i);
    Main->UpdateEditCommands();
  }
  /** A straight and two rectangles, the rectangles selected (and the straight
   * when asked). */
  void StraightAndTwoRectangles(bool straightSelected) {
    SelectShippedLibrary(QStringLiteral("kavro_h0.lib"));
    Plan().AddRail(RailwayTest::Straight(0, 0, 0, 230));
    for (int i = 0; i < 2; ++i)
      Plan().AddFigure(std::make_unique<TFigRect>(i * 100, 100 + i * 30, 5 * i,
                                                  clWhite, 0, 50, 20 + 10 * i,
                                                  10),
                       true);
    Plan().PushUndo();
    Plan().SetRailSelected(0, straightSelected);
    for (int i = 0; i < 2; ++i)
      Plan().SetFigureSelected(i, true);
    Main->UpdateEditCommands();
  }
  /** What is stored, saved and shown once the dialog is gone: the plan as its
   * file would hold it, its undo place, selection and start point, the settings
   * and the header and footer in memory and on disk, and the window that has
   * the keyboard. */
  QStringList After() {
    // The window manager gives activation back once the dialog is gone.
    static_cast<void>(QTest::qWaitFor(
        [this] { return QApplication::activeWindow() == Main; }, 10000));
    QStringList seen;
    QByteArray text = BuildPlanPayload(
        GatherPlanWriteInput(Plan(), true, TMarkerMode::AtTrackLayer, false));
    text = text.mid(text.indexOf('\n') + 1); // past the save stamp
    const TRailway &plan = Plan();
    seen << QStringLiteral("plan %1, %2 pieces, %3 figures")
                .arg(ShortHash(text))
                .arg(plan.RailCount())
                .arg(plan.FigureCount())
         << QStringLiteral("undo step %1").arg(plan.UndoTop())
         << QStringLiteral("selected %1 pieces, %2 figures")
                .arg(plan.SelectedRailCount())
                .arg(plan.SelectedFigureCount())
         << QStringLiteral("start point shown %1 at %2; %3")
                .arg(plan.StartPointShown())
                .arg(plan.StartPoint().X, 0, 'f', 3)
                .arg(plan.StartPoint().Y, 0, 'f', 3)
         << QStringLiteral("settings %1, file %2")
                .arg(ShortHash(SettingsToBytes(Settings)),
                     FileHash(SettingsFileName))
         << QStringLiteral("header and footer %1, file %2")
                .arg(ShortHash(HeaderFooterToBytes(HeaderFooter)),
                     FileHash(HeaderFooterFileName()))
         << QStringLiteral("active window %1")
                .arg(QApplication::activeWindow()
                         ? QApplication::activeWindow()->objectName()
                         : QStringLiteral("none"));
    return seen;
  }
};

using T = TDialogCloseRoadsTest;

/** A dialog: how the user gets there, the change made in it, its Cancel or
 * Close button, and what that button's end must leave. */
struct TRow {
  const char *Name;
  std::function<void(T &)>
      Prepare;        ///< the plan and library before the dialog opens
  const char *Action; ///< the menu item that opens it
  const char *Dialog; ///< the dialog's name
  const char *Button; ///< its Cancel or Close button
  std::function<void(T &, QWidget &)> Change; ///< what the user changes in it
  /** What must hold after the button's end, given what held before the dialog
   * opened. */
  std::function<void(T &, const QStringList &before, const QStringList &after)>
      Check;
  /** What else the dialog shows at its next showing that its end may leave
   * behind. */
  std::function<QStringList(QWidget &)> Left = {};
};

/** Finds the row's dialog among the program's windows. */
QWidget *DialogNamed(const char *name) {
  for (QWidget *top : QApplication::topLevelWidgets())
    if (top->objectName() == QLatin1String(name))
      return top;
  return nullptr;
}

/** Runs one row ended one way from a fresh program; returns what holds before
 * the dialog opened (first) and after it ended (second). */
std::pair<QStringList, QStringList> RunRow(T &t, const TRow &row, TRoad road) {
  t.StartFresh();
  if (t.HasFatalFailure())
    return {};
  if (row.Prepare)
    row.Prepare(t);
  const QStringList before = t.After();
  QAction *item = t.Main->Action(QString::fromLatin1(row.Action));
  EXPECT_NE(item, nullptr) << row.Action;
  if (!item)
    return {};
  t.Main->UpdateEditCommands();
  EXPECT_TRUE(item->isEnabled()) << row.Action << " is grey";
  bool shown = false, ended = false;
  QTimer watch;
  watch.setInterval(10);
  QObject::connect(&watch, &QTimer::timeout, t.Main, [&] {
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->objectName() != QLatin1String(row.Dialog) ||
        !dialog->isVisible())
      return;
    watch.stop();
    shown = true;
    if (!QTest::qWaitForWindowActive(dialog, 10000)) {
      ADD_FAILURE() << "the dialog never became active";
      return;
    }
    row.Change(t, *dialog);
    auto *button =
        dialog->findChild<QAbstractButton *>(QString::fromLatin1(row.Button));
    if (!button) {
      ADD_FAILURE() << "no button " << row.Button;
      return;
    }
    switch (road) {
    case TRoad::Button:
      QTest::mouseClick(button, Qt::LeftButton);
      break;
    case TRoad::Esc:
      EXPECT_TRUE(XKeyboard::PressOnKeyboard(*dialog, dialog->focusWidget(),
                                             Qt::Key_Escape))
          << "other programs on the display kept the keyboard";
      break;
    case TRoad::CloseBox:
      EXPECT_TRUE(CloseThroughWindowManager(*dialog));
      break;
    }
    ended = !dialog->isVisible();
    // A dialog that stays open is closed its own way, so the test goes on.
    if (!ended)
      QTest::mouseClick(button, Qt::LeftButton);
  });
  watch.start();
  item->trigger();
  watch.stop();
  QApplication::processEvents();
  EXPECT_TRUE(shown) << row.Dialog << " did not open; "
                     << t.Box.LastMessage().toStdString();
  EXPECT_TRUE(ended) << RoadName(road) << " left " << row.Dialog << " open";
  QStringList after = t.After();
  if (row.Left)
    if (QWidget *dialog = DialogNamed(row.Dialog))
      after += row.Left(*dialog);
  return {before, after};
}

/** The line of a snapshot that starts with `key`. */
QString Line(const QStringList &seen, const char *key) {
  for (const QString &line : seen)
    if (line.startsWith(QLatin1String(key)))
      return line;
  return QString();
}

/** The plan, its undo place and its start point are as they were. */
void PlanAsBefore(T &, const QStringList &before, const QStringList &after) {
  for (const char *key : {"plan", "undo step", "start point"})
    EXPECT_EQ(Line(after, key), Line(before, key))
        << "the dialog's change stayed";
}

/** Types a text into a box as keys. */
void TypeInto(QLineEdit *box, const QString &text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

const TRow Rows[] = {
    {"File > Print..., the footer changed", nullptr, "Print1_dntr_",
     "Form_Print", "B_Cancel",
     [](T &, QWidget &w) {
       auto &dialog = static_cast<TForm_Print &>(w);
       dialog.CB_Footer_dntr_->setFocus();
       // From the standard line to none, as the arrow key chooses in the list.
       QTest::keyClick(dialog.CB_Footer_dntr_, Qt::Key_Up);
       EXPECT_EQ(dialog.CB_Footer_dntr_->currentIndex(), 0);
       EXPECT_EQ(dialog.B_Cancel->text(), QStringLiteral("Close"));
     },
     [](T &, const QStringList &, const QStringList &) {
       THeaderFooterRec saved;
       ASSERT_TRUE(LoadHeaderFooterFile(HeaderFooterFileName(), saved))
           << "the change was not saved";
       EXPECT_EQ(saved.Footer.LineKind, THeaderFooterKind::None);
       EXPECT_EQ(HeaderFooter.Footer.LineKind, THeaderFooterKind::None);
     },
     [](QWidget &w) {
       auto &dialog = static_cast<TForm_Print &>(w);
       return QStringList{QStringLiteral("print dialog's button %1")
                              .arg(dialog.B_Cancel->text())};
     }},
    {"Tools > Settings..., a drawing box changed", nullptr, "Settings1",
     "Form_Settings", "B_Cancel",
     [](T &, QWidget &w) {
       auto &dialog = static_cast<TForm_Settings &>(w);
       QTest::mouseClick(dialog.CB_Sleepers, Qt::LeftButton);
     },
     [](T &, const QStringList &before, const QStringList &after) {
       EXPECT_EQ(Line(after, "settings"), Line(before, "settings"))
           << "a cancelled change was stored";
     }},
    {"Tools > Plan preferences..., a box changed", nullptr, "Preferences1",
     "Form_Settings", "B_Cancel",
     [](T &, QWidget &w) {
       auto &dialog = static_cast<TForm_Settings &>(w);
       QTest::mouseClick(dialog.CB_BridgesAlwaysOnTop, Qt::LeftButton);
     },
     [](T &t, const QStringList &before, const QStringList &after) {
       PlanAsBefore(t, before, after);
       EXPECT_EQ(Line(after, "settings"), Line(before, "settings"));
     }},
    {"Tools > Helix..., a steep height typed",
     [](T &t) { t.StraightWithFreeEnd(); }, "Helix_dntr_", "Form_Helix",
     "B_Cancel_dntr_",
     [](T &, QWidget &w) {
       auto &dialog = static_cast<TForm_Helix &>(w);
       TypeInto(dialog.E_Height_dntr_, QStringLiteral("900"));
       EXPECT_TRUE(dialog.L_G_dntr_->font().bold())
           << "a steep gradient is shown in bold";
     },
     PlanAsBefore,
     [](QWidget &w) {
       auto &dialog = static_cast<TForm_Helix &>(w);
       return QStringList{QStringLiteral("gradient in the dialog's font %1")
                              .arg(dialog.L_G_dntr_->font() == dialog.font())};
     }},
    {"Tools > Easement..., a radius typed",
     [](T &t) { t.StraightWithFreeEnd(); }, "Easement_dntr_", "Form_Easement",
     "B_Cancel_dntr_",
     [](T &, QWidget &w) {
       TypeInto(static_cast<TForm_Easement &>(w).E_R1_dntr_,
                QStringLiteral("500"));
     },
     PlanAsBefore},
    {"Tools > Parallel route..., a side laid",
     [](T &t) {
       t.StraightWithFreeEnd();
       t.Plan().SetRailSelected(0, true);
       t.Main->UpdateEditCommands();
     },
     "ParallelRoute_dntr_", "Form_ParallelRoute", "B_Cancel_dntr_",
     [](T &t, QWidget &w) {
       auto &dialog = static_cast<TForm_ParallelRoute &>(w);
       TypeInto(dialog.E_Dist_dntr_, QStringLiteral("60"));
       QTest::mouseClick(dialog.SB_A_dntr_, Qt::LeftButton);
       EXPECT_GT(t.Plan().RailCount(), 1)
           << "the side button lays the route at once";
     },
     PlanAsBefore},
    {"Edit > Rotate..., the selection turned",
     [](T &t) { t.StraightAndTwoRectangles(true); }, "Rotate1", "Form_Rotation",
     "B_Cancel",
     [](T &, QWidget &w) {
       auto &dialog = static_cast<TForm_Rotation &>(w);
       dialog.TrackBar->setFocus();
       for (int i = 0; i < 3; ++i)
         QTest::keyClick(dialog.TrackBar, Qt::Key_PageUp);
       EXPECT_NE(dialog.TrackBar->value(), 0);
     },
     PlanAsBefore},
    {"Edit > Align..., the figures aligned",
     [](T &t) { t.StraightAndTwoRectangles(false); }, "Align1",
     "Form_Alignment", "B_Cancel",
     [](T &, QWidget &w) {
       QTest::mouseClick(static_cast<TForm_Alignment &>(w).SB_Right,
                         Qt::LeftButton);
     },
     PlanAsBefore},
    {"Edit > Properties..., a height typed",
     [](T &t) {
       t.StraightAndTwoRectangles(false);
       t.Plan().SetFigureSelected(1, false);
       t.Main->UpdateEditCommands();
     },
     "Properties1_dntr_", "Form_Properties", "B_Cancel",
     [](T &, QWidget &w) {
       TypeInto(w.findChild<QLineEdit *>(QStringLiteral("E_Height_dntr_")),
                QStringLiteral("77"));
     },
     PlanAsBefore},
    {"Edit > Select by list..., a part selected",
     [](T &t) {
       t.StraightAndTwoRectangles(false);
       t.Plan().DeselectAll();
       t.Main->UpdateEditCommands();
     },
     "SelectionByList1_dntr_", "Form_ListSelector", "B_Close",
     [](T &t, QWidget &w) {
       auto &dialog = static_cast<TForm_ListSelector &>(w);
       ASSERT_GT(dialog.CLB_Parts_dntr_->count(), 0);
       dialog.CLB_Parts_dntr_->item(0)->setCheckState(Qt::Checked);
       QTest::mouseClick(dialog.B_Select, Qt::LeftButton);
       EXPECT_GT(t.Plan().SelectedRailCount() + t.Plan().SelectedFigureCount(),
                 0);
     },
     [](T &t, const QStringList &, const QStringList &) {
       EXPECT_GT(t.Plan().SelectedRailCount() + t.Plan().SelectedFigureCount(),
                 0)
           << "the selection made stays";
     }},
    {"Edit > Parallel start point, a distance typed",
     [](T &t) { t.StraightWithFreeEnd(); }, "ParallelStartPoint1_dntr_",
     "Form_ParallelSP", "B_Close_dntr_",
     [](T &, QWidget &w) {
       TypeInto(static_cast<TForm_ParallelSP &>(w).E_Dist_dntr_,
                QStringLiteral("40"));
     },
     [](T &t, const QStringList &, const QStringList &) {
       EXPECT_EQ(t.Plan().StartPointShown(), 1)
           << "closing with a distance typed places the point";
       EXPECT_NEAR(t.Plan().StartPoint().X, 200, 1e-6);
       EXPECT_NEAR(std::abs(t.Plan().StartPoint().Y), 40, 1e-6);
     }},
};

TEST_F(TDialogCloseRoadsTest, TheButtonEscAndTheCloseBoxEndEachDialogAlike) {
  if (const QString missing = XKeyboard::MissingKeyboard(); !missing.isEmpty())
    GTEST_SKIP() << missing.toStdString();
  if (qgetenv("KAVRO_WINDOW_MANAGER") != "openbox")
    GTEST_SKIP() << "the close button is the window manager's: run under "
                    "scripts/with_window_manager.sh";
  for (const TRow &row : Rows) {
    SCOPED_TRACE(row.Name);
    const auto [before, byButton] = RunRow(*this, row, TRoad::Button);
    if (HasFatalFailure())
      return;
    if (row.Check)
      row.Check(*this, before, byButton);
    for (const TRoad road : {TRoad::Esc, TRoad::CloseBox}) {
      SCOPED_TRACE(RoadName(road));
      const auto [unused, byRoad] = RunRow(*this, row, road);
      if (HasFatalFailure())
        return;
      EXPECT_EQ(byRoad.join(QLatin1Char('\n')).toStdString(),
                byButton.join(QLatin1Char('\n')).toStdString())
          << "ended otherwise than by the button";
    }
  }
}

} // namespace DialogCloseRoadsTest
