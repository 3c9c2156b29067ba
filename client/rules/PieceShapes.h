#pragma once
// The constant table of piece shapes.
//
// PieceShapes[type][rotation] is a 4x4 grid of 16 words in row-major order (word = grid row * 4 +
// grid column, grid row 0 at the top of the piece's box); 1 is a filled cell, 0 an empty one.
// Entries 0..6 are the seven piece types, each grid with exactly four filled cells. Entry 7 belongs
// to NO_PIECE and is empty in every rotation, so composing a well while no piece falls stamps
// nothing. Adding 1 to the rotation turns a piece a quarter turn clockwise.

#include <cstdint>

constexpr int PIECE_TYPES = 7;     // piece types 0..6
constexpr int PIECE_ROTATIONS = 4; // rotation indices 0..3
constexpr int SHAPE_SIDE = 4;      // a grid is SHAPE_SIDE x SHAPE_SIDE cells
constexpr int SHAPE_WORDS = SHAPE_SIDE * SHAPE_SIDE;

// Stands in a zone's pieceType while no piece is falling (between a lock and the next spawn).
constexpr std::int32_t NO_PIECE = 7;

// Lives for the whole program; never written.
// NOLINTNEXTLINE(readability-identifier-naming): the table is known by this name across the client
extern const std::int32_t PieceShapes[PIECE_TYPES + 1][PIECE_ROTATIONS][SHAPE_WORDS];
