#pragma once
/** @file plan_index.h The grid of piece bounds the plan document's hit tests look through, and the free
 *  joint counts that place a free end in the free-end list, kept up to date as pieces are added,
 *  handed out to change and settled again by an undo snapshot. */
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/types.h"

class TRail;

/** A box on the plan, mm, edges included; empty while Left > Right. */
struct TPlanBox {
    double Left = 1, Top = 1, Right = 0, Bottom = 0;

    bool Empty() const { return !(Left <= Right && Top <= Bottom); }
    /** Widens the box to hold the point. */
    void Add(double x, double y);
    /** Widens the box by `margin` on every side. */
    void Grow(double margin);
    bool Intersects(const TPlanBox &other) const
    {
        return Left <= other.Right && other.Left <= Right && Top <= other.Bottom && other.Top <= Bottom;
    }
    /** Returns whether every edge is a finite number. */
    bool Finite() const;
};

/** A free joint of a piece as a reader saw it: the joint's index in its piece and its place. */
struct TFreeJointPlace {
    double X = 0, Y = 0, Z = 0; ///< plan mm
    double Direction = 0;       ///< degrees
    int32_t Joint = 0;
};

/** What linking needs to know of a piece to link it by setting its joints' links alone, without asking
 *  the piece: whether it is a plain straight or curve (its joints are plain records, all name it as their
 *  owner and all have its metrics), the gauge and sleeper width the joint test compares, and whether a
 *  new link with it needs the pair check. */
struct TPieceLinkFacts {
    double Gauge = 0;
    float SleeperWidth = 0;
    bool Plain = false;
    bool MayWarn = true; ///< a pair with the piece may call for an incompatible-pair warning
};

/** Returns the link facts of the piece. Without `pairChecks` (a relink that makes no pair check, as
 *  opening a plan) MayWarn is left true, not asked. */
TPieceLinkFacts PieceLinkFacts(const TRail &piece, bool pairChecks);

/** The free joints of the pieces a reader made, gathered while each piece was still in the caches. */
struct TReadFreeJoints {
    std::vector<int32_t> PerPiece;       ///< per piece in list order: how many of Places are its
    std::vector<TFreeJointPlace> Places; ///< the pieces' free joints, pieces in order, joints in order
    std::vector<TPieceLinkFacts> Facts;  ///< per piece in list order
};

/** Gives the outline corners of the piece at the half width in whole plan mm; a compound piece's parts
 *  give theirs one after the other. */
void PiecePlanOutline(const TRail &piece, double halfWidth, TPoints &points);

/** Gives the box of the band PiecePlanOutline's corners outline at the half width, in plan mm, computed
 *  from the piece's shape without building the outline where the shape allows: a straight from its
 *  corners, an arc from its end corners and the axis directions it passes, a turntable from its pit
 *  circle, flexible and compound pieces from their sections and parts; any other piece from its outline
 *  corners. It holds every corner of the outline before rounding; an arc's edge lies beyond the
 *  outline's by no more than the outline's sampling leaves off the arc. */
void PiecePlanBox(const TRail &piece, double halfWidth, TPlanBox &box);

/** Gives a box holding everything of the piece a hit test can find on the plan: its band at every half
 *  width the settings can give it (for a piece with two ends: within half its length of them; else its
 *  outline, parts of a compound piece each), its accessory groups and the marker of each joint.
 *  @return false when the piece cannot be bounded (no joints, a joint owned by another piece, a
 *  coordinate that is not finite): it is then tested wherever a test looks. */
bool PieceHitBounds(const TRail &piece, TPlanBox &box);

/**
 * The pieces of one plan by where they lie, in square cells of the plan, by their slot in the plan's
 * list. A piece handed out to change is "open": it may change until the next undo snapshot, so every
 * query offers it; once settled it is placed in the grid again at the next query. Appended pieces are
 * placed at the next query (the document owns them: they change only through its hand-outs). Removing or reordering pieces makes the index start over at the next
 * query. The free-joint counts per piece are trusted only while no piece is open, and are forgotten
 * whenever links may have changed.
 *
 * Queries of the const plan bring the index up to date first: the plan's queries take Mutex() around
 * that and the lookup, so that two readers never update it at once.
 */
class TPlanIndex {
public:
    /** Forgets everything: the next Sync takes every piece again. */
    void Invalidate();
    /** Returns whether the index knows the plan's slots. */
    bool Valid() const { return IsValid; }
    /** Makes room for `more` pieces to be appended, so that appending many at once (an opened plan's)
     *  does not copy the per-slot lists as they grow. */
    void Reserve(size_t more);
    /** Takes a piece appended in slot `slot` (the last), with its number of free joints. */
    void Appended(int32_t slot, int32_t freeJoints);
    /** Takes a piece handed out to change (or replaced) in slot `slot`: it is open until settled. */
    void Touched(int32_t slot);
    /** Forgets the free-joint counts: a link may have changed. */
    void LinksChanged() { FreeBefore.clear(); }

