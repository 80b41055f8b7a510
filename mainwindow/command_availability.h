#pragma once
/** @file command_availability.h Which commands of the main window are available for the plan, the selection,
 *  the layers and the undo history, and the captions that change with them. Computed after every such
 *  change; the command table holds the rules that read them. */
#include <cstdint>

#include <QHash>
#include <QString>

class TRailway;

/** What availability is computed from. */
struct TCommandFacts {
    int32_t Rails = 0;              ///< pieces in the plan
    int32_t Figures = 0;            ///< figures in the plan
    int32_t SelectedRails = 0;
    int32_t SelectedFigures = 0;
    int32_t SelectedGroups = 0;
    int32_t BaseboardPoints = 0;    ///< points of the baseboard outline
    bool BaseboardSelected = false;
    bool JointOnPiece = false;      ///< the active free end belongs to a piece
    bool HeightJoint = false;       ///< a joint is picked for height editing
    int32_t FreeEnds = 0;           ///< free ends of selected and unselected pieces
    int32_t UndoTop = 0;
    int32_t RedoCount = 0;
    bool RepeatCopyExists = false;  ///< a copy of the last placed piece exists
    bool TrackHeightsShown = false; ///< the track-heights button is down
    bool SingleFigureIsText = false;///< the single selected figure is a text label
    bool TrainMode = false;
    bool AccessoryPiece = false;    ///< a piece whose accessories would be edited exists
    bool AccessoryPieceIsRoad = false;
    QString AccessoryPieceName;     ///< its name in the current language
    bool SingleSelectedIsRoad = false; ///< exactly one piece is selected and it is a road piece
};

/** Reads the facts the plan document holds; the window adds its own (train mode, buttons, editor state). */
TCommandFacts PlanCommandFacts(const TRailway &plan);

/** The result: availability by component name, and the two captions that follow the plan. */
struct TCommandStates {
    QHash<QString, bool> Enabled;   ///< only the commands that apply in the current mode
    QString BaseboardCaption;       ///< of "Baseboard1_dntr_"
    QString AccessoriesCaption;     ///< of "EditAccessories"
};
