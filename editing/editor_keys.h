#pragma once
/** @file editor_keys.h The key codes the editor's keyboard commands take: the window system's virtual
 *  key numbers for the keys it tells apart (letters and digits are their upper-case characters), and
 *  the steps of the flex zoom and of the track-drawing cycle. */
#include <cstdint>

#include <QChar>

/** Virtual key numbers of the key-down handler. */
namespace TVirtualKey {
constexpr uint16_t Back = 0x08;
constexpr uint16_t Return = 0x0D;
constexpr uint16_t Escape = 0x1B;
constexpr uint16_t Space = 0x20;
constexpr uint16_t Home = 0x24;
constexpr uint16_t Left = 0x25;
constexpr uint16_t Up = 0x26;
constexpr uint16_t Right = 0x27;
constexpr uint16_t Down = 0x28;
constexpr uint16_t Delete = 0x2E;
constexpr uint16_t Digit0 = 0x30;
constexpr uint16_t Add = 0x6B;       ///< numeric-pad plus
constexpr uint16_t Subtract = 0x6D;  ///< numeric-pad minus
constexpr uint16_t OemPlus = 0xBB;   ///< plus key of the main keyboard
constexpr uint16_t OemComma = 0xBC;
constexpr uint16_t OemMinus = 0xBD;  ///< minus key of the main keyboard
constexpr uint16_t OemPeriod = 0xBE;
} // namespace TVirtualKey

/** The zoom limits of the flex zoom and its step factor. */
constexpr double FlexZoomMax = 20;
constexpr double FlexZoomMin = 0.02;
constexpr double FlexZoomStep = 1.1;

struct TSettingsRec;

/** Moves the track drawing switches (rails, sleepers, outlines, centre lines) one step on: rails
 *  alone → with sleepers → with sleepers and outlines → with outlines → outlines alone → centre lines
 *  → rails alone. */
void CycleTrackDrawing(TSettingsRec &settings);

/** Returns whether the key is one of the zoom keys (plus and minus, main keyboard or numeric pad). */
bool IsZoomKey(uint16_t key);
/** Returns whether the character is one of the zoom characters ("/" fit, "+" in, "-" out). */
bool IsZoomChar(QChar ch);
