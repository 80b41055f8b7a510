#pragma once
/** @file rail.h TRail: the abstract base of every track and road piece, with its metrics, per-joint
 *  records and property flags. The plan document, view, editor, 3D builder, plan writer and simulation
 *  handle any piece through the fields and the ordered virtual operations declared here. */
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "foundation/plan_view.h"
#include "platform/types.h"
#include "foundation/junction_point.h"
#include "track/rail_accessory.h"

class TSceneObject;
struct TBuild3DContext;

/** The track system of a piece, copied from its library or read from the plan file's RM line. */
struct TRailMetrics {
    double Gauge = 0;             ///< track gauge, mm
    double Scale = 0;             ///< scale ratio of the library
    QString ScaleName;            ///< scale name; "Symbols" marks a library of plan symbols
    float RailWidth = 0;          ///< rail head width; the road width on road pieces, mm
    float RailHeight = 0;         ///< mm
    float SleeperWidth = 0;       ///< sleeper length across the track (the track width), mm
    float SleeperHeight = 0;      ///< mm
    float SleeperDepth = 0;       ///< sleeper size along the track, mm
    float SleeperOption = 0;      ///< 0 from a library; below 0 hides the sleepers in 2D and 3D
    uint8_t HasCenterRail = 0;    ///< 1 when the track has a centre rail
    float TrackOffset = 0;        ///< signed lateral offset of the drawn track from the piece axis, mm
    float SecondTrackOffset = 0;  ///< lateral offset of a second band, mm
    float SecondTrackWidth = 0;   ///< width of that band (drawn when offset ≠ 0 and width > 0), mm
    QString Producer;             ///< producer, then a blank and the brand when the library names one
    uint8_t IsPath = 0;           ///< 1 for road and path pieces

    bool operator==(const TRailMetrics &) const = default;
};

/** Neighbour and gap code of one joint. */
struct TLink {
    TRail *Neighbour = nullptr; ///< not owned
    uint8_t GapCode = 0;
    bool operator==(const TLink &) const = default;
};
using TLinks = std::vector<TLink>;

/** Height and support kind of one joint. */
struct THeight {
    double Z = 0;        ///< mm
    uint8_t Support = 0; ///< a TSupport value
    bool operator==(const THeight &) const = default;
};
using THeights = std::vector<THeight>;

using TSupports = std::vector<TSupport>;

/** The 3D objects of a piece's accessory groups: one group cube per group. The scene tree owns
 *  them; the piece holds plain references, valid while the scene that built them lives. */
using TArrayOfAccessories3D = std::vector<TSceneObject *>;

/** Property flag bits of a piece (`PropFlags`). */
namespace TRailProp {
constexpr uint16_t TaO = 0x0001;        ///< "[TaO]"
constexpr uint16_t BCR = 0x0004;        ///< "[BCR]": used by the 3D builders
constexpr uint16_t NoRoadbed = 0x0008;  ///< "[-RB]"
constexpr uint16_t NoSleepers = 0x0010; ///< "[-TS]"
constexpr uint16_t NoRoadbed2D = 0x0020;///< "[-RB2D]"
constexpr uint16_t Cut = 0x0040;        ///< "[CO]": cut from a longer piece
constexpr uint16_t Obsolete = 0x0080;   ///< "[OLD]"
constexpr uint16_t Easement = 0x0100;   ///< "[FE]"
constexpr uint16_t VehiclePart = 0x0200;///< not stored; hidden carrier piece of a vehicle
constexpr uint16_t Deg90DC = 0x0400;    ///< "[90DC]": used by the piece preview
} // namespace TRailProp

/** Distance and angle tolerances of joint matching (mm, degrees). */
struct TJoinLimits {
    float Distance = 2; ///< JLim, mm
    float Angle = 2;    ///< ALim, degrees
};

/** Returns whether a joint direction `p` meets the direction `j` of a free joint as FindMatchingJointPlan
 *  asks: opposite within `angleLimit` degrees (both in degrees, any turn). */
bool JointDirectionsFaceEachOther(double p, double j, float angleLimit);

