#pragma once
/** @file parallel_route.h The parallel route: a second track laid with flexible pieces of the current
 *  library beside a selected unbranched chain of straight, curved and flexible track, at a distance on
 *  side A or B. Straights stay straights, curves widen or narrow by the distance, the heights follow the
 *  source piece by piece. The built pieces are appended without undo steps, so that the dialog can show
 *  them and take them away again; the caller records one undo step when the user keeps them. */
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "foundation/junction_point.h"
#include "platform/types.h"

class TFlexRail;
class TRail;
class TRailway;

/** Why the parallel-route command does not open its dialog. */
enum class TParallelRouteRefusal : uint8_t {
    None,         ///< the dialog opens
    NoFlexes,     ///< no current library, or no flexible piece of any kind: "$NoFlexesInSelectedLibrary"
    NoSelection,  ///< no selected piece: "$NoSelectedTracksToCompute"
    CannotCreate, ///< not one unbranched chain of plain track: "$ParallelRoute_CannotCreate_1" and "_2"
};

/** One flexible track the route can be built with. */
struct TParallelFlexChoice {
    int32_t PartIndex = -1; ///< index in the library's parts
    QString Caption;        ///< "name (#number)", "name (?)" without a number, "name [scale]" for a road
};

/** Returns the library's flexible tracks a route can be built with: every flexible piece except
 *  extendable track and ramps, in library order. */
std::vector<TParallelFlexChoice> ParallelFlexChoices(const std::vector<std::unique_ptr<TRail>> &parts);

/** Returns why the command refuses for the plan's selection and the current library's parts (none: no
 *  current library). */
TParallelRouteRefusal ParallelRouteRefusal(const TRailway &plan, const std::vector<std::unique_ptr<TRail>> *parts);

/** How a typed distance reads. */
enum class TDistanceReading : uint8_t { Valid, Missing, Invalid, TooLarge };

/** Reads the distance field: empty text is missing; text that is no number, or a distance not above 0,
 *  is invalid; a distance beyond MaxGeneratorLength is too large. @param unitFactor mm per display unit
 *  @param[out] distance mm, when valid */
TDistanceReading ReadParallelDistance(const QString &text, double unitFactor, double &distance);

/** What the route is built with. */
struct TParallelRouteOptions {
    const TRail *Prototype = nullptr; ///< the chosen flexible track (a library part)
    double Distance = 0;              ///< between the centre lines, mm, above 0
    int32_t Side = 1;                 ///< +1 side A, −1 side B
    bool MarksFromSettings = false;   ///< bridge and tunnel marks from the current mode, else as the source
    uint8_t BridgeTunnelMode = 0;     ///< the current mode: 2 bridge, 1 tunnel, 0 plain
    bool ColourFromSettings = false;  ///< the current track colour, else the source piece's colour
    TColor TrackColor = clNone;       ///< the current track colour
};

/** What building the route came to. */
enum class TParallelRouteOutcome : uint8_t {
    Built,       ///< the route stands in the plan
    NotFaithful, ///< the track cannot follow the chain itself: "$ParallelRoute_CannotCreate_4"
    Failed,      ///< a parallel curve is tighter than the track allows: "$ParallelRoute_CannotCreate_3"
};

/**
 * The chain and the pieces built beside it while the dialog is open. The source pieces are only read:
 * the chain is walked from its open end, each piece the way the walk meets it.
 */
class TParallelRoute {
public:
    /** Works on the plan (not owned; must outlive this). */
    explicit TParallelRoute(TRailway &plan);
    ~TParallelRoute();
    TParallelRoute(const TParallelRoute &) = delete;
    TParallelRoute &operator=(const TParallelRoute &) = delete;

    /** One piece of the chain and whether the walk meets it at its joint 1. */
    struct TChainStep {
        const TRail *Piece = nullptr;
        bool Reversed = false;
    };
    /** Finds the chain of the plan's selected pieces from its open end, changing nothing.
     *  @return false when the selection is no single unbranched chain of straight, curved and flexible
     *  pieces, or holds an easement */
    static bool FindChain(const TRailway &plan, std::vector<TChainStep> &chain);
    /** Finds the chain of the selected pieces for the builds. @return as FindChain */
    bool CheckChain() { return FindChain(Plan, Chain); }
    /** Builds the route anew: proves that the track follows the chain within 1 mm at distance 0, takes
     *  the previous route away and builds the new one. On failure nothing new stays in the plan. */
    TParallelRouteOutcome Apply(const TParallelRouteOptions &options);
    /** Returns how far a copy built at distance 0 ends from the chain's far end, mm; −1 when none can
     *  be built. The copy is taken away again. */
    double TestChainFidelity(const TParallelRouteOptions &options);
    /** Takes the pieces of the last build out of the plan again. */
    void RemoveBuiltPieces();
    /** Returns the number of pieces the last build appended to the plan. */
    int32_t BuiltPieceCount() const { return BuiltCount; }

private:
    // The source of the piece being built: the chain piece or a flexible piece's section, with its
    // joints in the direction of the walk.
    struct TSource {
        TJunctionPoint In, Out;
    };

    TRailway &Plan;
    std::vector<TChainStep> Chain;
    int32_t BuiltCount = 0;

    // Build state.
    const TParallelRouteOptions *Options = nullptr;
    double Distance = 0;
    TJunctionPoint StartRecord;
    TFlexRail *Piece = nullptr;             // the piece being built, not yet in the plan
    std::unique_ptr<TFlexRail> PieceOwner;
    const TRail *ChainPiece = nullptr;
    TSource Source;
    bool Failure = false;
    int32_t Appended = 0;

    bool Build(const TParallelRouteOptions &options, double distance);
    void NewParallelPiece();
    void FinishParallelPiece(double fraction);
    void ParallelStraight(double length);
    void ParallelCurve(uint8_t hand, double angle, double radius);
    void SetMarks(TJunctionPoint &joint, const TJunctionPoint &source) const;
    void RemoveLastPieces(int32_t count);
};

/** What the parallel route dialog answered when it closed. */
struct TParallelRouteAnswer {
    bool Accepted = false;  ///< closed with OK (a cancel has taken its pieces out again)
    int32_t BuiltPieces = 0; ///< the pieces it laid
};

/** The parallel route command: opens one edit that holds the pieces the dialog lays as a preview while
 *  it is open. OK with pieces laid is one undo step "Parallel route"; OK with none keeps the edit without
 *  a step; a cancel puts the plan back. @return whether an undo step was made */
bool BuildParallelRouteByDialog(TRailway &plan, const std::function<TParallelRouteAnswer()> &dialog);
