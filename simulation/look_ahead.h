#pragma once
/** @file look_ahead.h TLookAhead: the memory lines the coming steps of a run will read, asked for a share
 *  at a time while the step before them runs. */
#include <cstddef>
#include <cstdint>
#include <vector>

/**
 * Lines the next trains' steps will read, noted first and then asked for in shares. Hundreds of lines asked
 * for at once fill every miss buffer of the core, and the asking stalls until the last of them is free;
 * a share asked for at each car placed overlaps them with the step's own work instead. Only hints: nothing
 * noted is read.
 */
class TLookAhead {
public:
    /** Notes every line the bytes touch: a block that does not start on a line spreads over one more. */
    void Note(const void *p, size_t bytes);
    /** Spreads the lines noted and not yet asked for over the next `shares` calls of AskShare. */
    void Spread(int32_t shares);
    /** Asks for the next share of the lines. */
    void AskShare();
    /** Asks for every line not yet asked for and forgets them all. */
    void AskRest();
    /** Forgets the lines without asking for them. */
    void Forget();
    /** Returns how many noted lines are not yet asked for. */
    size_t Waiting() const { return Lines.size() - Next; }

private:
    std::vector<uintptr_t> Lines;
    size_t Next = 0;  // the first line not yet asked for
    size_t Share = 0; // lines a call of AskShare asks for
};

/** Makes a look-ahead the one that AskLookAheadShare serves on this thread while the scope lives. */
class TLookAheadScope {
public:
    explicit TLookAheadScope(TLookAhead &ahead);
    ~TLookAheadScope();
    TLookAheadScope(const TLookAheadScope &) = delete;
    TLookAheadScope &operator=(const TLookAheadScope &) = delete;

private:
    TLookAhead *Outer;
};

/** Asks the look-ahead in scope on this thread, if any, for its next share: placing a car calls it, so
 *  that the shares follow the step's work. */
void AskLookAheadShare();