/** Returns whether a joint at (px, py, pz) meets a joint at (jx, jy, jz) as FindMatchingJointPlan asks:
 *  the differences, taken in single precision, below `tolerance` across and below 0.25 mm in height. */
bool JointPlacesMeet(double px, double py, double pz, double jx, double jy, double jz, float tolerance);

/** Returns a number no piece made before in this run of the program had (thread-safe). */
uint64_t NewRailSerial();

/**
 * Abstract base of every track and road piece. A piece owns its joints and accessory groups (values);
 * `Owner` and `Neighbour` of the joints are plain references to pieces owned by the plan document.
 * Subclass constructors fill the fields and place the piece with PlaceAt.
 */
class TRail {
public:
    TRail() = default;
    TRail(const TRail &) = delete;
    TRail &operator=(const TRail &) = delete;
    virtual ~TRail() = default;

    // ---- fields ----
    // The ones a running train reads of each vehicle part in every frame come first and share a few
    // cache lines: with hundreds of trains the parts no longer stay in the cache from one frame to the
    // next, and every line a part spreads over is one more to wait for. The metrics follow: of a car
    // only the body compares them with the track's in a frame.
    TJunctionPoints Joints;             ///< the joints; index 0 is the start point
    TAccessories Accessories;           ///< accessory groups; every group holds at least one record
    int32_t StartJoint = 0;             ///< which joint the piece is placed from
    int32_t ActiveRoute = 0;            ///< active route of switchwork; 0 for plain pieces
    uint8_t Marked = 0;                 ///< scratch mark of walks over connected pieces and of the simulation
    bool Selected = false;              ///< selected in the plan
    uint8_t KeepHeights = 0;            ///< re-placing and moving links carry heights and supports along
    uint8_t PlainPiece = 0;             ///< 1: height steps apply to every joint
    uint16_t PropFlags = 0;             ///< TRailProp bits
    double ProfileGauge = 0;            ///< gauge that sizes the 3D roadbed profile and accessory bases
    TRailMetrics Metrics;               ///< track system of the piece

    QString Name;                       ///< piece name: first field of the definition line
    QString PartNumber;                 ///< part number: second field of the definition line
    TSupports Supports;                 ///< one per joint; only the simple turnout fills it
    TColor Color = clNone;              ///< user colour; clNone when none
    int32_t Layer = 0;                  ///< layer index, 0 = first layer
    QString LibraryRef;                 ///< library reference; the plan stores "{" + reference + "}"
    uint8_t NotForTrains = 0;           ///< compound piece without usable routes
    QString MirrorName;                 ///< name of the mirror-image counterpart part
    QString MirrorPartNumber;           ///< its part number
    QString MirrorLibrary;              ///< its library file; may be empty
    /** Which piece this is over edits and undo steps: every piece made gets a new number, and its copies
     *  (undo snapshots, a piece put in the place of another) keep it; nothing saves it. */
    uint64_t Serial = NewRailSerial();
    TArrayOfAccessories3D Accessories3D;///< one 3D group cube per accessory group (not owned)
    mutable TCoords AccessoryPivotOffsets; ///< per group: negated first point of a turned group (drawing cache)
    mutable TJunctionPoints AccessoryPivots; ///< per group: pivot and heading of the last drawing (cache)

