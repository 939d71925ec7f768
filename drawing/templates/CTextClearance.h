#pragma once
// Keeps the texts of a template drawing clear of its lines and of each other,
// as the drawing is drawn on the sheet: a dimension text that would stand on
// a contour, a centre line, a station line, another dimension's line or its
// own arrows is moved along its line or to the other side of it, and a
// dimension whose text finds no clear place is left out of the drawing.
//
// Works in the drawing's own coordinates (millimetres of paper once the
// sheet has scaled it), with the text boxes as tall as the drawn line of text
// (ascent and descent of the face) and as wide as the dimension texts are
// measured. The lines are the drawn wireframes of the geometry and of the
// dimensions' items; hatching is not looked at.

#include <cstddef>

class CSchablone;

class CTextClearance {
public:
    explicit CTextClearance(CSchablone& drawing);

    // Moves or leaves out texts until every text left is clear; the number of
    // annotations left out.
    std::size_t Run();

private:
    CSchablone& m_drawing;
};
