#pragma once
/** @file settings_edits.h The rules between the numbers typed in the settings window and the settings
 *  record or plan preferences: what a typed text means, the limits a value is brought into, and the
 *  texts the edits show. Everything stays within the ranges the settings files' loaders keep. */
#include <cstdint>
#include <optional>

#include <QString>

/** What a settings edit holds. */
struct TEditNumber {
    bool Empty = false;           ///< nothing typed (blanks only)
    std::optional<double> Value;  ///< the number typed; none when empty or not a finite number
    /** Returns true when the text is neither empty nor a number: the window refuses it. */
    bool Refused() const { return !Empty && !Value; }
};

/** Reads the text of a settings edit ("." or "," as separator). */
TEditNumber ReadEditNumber(const QString &text);

/** The user's flexible-track minimum radius as the record holds it. */
struct TFlexRadiusValue {
    float Radius = 0.0f;                      ///< mm; 0 or MinFlexMinRadius..MaxFlexMinRadius
    bool GlobalValueTakesPrecedence = false;  ///< the radius overrides the libraries
    bool ModeToLibrary = false;               ///< the radius source goes back to the libraries (0)
};

/** Turns the typed minimum radius into the record's values: empty gives no radius and no precedence;
 *  a number (inches in inch mode) with precedence is at least 25 mm, below 24.99 mm it is none, above
 *  the largest radius it is the largest; no radius sends the source back to the libraries.
 *  @param typed the number typed in the edit's unit, none when the edit is empty */
TFlexRadiusValue FlexRadiusFromEdit(std::optional<double> typed, bool unitsMm, bool globalTicked);
/** Brings a typed minimum angle into 0.5..10 degrees; empty gives the default 2. */
float FlexMinAngleFromEdit(std::optional<double> typed);
/** Turns a typed joint distance tolerance (inches in inch mode) into millimetres within 0.5..10; empty
 *  gives the default 2 mm. */
float JoinDistanceFromEdit(std::optional<double> typed, bool unitsMm);
/** Brings a typed joint angle tolerance into 1..7.5 degrees; empty gives the default 2. */
float JoinAngleFromEdit(std::optional<double> typed);

/** Returns the radius text of the edit: whole millimetres, or inches to 2 decimals. */
QString FlexRadiusEditText(float radiusMm, bool unitsMm);
/** Returns the distance tolerance text: millimetres to 1 decimal, or inches to 3 decimals. */
QString JoinDistanceEditText(float distanceMm, bool unitsMm);
/** Returns an angle text to 2 decimals. */
QString AngleEditText(float degrees);

/** Returns the grid step a too small custom step is raised to (25 in millimetre mode, 1 in inch mode),
 *  or none when the step may stay. */
std::optional<int32_t> RaisedGridStep(int32_t step, bool unitsMm);

/** The grid step an empty custom edit takes on OK. */
constexpr int32_t EmptyGridStep = 6;