    // ---- the ordered virtual operations ----
    /** Stores Name. */
    virtual void SetName(const QString &name);                                         // 0
    /** Stores PartNumber. */
    virtual void SetPartNumber(const QString &number);                                 // 1
    /** Copies the metrics record. */
    virtual void SetMetrics(const TRailMetrics &metrics);                              // 2
    /** Stores the whole joint record at the index. @pre 0 ≤ index < JointCount */
    virtual void SetJoint(int32_t index, const TJunctionPoint &joint);                 // 3
    /** Sets Z and Support of every joint from the array (extra elements are ignored, missing ones
     *  leave their joints unchanged). */
    virtual void SetHeights(const THeights &heights);                                  // 4
    /** Sets Selected and the selection bytes of every group's record 0. */
    virtual void SetSelected(bool value);                                              // 5
    /** Stores Color. */
    virtual void SetColor(TColor color);                                               // 6
    /** Stores PropFlags. */
    virtual void SetPropFlags(uint16_t flags);                                         // 7
    /** Stores ProfileGauge. */
    virtual void SetProfileGauge(double value);                                        // 8
    /** Stores Layer. */
    virtual void SetLayer(int32_t layer);                                              // 9
    /** Stores StartJoint. */
    virtual void SetStartJoint(int32_t index);                                         // 10
    /** Stores ActiveRoute. */
    virtual void SetRoute(int32_t route);                                              // 11
    /** Returns the approximate memory in bytes of the piece and what it owns.
     *  @throws EKavroError on integer overflow */
    virtual int32_t GetMemorySize() const;                                             // 12
    /** Returns a deep copy: a new piece of the same class and definition, then CopyInto. */
    virtual std::unique_ptr<TRail> CreateCopy() const = 0;                             // 13
    /** Draws the piece through the context's view with its drawing flags; the base draws only the
     *  accessories. */
    virtual void Draw(const TDrawContext &dc) const;                                   // 14
    /** Builds the 3D objects of the piece under the parent and returns their holder (or none).
     *  @param supports 1 to build supports; @param ownerTag a route number or −1 */
    virtual TSceneObject *Build3D(const TBuild3DContext &context, TSceneObject *parent, uint8_t supports, int32_t ownerTag) = 0; // 15
    /** Draws a short line across the joint, `width` mm long (0 = the sleeper width). */
    virtual void DrawJointMarker(const TDrawContext &dc, const TJunctionPoint &joint, float width) const; // 16
    /** Draws the accessory groups in 2D; the ballast pass draws only clBallast-filled records. */
    virtual void DrawAccessories(const TDrawContext &dc, bool ballastPass) const;      // 17
    /** Draws the records marked OnTop, with the pivots of the last DrawAccessories. */
    virtual void DrawAccessoriesOnTop(const TDrawContext &dc) const;                   // 18
    /** Rebuilds all joints from a start point: position, height, bytes and the direction in which
     *  the piece leaves it; links survive, heights only with KeepHeights. */
    virtual void PlaceAt(const TJunctionPoint &joint) = 0;                             // 19
    /** Re-places the piece so that the given joint becomes the start point. */
    virtual void ChangeStartJoint(int32_t index) = 0;                                  // 20
    /** Returns to start joint 0. */
    virtual void ResetStartJoint() = 0;                                                // 21
    /** Moves every joint by (dx, dy) mm. */
    virtual void MoveBy(float dx, float dy);                                           // 22
    /** Returns whether the piece has a mirror image (base: counterpart name and number set). */
    virtual bool CanMirror() const;                                                    // 23
    /** Mirrors joint 0 about x = axis (vertical) or y = axis and re-places the piece, keeping heights.
     *  A piece placed from another joint is first brought back to start joint 0. */
    virtual void Mirror(bool vertical, double axis);                                   // 24
    /** Mirrors one accessory group across the piece's axis. @pre 0 ≤ group < AccessoryGroupCount */
    virtual void MirrorAccessoryGroup(int32_t group);                                  // 25
    /** Moves one group so that its first point lies under the plan point (x, y), mm. */
    virtual void PlaceAccessoryGroup(int32_t group, bool assumePositiveSide, double x, double y); // 26
    /** Gives the outline polygon of a band of the given half width (mm) along the piece: in the pixels
     *  of the view `toScreen` points to, or with none in whole plan mm.
     *  @param partIndex unused by every class; callers pass −1 */
    virtual void GetOutline(const TPlanView *toScreen, int32_t partIndex, TPoints &points,
                            double halfWidth) const = 0;                               // 27
    /** Sets Structure of every joint: 0 none, 1 tunnel, 2 bridge. */
    virtual void SetBridgeTunnel(uint8_t kind);                                        // 28
    /** Returns the middle of the bounding box of the joint positions. */
    virtual TCoord GetCenter() const;                                                  // 29
    /** Turns the piece about its centre by `angle` degrees. */
    virtual void Rotate(float angle);                                                  // 30
    /** Base: turns joint 0 about the centre; subclasses then re-place from joint 0. */
    virtual void RotateAround(const TCoord &centre, float angle);                      // 31
    /** Returns the length of the piece, mm. */
    virtual double GetLength() const = 0;                                              // 32
    /** Returns the length along a route (−1 = the active route), mm. */
    virtual double RouteLength(int32_t route) const = 0;                               // 33
    /** Appends the definition line (with CR LF) to `out`, the UTF-8 bytes of the plan text being
     *  written; the base writes nothing. */
    virtual void WriteDefinition(QByteArray &out) const;                               // 34
    /** Returns the definition line WriteDefinition appends, as text. */
    QString DefinitionText() const;
    /** Returns whether a joint lies in the rectangle grown by 1.25 × SleeperWidth × the view's zoom. */
    virtual bool HasJointInRect(const TPlanView &view, const TRect &rect) const;       // 35
    /** Sets Z of every joint and adjusts Support (z > 0: spSolid where none; z = 0: none). */
    virtual void SetAllHeights(double z);                                              // 36
    /** Gives the footprint polygon at a distance along the piece (terrain builder). */
    virtual void GetShapeAt(TPoints &points, double distance, double length, double width) const = 0; // 37
    /** Returns the track height at a distance along the piece, mm. */
    virtual double HeightAt(double distance) const = 0;                                // 38
    /** Gives the point at a distance along a route from joint 0; past either end Z = −1, X the
     *  remaining distance, Y the exit joint and Neighbour the piece there. */
    virtual void GetDataAt(int32_t route, TJunctionPoint &record, double distance) const = 0; // 39
    /** Returns the route a train takes entering at the joint. */
    virtual int32_t GetRouteAt(int32_t joint) const = 0;                               // 40
    /** Returns which way a train runs along the route entering at the joint; the base returns 0. */
    virtual int32_t GetDirAtJP(int32_t joint) const;                                   // 41
    /** Flexible pieces: the unbent rest from a joint; others do nothing. */
    virtual void SetStraightRemainder(const TJunctionPoint &joint, TJunctionPoint &endJoint, double length); // 42
    /** Flexible pieces: spreads the height difference along the sections; others do nothing. */
    virtual void DistributeHeights();                                                  // 43
    /** Flexible pieces: appends a straight section of `length` mm; others do nothing. */
    virtual void AddStraightSection(double length);                                    // 44
    /** Flexible pieces: appends a curved section (direction 0/1, radius mm, angle degrees). */
    virtual void AddCurvedSection(uint8_t direction, bool clamp, double radius, double angle); // 45
    /** Flexible pieces: refreshes the section labels; others do nothing. */
    virtual void RefreshSectionLabels();                                               // 46