    /** Brings the slots up to date: `count` slots, `settled(slot)` tells whether the slot's piece is
     *  unchanged since the last undo snapshot. Open pieces that settled wait to be placed. */
    template <class TSettled>
    void SyncStates(int32_t count, TSettled &&settled)
    {
        if (!IsValid) {
            Start(count);
            for (int32_t i = 0; i < count; ++i)
                if (!settled(i))
                    MakeOpen(i);
            return;
        }
        size_t kept = 0;
        for (int32_t slot : OpenSlots) {
            if (settled(slot)) {
                State[size_t(slot)] = TKeep::Pending;
                PendingSlots.push_back(slot);
            } else {
                OpenSlots[kept++] = slot;
            }
        }
        OpenSlots.resize(kept);
    }
    /** Places the waiting pieces into the grid; `piece(slot)` gives a slot's piece. */
    template <class TPieceOf>
    void SyncBounds(TPieceOf &&piece)
    {
        if (PendingSlots.empty())
            return;
        std::erase_if(EverywhereSlots, [this](int32_t slot) { return State[size_t(slot)] != TKeep::Everywhere; });
        for (int32_t slot : PendingSlots)
            if (State[size_t(slot)] == TKeep::Pending)
                Place(slot, piece(slot));
        PendingSlots.clear();
    }

    /** Gives, in ascending order, the slots whose piece may reach into the box: placed pieces whose
     *  box meets it, and every open piece and piece without bounds. A box that is not finite gives
     *  every slot. @pre SyncStates and SyncBounds ran since the last change */
    void Candidates(const TPlanBox &query, std::vector<int32_t> &found) const;
    /** Returns the number of open pieces. */
    int32_t OpenCount() const { return int32_t(OpenSlots.size()); }

    /** Returns whether the free-joint counts are known for `count` slots. */
    bool FreeCountsKnown(int32_t count) const { return FreeBefore.size() == size_t(count) + 1; }
    /** Takes the free-joint counts: entry i is the number of free joints of the pieces before slot i,
     *  one entry more than slots. */
    void SetFreeCounts(std::vector<int32_t> before) { FreeBefore = std::move(before); }
    /** Returns the number of free joints of the pieces before the slot. @pre FreeCountsKnown */
    int32_t FreeJointsBefore(int32_t slot) const { return FreeBefore[size_t(slot)]; }

    /** Gives the plan box of the slot's piece at the half width (PiecePlanBox): the one kept since it was
     *  computed while the piece stays settled and the half width the same, else `compute(box)` fills it,
     *  kept unless the piece is open. @pre SyncStates ran since the last change */
    template <class TCompute>
    void ExtentOf(int32_t slot, double halfWidth, TPlanBox &box, TCompute &&compute)
    {
        if (halfWidth != ExtentHalfWidth || Extents.size() != State.size()) {
            ExtentHalfWidth = halfWidth;
            Extents.assign(State.size(), TPlanBox{});
            ExtentKnown.assign(State.size(), 0);
            WholeKnown = false;
        }
        const size_t at = size_t(slot);
        if (at >= State.size()) {
            compute(box);
            return;
        }
        if (ExtentKnown[at]) {
            box = Extents[at];
            return;
        }
        compute(box);
        if (State[at] != TKeep::Open) {
            Extents[at] = box;
            ExtentKnown[at] = 1;
        }
    }

    /** Gives the union of every piece's plan box at the half width, as last kept by KeepWhole, while no
     *  piece changed since; false when it is not known. */
    bool WholeExtent(double halfWidth, TPlanBox &box) const
    {
        if (!WholeKnown || halfWidth != ExtentHalfWidth || !OpenSlots.empty())
            return false;
        box = Whole;
        return true;
    }
    /** Keeps the union of every piece's plan box, just taken from ExtentOf for every slot, unless a piece
     *  is open (its box may change without a notice). */
    void KeepWhole(double halfWidth, const TPlanBox &box)
    {
        WholeKnown = halfWidth == ExtentHalfWidth && OpenSlots.empty() && Extents.size() == State.size();
        Whole = box;
    }

    /** Guards the updates queries of the const plan make. */
    std::mutex &Mutex() const { return Lock; }

private:
    enum class TKeep : uint8_t {
        Pending,    ///< waits to be placed
        Placed,     ///< in the grid with its box
        Open,       ///< handed out to change: offered to every query
        Everywhere, ///< without bounds: offered to every query
    };
    static constexpr double CellSize = 256;   ///< mm
    static constexpr int64_t MaxPieceCells = 64; ///< a larger piece is offered everywhere

    bool IsValid = true;
    std::vector<TKeep> State;   ///< per slot
    std::vector<TPlanBox> Boxes; ///< per slot: the box a placed piece was placed with
    std::vector<int32_t> OpenSlots;
    std::vector<int32_t> PendingSlots; ///< may hold slots that left Pending since; they are skipped
    std::vector<int32_t> EverywhereSlots;
    std::unordered_map<uint64_t, std::vector<int32_t>> Cells;
    std::vector<int32_t> FreeBefore;
    std::vector<TPlanBox> Extents;     ///< per slot: the piece's plan box, where ExtentKnown
    std::vector<uint8_t> ExtentKnown;  ///< per slot
    double ExtentHalfWidth = -1;       ///< the half width the kept plan boxes are for
    TPlanBox Whole;                    ///< the union of every piece's plan box, where WholeKnown
    bool WholeKnown = false;
    mutable std::vector<uint32_t> Seen; ///< per slot: the query that last offered it
    mutable uint32_t QueryStamp = 0;
    mutable std::mutex Lock;

    void Start(int32_t count);
    void MakeOpen(int32_t slot);
    void Place(int32_t slot, const TRail &piece);
    void Unplace(int32_t slot);
    static int64_t CellIndex(double v);
    static uint64_t CellKey(int64_t cx, int64_t cy);
    template <class TVisit>
    static bool ForCells(const TPlanBox &box, int64_t limit, TVisit &&visit);
};
