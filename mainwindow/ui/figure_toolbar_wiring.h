#pragma once
/** @file figure_toolbar_wiring.h The main window's figure tools: the seven tool buttons the figures
 *  pseudo-library shows in the part-button panel, the figure descriptions in the status bar, the figure
 *  properties command and dialog, and the accessory chooser command. */
#include <cstdint>
#include <vector>

#include <QObject>
#include <QString>

class QToolButton;
class TForm_Accessories;
class TForm_Main;
class TForm_Properties;

/** The figure tool bar of one main window (its Qt child "FigureToolbarWiring"). */
class TFigureToolbarWiring : public QObject {
    Q_OBJECT
public:
    explicit TFigureToolbarWiring(TForm_Main &window);
    ~TFigureToolbarWiring() override;

    /** Builds the tool buttons in the part-button panel; the cursor is chosen at once. */
    void BuildFigureToolbar();
    /** A tool button was clicked (tool = its tag). */
    void FigureToolButtonClick(uint8_t tool);
    /** Returns the tool buttons in tool order (empty while another library is shown). */
    std::vector<QToolButton *> ToolButtons() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_Main &Window;
    int BuiltWidth = 0;
    void SyncCheckedTool();
};

/** Returns the status-bar description of the plan's figure at `index`, with its layer while the layers
 *  window is shown; empty for an index outside the list. */
QString FigureInfoText(TForm_Main &window, int32_t index);


/** Wires the figure properties dialog: the command "Properties1_dntr_" edits the selected figures (one
 *  undo step on OK), the figure tools open it for each new figure while "ShowProperties1" is checked, and
 *  its "always show" box follows that item. */
void ConnectFigureProperties(TForm_Main &window, TForm_Properties &dialog);

/** Runs the figure properties command on the selection. @return true when it closed with OK */
bool RunFigureProperties(TForm_Main &window, TForm_Properties &dialog);

/** Wires the accessory chooser: the command "EditAccessories" opens it for the piece whose accessories it
 *  edits; its "always show" box follows "ShowAccessories1". */
void ConnectAccessoryChooser(TForm_Main &window, TForm_Accessories &dialog);

/** Runs the accessory command. @return true when a piece was found and the chooser closed with OK */
bool RunAccessoryChooser(TForm_Main &window, TForm_Accessories &dialog);