    // ---- joints ----
    /** Appends a joint record. */
    void AddJoint(const TJunctionPoint &joint);
    /** Returns the number of joints. */
    int32_t JointCount() const { return int32_t(Joints.size()); }
    /** Gives a copy of the joint. @throws EKavroError for an index outside the joints */
    void GetJoint(int32_t index, TJunctionPoint &joint) const;
    /** Turns the joint's Direction by 180 degrees (subtracting when above 180). */
    void ReverseJointDirection(int32_t index);
    /** Returns the point `distance` mm beside the joint, along Direction + 90 degrees. */
    static TCoord PointBeside(const TJunctionPoint &joint, double distance);
    /** Returns the index of the first joint linked to the piece, −1 when none. */
    int32_t IndexOfNeighbour(const TRail *piece) const;
    /** Copies the first joint linked to the piece and returns its index; JointCount when none is
     *  linked, 0 for no piece (the record's Owner and Neighbour are then cleared). */
    int32_t GetJointLinkedTo(const TRail *piece, TJunctionPoint &record) const;
    /** Returns the index of the joint matching the record at the built-in tolerances
     *  (DefaultJoinLimits), −1 when none; with anyJoint off only free joints qualify. Code that works
     *  on a plan passes the plan's tolerances (TRailway::JoinLimits) to the overload below. */
    int32_t FindMatchingJoint(const TJunctionPoint &record, bool anyJoint) const;
    /** The same with explicit tolerances. */
    int32_t FindMatchingJoint(const TJunctionPoint &record, bool anyJoint, const TJoinLimits &limits) const;
    /** FindMatchingJoint with linked joints allowed (built-in tolerances). */
    int32_t JointIndexAt(const TJunctionPoint &record) const;
    /** The same with explicit tolerances. */
    int32_t JointIndexAt(const TJunctionPoint &record, const TJoinLimits &limits) const;
    /** Returns the free joint matching the record in one pass at the built-in tolerances, −1 when none. */
    int32_t FindMatchingJointPlan(const TJunctionPoint &record) const;
    /** The same with explicit tolerances. */
    int32_t FindMatchingJointPlan(const TJunctionPoint &record, const TJoinLimits &limits) const;
    /** Copies the joint matching the record (any joint, at the tolerances given; built-in when none)
     *  into `found` when the record has an Owner; otherwise `found` keeps cleared Owner and Neighbour. */
    void FindJointFor(const TJunctionPoint &record, TJunctionPoint &found) const;
    void FindJointFor(const TJunctionPoint &record, TJunctionPoint &found, const TJoinLimits &limits) const;
    /** Links joint `index` with the other piece's matching free joint; false when none matches. */
    bool ConnectJoint(int32_t index, TRail *other);

    // ---- links and heights ----
    /** Returns Neighbour and GapCode of every joint. */
    TLinks GetLinks() const;
    /** Sets Neighbour and GapCode of every joint from the array. */
    void SetLinks(const TLinks &links);
    /** Exchanges the Neighbour and GapCode (with KeepHeights also Z and Support) of two joints: a link
     *  keeps its gap mark, as the rotations below do. */
    void SwapJointLinks(int32_t a, int32_t b);
    /** Every joint takes the link of the next joint; the last takes the first's. */
    void RotateLinksForward();
    /** Every joint takes the link of the previous joint; the first takes the last's. */
    void RotateLinksBackward();
    /** Returns Z and Support of every joint. */
    THeights GetHeights() const;

    // ---- simple setters ----
    void SetMirrorName(const QString &name);
    void SetMirrorPartNumber(const QString &number);
    void SetMirrorLibrary(const QString &library);

    /** Copies joints, accessories and properties into `target` (the base part of CreateCopy): a
     *  closed joint stays closed on the copy, every other neighbour is cleared.
     *  @throws EKavroError "CreateCopy error: No rail" when target is null */
    void CopyInto(TRail *target) const;

    // ---- accessories ----
    /** Returns the number of accessory groups. */
    int32_t AccessoryGroupCount() const { return int32_t(Accessories.size()); }
    /** Returns the group itself (changes through it change the piece). @throws EKavroError for a bad index */
    TRailAccessories &GetAccessoryGroup(int32_t index);
    const TRailAccessories &GetAccessoryGroup(int32_t index) const;
    /** Replaces the group at the index. @throws EKavroError for a bad index or an empty group */
    void SetAccessoryGroup(int32_t index, const TRailAccessories &group);
    /** Appends a new group holding the record (mirrored when asked). */
    void AddAccessoryGroup(const TRailAccessory &record, bool mirrored);
    /** Appends a copy of the record to the last group; when mirrored and the group's record 0 is not
     *  of kind "<RB3D>", the new record's X values and Rotation are negated. @pre a group exists */
    void AppendAccessory(const TRailAccessory &record, bool mirrored);
    /** Copies records `from` onwards of `source` into the same positions of group `groupIndex`.
     *  @throws EKavroError unless that group holds exactly `from` records */
    void InsertAccessoryRows(const TRailAccessories &source, int32_t from, int32_t groupIndex);
    /** Returns the first (or last) group whose record 0 has the kind and is Fixed or Enabled; −1 none. */
    int32_t FindAccessoryGroup(const QString &kind, bool first) const;
    /** Drops texts no longer needed (sub-record names, hints, resolved colour names). */
    void CompactAccessories();
    /** Returns the number of 3D group objects. */
    int32_t Accessory3DCount() const { return int32_t(Accessories3D.size()); }
    /** Takes the same 3D objects (shared references); an empty array clears them. */
    void SetAccessories3D(const TArrayOfAccessories3D &objects);
    /** Gives one polygon per record of the group that is Show2D and Enabled: in the pixels of the view
     *  `toScreen` points to, or with none in plan mm. */
    void GetAccessoryOutline(int32_t group, const TPlanView *toScreen, TCoordsArr &outline) const;
    /** Gives the bounding values of GetAccessoryOutline; all 0 when it is empty. */
    void GetAccessoryCorners(int32_t group, const TPlanView *toScreen, double &minX, double &maxX, double &minY,
                             double &maxY) const;

    // ---- compatibility queries ----
    /** Returns the half width used by hit tests and vehicle dragging, mm. */
    double HalfWidth() const;
    /** Returns true for straight, curved and flexible pieces, and compound pieces with several joints. */
    virtual bool IsPlainTrack() const;
    /** Returns the metrics that hold at a joint record of this piece: the piece's own; a compound piece
     *  answers with those of the part at its free joint matching the record (its own when none). */
    virtual const TRailMetrics &JointMetrics(const TJunctionPoint &joint) const;
    /** Returns the route the piece's definition line sets as it is read, before any route line: a
     *  turntable's bridge lies at its start joint; every other piece keeps the route it is made with, 0
     *  here (a piece without routes keeps its −1 whatever it is given). */
    virtual int32_t DefinitionRoute() const;

    // ---- comparison ----
    /** Returns whether `other` is a piece of the same class that an undo snapshot cannot tell from this
     *  one: equal definition, metrics, joints (without Owner and Neighbour), properties, selection and
     *  accessory groups, and the fields each class adds. Positions, heights and directions computed by
     *  placing agree within 1e−6 mm or degrees (a copy places itself anew). Not compared: links, Marked,
     *  KeepHeights, ProfileGauge (set for each 3D build), the 3D objects and the drawing caches, the
     *  selection bytes of the accessory records (SetSelected derives them), and a record colour that one
     *  side has not resolved yet (−1). */
    virtual bool SameAs(const TRail &other) const;

protected:
    /** Returns whether two lengths or coordinates (mm) agree within what placing a copy changes. */
    static bool SameMeasure(double a, double b);
    /** Returns whether two directions (degrees) agree within that, 0 and 360 being one direction. */
    static bool SameDirection(double a, double b);

    /** The frame of every PlaceAt: `buildJoints` replaces the joints from the start record (joint 0
     *  still pointing the way the piece leaves it), then joint 0 is turned outward. Where the piece
     *  had joints before, their links come back by joint index, and with KeepHeights also heights
     *  and supports. @return whether heights and supports were carried over */
    bool RebuildJoints(const std::function<void()> &buildJoints);
    /** Pivot of a group's records and the offset applied to their point 0 (turned groups). */
    void GroupPivot(int32_t group, TJunctionPoint &pivot, TCoord &offset) const;
    /** The start of GetDataAt on a piece with joints 0 and 1 at its ends: the record is cleared to this
     *  piece (Z = −1, Direction the travel direction from joint 0); before joint 0 or past `length` mm
     *  it then names the exit joint (Y), the distance still to travel (X) and the piece to continue on
     *  (Neighbour). @return true when the distance lies off the piece */
    bool DataOffPiece(TJunctionPoint &record, double distance, double length) const;
    /** The RotateAround of a piece placed from joint 0: turns joint 0 about the centre (the base
     *  operation), re-places the piece from it and gives the joints their heights back. */
    void RotateAndReplace(const TCoord &centre, float angle);
    /** Height at a distance (mm) along a piece whose height runs linearly from joint 0 to joint 1;
     *  off the piece the nearer joint's height, and a piece of length 0 answers without dividing. */
    double LinearHeightAt(double distance) const;
    /** Makes a mirrored library part its counterpart: its accessory groups are replaced by the
     *  counterpart's (none when MirrorLibrary is not installed) and name and part number are exchanged
     *  with MirrorName and MirrorPartNumber, also without the library, so that mirroring twice gives
     *  them back. */
    void BecomeMirrorCounterpart();
    /** Rebuilds the accessory pivot cache: one entry per group, set only for turned groups; none at all
     *  when no group is turned. */
    void RebuildAccessoryPivots() const;
    /** Draws the records of every enabled group that pass the filter (OnTop, ballast). */
    void DrawAccessoryRecords(const TDrawContext &dc, bool onTopPass, bool ballastPass) const;
};
